#include "dialog/VideoFilterDialog.h"

#include "dialog/DialogResources.h"
#include "dialog/KeyboardHook.h"
#include "dialog/Win32FileSource.h"
#include "core/BufferedClipSource.h"
#include "present/ControlCharacters.h"
#include "present/DisplayLines.h"
#include "present/Labels.h"
#include "present/Timecode.h"
#include "reading/Clip.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <variant>

namespace {

// The host's position service: move the preview to a timeline frame counted from the clip's
// first frame.
constexpr std::int32_t kPositionFromClipStart = 2;
constexpr std::int32_t kPositionUpdatePreview = 1;
// The editor's palette that names the clip's file: a caption starting with this, a list whose
// row 0 holds the path in column 1.
constexpr std::size_t kListTextCapacity = 260;
constexpr int kPathColumn = 1;
// Children of the editor's main window looked at for the palette: more than any window has.
constexpr int kMostChildren = 65536;
// What a control shows when there is nothing to show.
constexpr const wchar_t* kNothingShown = L" ";

bool IsInformationPalette(HWND window)
{
    const std::wstring_view name = lumetrak::labels::kInformationPalette;
    wchar_t caption[16] = {};
    GetWindowTextW(window, caption, static_cast<int>(name.size()) + 1);
    return name == caption;
}

// The first child of the editor's main window that is the palette; null when none is.
HWND InformationPalette(HWND editor)
{
    HWND child = GetWindow(editor, GW_CHILD);
    for (int i = 0; child != nullptr && i < kMostChildren; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsInformationPalette(child))
            return child;
    }
    return nullptr;
}

// Messages whose parameters point into our memory go only to windows of this process.
bool InThisProcess(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

// The rate if it is one frames can be counted in.
bool IsFrameRate(double rate)
{
    return rate > 0.0 && std::isfinite(rate);
}

std::int32_t ClampedToInt32(double value)
{
    if (!(value == value))
        return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lowest, highest));
}

}  // namespace

CVideoFilterDialog::CVideoFilterDialog(HostCookie hostCookie, ICtsPlugInRenderer* renderer,
                                       IHostServiceProvider* host)
    : CDialog(IDD_CLIP_INFORMATION), hostCookie(hostCookie), renderer(renderer), host(host)
{
    services.complete = RequestServices();
    if (!services.complete) {
        return;
    }
    CriticalSectionLock guard(lock);
    ReadHostFacts();
    ReachParameter();
}

CVideoFilterDialog::~CVideoFilterDialog()
{
    // The window goes first, while the handlers it may still call are this class's.
    DestroyWindow();
}

bool CVideoFilterDialog::Create(HINSTANCE module, HWND owner)
{
    const INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    return CDialog::Create(module, owner);
}

// In the host's order; the first refusal ends the requests. A service handed back as null
// counts as refused.
bool CVideoFilterDialog::RequestServices()
{
    if (!RequestService(IID_IHostSettingsSite, services.settingsSite) ||
        !RequestService(IID_IHostClipInfo, services.clipInfo) ||
        !RequestService(IID_IHostPosition, services.hostPosition) ||
        !RequestService(IID_IHostTimelineAccess, services.timelineAccess)) {
        return false;
    }
    const HRESULT status =
        services.timelineAccess->GetFormat(services.timelineFormat.Receive(), services.formatCompanion.Receive());
    return status == S_OK && services.timelineFormat;
}

template <class Service>
bool CVideoFilterDialog::RequestService(const GUID& iid, ComPtr<Service>& service)
{
    const HRESULT status = host->GetService(renderer.Get(), hostCookie, iid, service.ReceiveVoid());
    if (status != S_OK || !service) {
        service.Reset();
        return false;
    }
    return true;
}

void CVideoFilterDialog::ReadHostFacts()
{
    services.clipInfo->Prepare();
    clip.hasVideo = services.clipInfo->HasVideo() != 0;

    std::int64_t unusedFirst = 0;
    std::int64_t unusedLast = 0;
    RatePair clipRate = {0, 0};
    services.clipInfo->GetClipTiming(&unusedFirst, &clipRate, &clip.firstFrame, &clip.lastFrame, &unusedLast);
    clip.clipRateNumerator = clipRate.numerator;
    clip.clipRateDenominator = clipRate.denominator;

    RatePair timelineRate = {0, 0};
    services.timelineFormat->GetFrameRate(&timelineRate);
    if (timelineRate.denominator != 0) {
        clip.timelineFrameRate = static_cast<double>(timelineRate.numerator) / timelineRate.denominator;
    }
    FrameSize frameSize = {0, 0};
    services.timelineFormat->GetFrameSize(&frameSize);
    clip.frameWidth = frameSize.width;
    clip.frameHeight = frameSize.height;

    services.hostPosition->SetPosition(kPositionFromClipStart, 0, kPositionUpdatePreview);
}

