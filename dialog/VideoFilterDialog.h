#pragma once

#include "dialog/DialogBase.h"
#include "hostsdk/ComPtr.h"
#include "hostsdk/CriticalSection.h"
#include "hostsdk/DialogSlot.h"
#include "hostsdk/FilterParameter.h"
#include "hostsdk/PlugInInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumetrak {
class BufferedClipSource;
class Clip;
enum class ClipRefusal;
struct DisplayLines;
}  // namespace lumetrak
class Win32FileSource;

// The filter's settings window: it shows the clip's recording data for the frame under the
// slider. Built by the settings renderer with the instance that opens it, the host, from which
// it learns the clip's and the timeline's facts, and the instance's slot, which it leaves when
// it goes.
class CVideoFilterDialog : public CDialog {
public:
    using Slot = DialogSlot<CVideoFilterDialog>;

    // Throws when its lock cannot be made (std::bad_alloc when out of memory).
    CVideoFilterDialog(HostCookie hostCookie, ICtsPlugInRenderer* renderer, IHostServiceProvider* host,
                       std::shared_ptr<Slot> slot);
    ~CVideoFilterDialog() override;

    // Creates the (hidden) window with the bar controls registered.
    bool Create(HINSTANCE module, HWND owner);

    // The renderer's commit: the dialog's copy of the parameter into the instance. Writes
    // nothing when the instance's parameter was not reached.
    void CommitParameter();

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, HWND control, int code) override;
    bool OnHorizontalScroll(HWND control, int code) override;
    void OnPostedAction(int action) override;

private:
    // The host objects the dialog asks, each held with one reference. complete is false when
    // the host refused one of them: the ones after it were not asked.
    struct HostServices {
        ComPtr<IHostSettingsSite> settingsSite;
        ComPtr<IHostClipInfo> clipInfo;
        ComPtr<IHostPosition> hostPosition;
        ComPtr<IHostTimelineAccess> timelineAccess;
        ComPtr<IHostTimelineFormat> timelineFormat;
        // Given with the format; held until the dialog goes, never called.
        ComPtr<IUnknown> formatCompanion;
        bool complete = false;
    };

    // What the host says about the clip under the filter and about the timeline.
    struct ClipFacts {
        bool hasVideo = false;
        std::int32_t clipRateNumerator = 0;
        std::int32_t clipRateDenominator = 0;
        std::int32_t firstFrame = 0;
        std::int32_t lastFrame = 0;
        double clipFrameRate = 0.0;
        double timelineFrameRate = 0.0;
        std::int32_t frameWidth = 0;
        std::int32_t frameHeight = 0;
    };

    // The instance's parameter word and the dialog's copies of it. Guarded by lock: the host
    // may commit from another thread.
    struct ParameterCopy {
        std::int32_t* parameterTarget = nullptr;
        std::int32_t savedParameter = 0;
        std::int32_t editedParameter = 0;
    };

    // The clip's media file name, read from the editor's "Information" palette; nothing when the
    // palette or its list is not there.
    std::optional<std::wstring> FindClipFileName() const;
    void ShowClipFileName(const std::wstring& path);
    void AddFileNameTip(const std::wstring& path);
    void ShowClipLength();
    void OpenClip();
    void ShowFirstFrame();
    std::int32_t SliderPosition() const;
    void RefreshAtSlider();
    void TellHostPosition(std::int64_t offset);
    void ShowLines(const lumetrak::DisplayLines& lines);
    void ClearDisplay();
    void SayWhyNothingIsShown(lumetrak::ClipRefusal refusal);
    void DisableFrameControls();
    void SetItemText(int id, const std::wstring& text);
    // The rate clip frames are counted in: the host's clip rate where it makes sense.
    double ClipFrameRate() const;
    bool RequestServices();
    template <class Service>
    bool RequestService(const GUID& iid, ComPtr<Service>& service);
    void ReadHostFacts();
    void ReachParameter();
    void TellHostSettingsEnded(std::int32_t accepted);

    const HostCookie hostCookie_;
    // The instance that opened the dialog, held without a count: the instance closes its dialog
    // before it goes, and the dialog only names it to the host. Not used once the dialog closes.
    ICtsPlugInRenderer* const renderer_;
    const std::shared_ptr<Slot> slot_;
    ComPtr<IHostServiceProvider> host_;
    HostServices services_;
    CriticalSection lock_;
    ClipFacts clip_;
    ParameterCopy parameter_;

    // The clip session: the file the list names, its bytes through a few cached blocks, and the
    // clip read from them (none when the file could not be read). The file is open only during
    // an action.
    std::wstring clipFileName_;
    std::unique_ptr<Win32FileSource> clipFile_;
    std::unique_ptr<lumetrak::BufferedClipSource> clipBytes_;
    std::unique_ptr<lumetrak::Clip> clipReading_;
    bool withBitrate_ = false;
    // The slider position whose frame was read last.
    std::optional<std::int32_t> refreshedFrame_;
};
