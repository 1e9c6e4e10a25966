#include "dialog/VideoFilterDialog.h"

#include "dialog/DialogResources.h"
#include "dialog/KeyboardHook.h"

#include <commctrl.h>

#include <atomic>

namespace {

// The host's position service: move the preview to a timeline frame counted from the clip's
// first frame.
constexpr std::int32_t kPositionFromClipStart = 2;
constexpr std::int32_t kPositionUpdatePreview = 1;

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
        EnableWindow(Item(IDC_FRAME_SLIDER), FALSE);
        EnableWindow(Item(IDC_WITH_BITRATE), FALSE);
    }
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