// The renderer reference keeps the instance alive, so the parameter word outlives the dialog.
void CVideoFilterDialog::ReachParameter()
{
    ComPtr<ICtsPlugInInfo> object;
    if (FAILED(renderer->QueryInterface(IID_CVideoFilter, object.ReceiveVoid())) || !object) {
        return;
    }
    auto* store = dynamic_cast<CtsParameterStore<CVideoFilterParameter>*>(object.Get());
    if (store == nullptr) {
        return;
    }
    parameter.parameterTarget = &store->parameter.value;
    parameter.savedParameter = std::atomic_ref<std::int32_t>(*parameter.parameterTarget).load();
    parameter.editedParameter = parameter.savedParameter;
}

void CVideoFilterDialog::CommitParameter()
{
    CriticalSectionLock guard(lock);
    if (parameter.parameterTarget != nullptr) {
        std::atomic_ref<std::int32_t>(*parameter.parameterTarget).store(parameter.editedParameter);
    }
}

bool CVideoFilterDialog::OnInitDialog()
{
    KeyboardHook::RegisterDialog(Window());
    if (!services.complete) {
        // Without the host's facts there is no clip to move through.
        DisableFrameControls();
        return true;
    }
    clipFileName = FindClipFileName();
    if (clipFileName.empty())
        return true;
    ShowClipLength();
    SetItemText(IDC_OFFSET, std::wstring(lumetrak::labels::kInitialOffset));
    OpenClip();
    return true;
}

// From the dialog's owner (the editor's main window), not from a window found by the dialog's
// caption: another window may carry the same caption.
std::wstring CVideoFilterDialog::FindClipFileName() const
{
    const HWND owner = GetWindow(Window(), GW_OWNER);
    if (owner == nullptr)
        return {};
    const HWND palette = InformationPalette(owner);
    if (palette == nullptr)
        return {};
    const HWND list = FindWindowExW(palette, nullptr, nullptr, lumetrak::labels::kInformationList.data());
    if (list == nullptr || !InThisProcess(list))
        return {};
    wchar_t text[kListTextCapacity] = {};
    LVITEMW item{};
    item.iSubItem = kPathColumn;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(kListTextCapacity);
    SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    // The text read stands in the dialog even when the list's row was empty.
    SetDlgItemTextW(Window(), IDC_FILE_NAME, text);
    return text;
}

// A clip rate the host cannot have meant (no frames per second, a zero denominator) gives way
// to the timeline's rate, else to 25 frames per second.
double CVideoFilterDialog::ClipFrameRate() const
{
    if (clip.clipRateDenominator != 0) {
        const double rate = static_cast<double>(clip.clipRateNumerator) / clip.clipRateDenominator;
        if (IsFrameRate(rate))
            return rate;
    }
    return IsFrameRate(clip.timelineFrameRate) ? clip.timelineFrameRate : lumetrak::kDefaultFrameRate;
}

void CVideoFilterDialog::ShowClipLength()
{
    clip.clipFrameRate = ClipFrameRate();
    const std::int64_t frames = std::max<std::int64_t>(0, std::int64_t{clip.lastFrame} - clip.firstFrame + 1);
    SetItemText(IDC_CLIP_LENGTH, lumetrak::FormatTimecode(static_cast<double>(frames) / clip.clipFrameRate,
                                                          clip.clipFrameRate));
}

void CVideoFilterDialog::OpenClip()
{
    lumetrak::HostFacts facts;
    facts.frameRate = clip.clipFrameRate;
    facts.frameSize = lumetrak::HostFrameSize{clip.frameWidth, clip.frameHeight};
    facts.hasVideo = clip.hasVideo;
    clipFile = std::make_unique<Win32FileSource>(clipFileName);
    clipBytes = std::make_unique<lumetrak::BufferedClipSource>(*clipFile);
    auto opened = lumetrak::Clip::Open(*clipBytes, facts);
    auto* recognised = std::get_if<std::unique_ptr<lumetrak::Clip>>(&opened);
    if (recognised == nullptr) {
        ClearDisplay();
        DisableFrameControls();
        return;
    }
    clipReading = std::move(*recognised);
    if (lumetrak::ShowsOneSetOfLines(clipReading->Kind())) {
        DisableFrameControls();
        ShowLines(clipReading->StillLines());
        SetItemText(IDC_OFFSET, L"");
        return;
    }
    // The 16-bit range message would cut frame numbers: each end is set on its own.
    SendDlgItemMessageW(Window(), IDC_FRAME_SLIDER, TBM_SETRANGEMIN, FALSE, clip.firstFrame);
    SendDlgItemMessageW(Window(), IDC_FRAME_SLIDER, TBM_SETRANGEMAX, TRUE, clip.lastFrame);
    ShowFirstFrame();
}

void CVideoFilterDialog::ShowFirstFrame()
{
    const lumetrak::FrameLines first = clipReading->LinesOfFrame(clip.firstFrame, withBitrate);
    if (first.outcome == lumetrak::FrameLines::Outcome::Shown) {
        ShowLines(first.lines);
        return;
    }
    ClearDisplay();
    DisableFrameControls();
}

void CVideoFilterDialog::RefreshAtSlider()
{
    if (!clipReading || lumetrak::ShowsOneSetOfLines(clipReading->Kind()))
        return;
    const auto position =
        static_cast<std::int32_t>(SendDlgItemMessageW(Window(), IDC_FRAME_SLIDER, TBM_GETPOS, 0, 0));
    const std::int64_t offset = std::int64_t{position} - clip.firstFrame;
    TellHostPosition(offset);
    const lumetrak::FrameLines shown = clipReading->LinesOfFrame(position, withBitrate);
    if (shown.outcome != lumetrak::FrameLines::Outcome::Shown) {
        ClearDisplay();
        return;
    }
    ShowLines(shown.lines);
    const double seconds = static_cast<double>(offset) / clip.clipFrameRate;
    SetItemText(IDC_OFFSET, L"@" + lumetrak::FormatTimecode(seconds, clip.clipFrameRate));
}

// The host's preview moves to the timeline frame that shows the clip frame: the offset in
// timeline frames, within what the host's 32 bits can take.
void CVideoFilterDialog::TellHostPosition(std::int64_t offset)
{
    if (!services.hostPosition)
        return;
    const double timelineRate = IsFrameRate(clip.timelineFrameRate) ? clip.timelineFrameRate : clip.clipFrameRate;
    const std::int32_t timelineOffset = ClampedToInt32(timelineRate / clip.clipFrameRate * static_cast<double>(offset));
    services.hostPosition->SetPosition(kPositionFromClipStart, timelineOffset, kPositionUpdatePreview);
}

void CVideoFilterDialog::ShowLines(const lumetrak::DisplayLines& lines)
{
    // Texts from the file, control characters escaped: a newline in a model would break its line.
    using lumetrak::EscapeControlCharacters;
    SetItemText(IDC_DATE_LINE, EscapeControlCharacters(lines.date));
    SetItemText(IDC_SETTINGS_LINE, EscapeControlCharacters(lines.settings));
    SetItemText(IDC_EXPOSURE_LINE, EscapeControlCharacters(lines.exposure));
    SetItemText(IDC_CAMERA_LINE, EscapeControlCharacters(lines.camera));
    SetItemText(IDC_DETAIL_EDIT, EscapeControlCharacters(lines.gps));
    ShowWindow(Item(IDC_DETAIL_EDIT), lines.gpsShown ? SW_SHOW : SW_HIDE);
}

// The clip length stays: it is the host's, not the file's.
void CVideoFilterDialog::ClearDisplay()
{
    for (const int id : {IDC_OFFSET, IDC_DATE_LINE, IDC_SETTINGS_LINE, IDC_EXPOSURE_LINE, IDC_CAMERA_LINE, IDC_DETAIL_EDIT})
        SetItemText(id, kNothingShown);
    ShowWindow(Item(IDC_DETAIL_EDIT), SW_HIDE);
}

void CVideoFilterDialog::DisableFrameControls()
{
    EnableWindow(Item(IDC_WITH_BITRATE), FALSE);
    EnableWindow(Item(IDC_FRAME_SLIDER), FALSE);
    if (services.complete && !clip.hasVideo)
        SetItemText(IDC_DATE_LINE, std::wstring(lumetrak::labels::kNoVideoStream));
}

void CVideoFilterDialog::SetItemText(int id, const std::wstring& text)
{
    SetDlgItemTextW(Window(), id, text.c_str());
}

bool CVideoFilterDialog::OnCommand(int id, HWND, int code)
{
    if (id != IDC_WITH_BITRATE || code != BN_CLICKED)
        return false;
    withBitrate = IsDlgButtonChecked(Window(), IDC_WITH_BITRATE) == BST_CHECKED;
    RefreshAtSlider();
    return true;
}

// Only the end of a drag or a click refreshes; keyboard moves of the slider do not.
bool CVideoFilterDialog::OnNotify(const NMHDR& header, LRESULT& result)
{
    if (header.idFrom != IDC_FRAME_SLIDER || header.code != static_cast<UINT>(NM_RELEASEDCAPTURE))
        return false;
    RefreshAtSlider();
    result = 0;
    return true;
}

void CVideoFilterDialog::OnDestroy()
{
    KeyboardHook::ReleaseDialog(Window());
}

void CVideoFilterDialog::OnOK()
{
    CDialog::OnOK();
    TellHostSettingsEnded(1);
}

void CVideoFilterDialog::OnCancel()
{
    CDialog::OnCancel();
    {
        CriticalSectionLock guard(lock);
        parameter.editedParameter = parameter.savedParameter;
    }
    TellHostSettingsEnded(0);
}

// The host may close the settings and release the instance from inside EndSettings, deleting
// this dialog: the calls hold their own references, and nothing touches the dialog afterwards.
void CVideoFilterDialog::TellHostSettingsEnded(std::int32_t accepted)
{
    const ComPtr<IHostSettingsSite> site = services.settingsSite;
    const ComPtr<ICtsPlugInRenderer> instance = renderer;
    if (!site || !instance) {
        return;
    }
    site->NotifyChanged(hostCookie, instance.Get());
    site->EndSettings(instance.Get(), accepted);
}
