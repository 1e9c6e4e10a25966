#include "dialog/VideoFilterDialog.h"

#include "dialog/DialogResources.h"
#include "dialog/KeyboardHook.h"
#include "dialog/Win32FileSource.h"
#include "core/BufferedClipSource.h"
#include "present/DisplayLines.h"
#include "present/Labels.h"
#include "present/Timecode.h"
#include "reading/Clip.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <limits>
#include <optional>
#include <variant>

namespace {

// The host's position service: move the preview to a timeline frame counted from the clip's
// first frame.
constexpr std::int32_t kPositionFromClipStart = 2;
constexpr std::int32_t kPositionUpdatePreview = 1;
// The editor's palette that names the clip's file: a caption starting with this, a list whose
// row 0 holds the path in column 1. The path is read with room for the usual 260 characters
// first, with more until it fits, up to the longest path the system takes.
constexpr std::size_t kFirstListTextCapacity = 260;
constexpr std::size_t kLongestListText = 32768;
constexpr int kPathRow = 0;
constexpr int kPathColumn = 1;
// The full path's tip wraps at this width (pixels) rather than run off the screen.
constexpr LPARAM kFileNameTipWidth = 600;
// Children of the editor's main window looked at for the palette: more than any window has.
constexpr int kMostChildren = 65536;
// The dialog's own action: show the frame under the slider.
constexpr int kShowFrameUnderSlider = 1;
// What a control shows when there is nothing to show.
constexpr const wchar_t* kNothingShown = L" ";
// The editor's palette that lists the clip's file, and its list of facts.
constexpr std::wstring_view kInformationPalette = L"Information";
constexpr std::wstring_view kInformationList = L"LIST1";

bool IsInformationPalette(HWND window)
{
    const std::wstring_view name = kInformationPalette;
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

// The text of a list's cell, read again with a larger buffer while it fills the buffer (it may
// have been cut).
std::wstring ListCellText(HWND list, int row, int column)
{
    for (std::size_t capacity = kFirstListTextCapacity;; capacity *= 2) {
        std::wstring text(capacity, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(capacity);
        const auto length =
            static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < capacity || capacity >= kLongestListText) {
            text.resize(std::wcslen(text.c_str()));
            return text;
        }
    }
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
                                       IHostServiceProvider* host, std::shared_ptr<Slot> slot)
    : CDialog(IDD_CLIP_INFORMATION), hostCookie_(hostCookie), renderer_(renderer), slot_(std::move(slot)), host_(host)
{
    services_.complete = RequestServices();
    if (!services_.complete) {
        return;
    }
    CriticalSectionLock guard(lock_);
    ReadHostFacts();
    ReachParameter();
}

CVideoFilterDialog::~CVideoFilterDialog()
{
    slot_->LetGo(this);
    // A window whose creation did not complete goes first, while the handlers it may still call
    // are this class's.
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
    if (!RequestService(IID_IHostSettingsSite, services_.settingsSite) ||
        !RequestService(IID_IHostClipInfo, services_.clipInfo) ||
        !RequestService(IID_IHostPosition, services_.hostPosition) ||
        !RequestService(IID_IHostTimelineAccess, services_.timelineAccess)) {
        return false;
    }
    const HRESULT status =
        services_.timelineAccess->GetFormat(services_.timelineFormat.Receive(), services_.formatCompanion.Receive());
    return status == S_OK && services_.timelineFormat;
}

template <class Service>
bool CVideoFilterDialog::RequestService(const GUID& iid, ComPtr<Service>& service)
{
    const HRESULT status = host_->GetService(renderer_, hostCookie_, iid, service.ReceiveVoid());
    if (status != S_OK || !service) {
        service.Reset();
        return false;
    }
    return true;
}

void CVideoFilterDialog::ReadHostFacts()
{
    services_.clipInfo->Prepare();
    clip_.hasVideo = services_.clipInfo->HasVideo() != 0;

    std::int64_t unusedFirst = 0;
    std::int64_t unusedLast = 0;
    RatePair clipRate = {0, 0};
    services_.clipInfo->GetClipTiming(&unusedFirst, &clipRate, &clip_.firstFrame, &clip_.lastFrame, &unusedLast);
    clip_.clipRateNumerator = clipRate.numerator;
    clip_.clipRateDenominator = clipRate.denominator;

    RatePair timelineRate = {0, 0};
    services_.timelineFormat->GetFrameRate(&timelineRate);
    if (timelineRate.denominator != 0) {
        clip_.timelineFrameRate = static_cast<double>(timelineRate.numerator) / timelineRate.denominator;
    }
    FrameSize frameSize = {0, 0};
    services_.timelineFormat->GetFrameSize(&frameSize);
    clip_.frameWidth = frameSize.width;
    clip_.frameHeight = frameSize.height;

    services_.hostPosition->SetPosition(kPositionFromClipStart, 0, kPositionUpdatePreview);
}

// The instance is being built around the dialog and holds itself meanwhile. Only the instance's
// own commit writes through the pointer afterwards, while the instance exists.
void CVideoFilterDialog::ReachParameter()
{
    ComPtr<ICtsPlugInInfo> object;
    if (FAILED(renderer_->QueryInterface(IID_CVideoFilter, object.ReceiveVoid())) || !object) {
        return;
    }
    auto* store = dynamic_cast<CtsParameterStore<CVideoFilterParameter>*>(object.Get());
    if (store == nullptr) {
        return;
    }
    parameter_.parameterTarget = &store->parameter.value;
    parameter_.savedParameter = std::atomic_ref<std::int32_t>(*parameter_.parameterTarget).load();
    parameter_.editedParameter = parameter_.savedParameter;
}

void CVideoFilterDialog::CommitParameter()
{
    CriticalSectionLock guard(lock_);
    if (parameter_.parameterTarget != nullptr) {
        std::atomic_ref<std::int32_t>(*parameter_.parameterTarget).store(parameter_.editedParameter);
    }
}

bool CVideoFilterDialog::OnInitDialog()
{
    KeyboardHook::RegisterDialog(Window());
    if (!services_.complete) {
        // Without the host's facts there is no clip to move through.
        DisableFrameControls();
        return true;
    }
    const std::optional<std::wstring> listed = FindClipFileName();
    if (!listed)
        return true;
    ShowClipFileName(*listed);
    clipFileName_ = *listed;
    if (clipFileName_.empty())
        return true;
    ShowClipLength();
    SetItemText(IDC_OFFSET, std::wstring(lumetrak::labels::kInitialOffset));
    OpenClip();
    return true;
}

// From the dialog's owner (the editor's main window), not from a window found by the dialog's
// caption: another window may carry the same caption.
std::optional<std::wstring> CVideoFilterDialog::FindClipFileName() const
{
    const HWND owner = GetWindow(Window(), GW_OWNER);
    if (owner == nullptr)
        return std::nullopt;
    const HWND palette = InformationPalette(owner);
    if (palette == nullptr)
        return std::nullopt;
    const HWND list = FindWindowExW(palette, nullptr, nullptr, kInformationList.data());
    if (list == nullptr || !InThisProcess(list))
        return std::nullopt;
    return ListCellText(list, kPathRow, kPathColumn);
}

// The text read stands in the dialog even when the list's row was empty. The line shortens a
// long path in its middle, so that the file name at its end shows.
void CVideoFilterDialog::ShowClipFileName(const std::wstring& path)
{
    SetItemText(IDC_FILE_NAME, path);
    if (!path.empty())
        AddFileNameTip(path);
}

// The full path, shown while the mouse rests on the line. The tip is the dialog's own window and
// goes with it.
void CVideoFilterDialog::AddFileNameTip(const std::wstring& path)
{
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Window(), nullptr,
                                     nullptr, nullptr);
    if (tip == nullptr)
        return;
    TTTOOLINFOW tool{};
    // The size every version of the common controls knows.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window();
    tool.uId = reinterpret_cast<UINT_PTR>(Item(IDC_FILE_NAME));
    tool.lpszText = const_cast<wchar_t*>(path.c_str());
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kFileNameTipWidth);
}

// A clip rate the host cannot have meant (no frames per second, a zero denominator) gives way
// to the timeline's rate, else to 25 frames per second.
double CVideoFilterDialog::ClipFrameRate() const
{
    if (clip_.clipRateDenominator != 0) {
        const double rate = static_cast<double>(clip_.clipRateNumerator) / clip_.clipRateDenominator;
        if (IsFrameRate(rate))
            return rate;
    }
    return IsFrameRate(clip_.timelineFrameRate) ? clip_.timelineFrameRate : lumetrak::kDefaultFrameRate;
}

void CVideoFilterDialog::ShowClipLength()
{
    clip_.clipFrameRate = ClipFrameRate();
    const std::int64_t frames = std::max<std::int64_t>(0, std::int64_t{clip_.lastFrame} - clip_.firstFrame + 1);
    SetItemText(IDC_CLIP_LENGTH, lumetrak::FormatTimecode(static_cast<double>(frames) / clip_.clipFrameRate,
                                                          clip_.clipFrameRate));
}

void CVideoFilterDialog::OpenClip()
{
    lumetrak::HostFacts facts;
    facts.frameRate = clip_.clipFrameRate;
    facts.frameSize = lumetrak::HostFrameSize{clip_.frameWidth, clip_.frameHeight};
    facts.hasVideo = clip_.hasVideo;
    clipFile_ = std::make_unique<Win32FileSource>(clipFileName_);
    clipBytes_ = std::make_unique<lumetrak::BufferedClipSource>(*clipFile_);
    auto opened = lumetrak::Clip::Open(*clipBytes_, facts);
    if (const auto* refusal = std::get_if<lumetrak::ClipRefusal>(&opened)) {
        ClearDisplay();
        DisableFrameControls();
        SayWhyNothingIsShown(*refusal);
        return;
    }
    clipReading_ = std::move(std::get<std::unique_ptr<lumetrak::Clip>>(opened));
    if (lumetrak::ShowsOneSetOfLines(clipReading_->Kind())) {
        DisableFrameControls();
        ShowLines(clipReading_->StillLines());
        SetItemText(IDC_OFFSET, L"");
        return;
    }
    // The 16-bit range message would cut frame numbers: each end is set on its own.
    SendDlgItemMessageW(Window(), IDC_FRAME_SLIDER, TBM_SETRANGEMIN, FALSE, clip_.firstFrame);
    SendDlgItemMessageW(Window(), IDC_FRAME_SLIDER, TBM_SETRANGEMAX, TRUE, clip_.lastFrame);
    ShowFirstFrame();
}

std::int32_t CVideoFilterDialog::SliderPosition() const
{
    return static_cast<std::int32_t>(SendDlgItemMessageW(Window(), IDC_FRAME_SLIDER, TBM_GETPOS, 0, 0));
}

void CVideoFilterDialog::ShowFirstFrame()
{
    refreshedFrame_ = clip_.firstFrame;
    const lumetrak::FrameLines first = clipReading_->LinesOfFrame(clip_.firstFrame, withBitrate_);
    if (first.outcome == lumetrak::FrameLines::Outcome::Shown) {
        ShowLines(first.lines);
        return;
    }
    ClearDisplay();
    DisableFrameControls();
}

void CVideoFilterDialog::RefreshAtSlider()
{
    if (!clipReading_ || lumetrak::ShowsOneSetOfLines(clipReading_->Kind()))
        return;
    const std::int32_t position = SliderPosition();
    refreshedFrame_ = position;
    const std::int64_t offset = std::int64_t{position} - clip_.firstFrame;
    TellHostPosition(offset);
    // The host may have closed the settings from inside the call.
    if (Closing())
        return;
    const lumetrak::FrameLines shown = clipReading_->LinesOfFrame(position, withBitrate_);
    if (shown.outcome != lumetrak::FrameLines::Outcome::Shown) {
        ClearDisplay();
        SayWhyNothingIsShown(shown.refusal);
        return;
    }
    ShowLines(shown.lines);
    const double seconds = static_cast<double>(offset) / clip_.clipFrameRate;
    SetItemText(IDC_OFFSET, L"@" + lumetrak::FormatTimecode(seconds, clip_.clipFrameRate));
}

// The host's preview moves to the timeline frame that shows the clip frame: the offset in
// timeline frames, within what the host's 32 bits can take.
void CVideoFilterDialog::TellHostPosition(std::int64_t offset)
{
    if (!services_.hostPosition)
        return;
    const double timelineRate = IsFrameRate(clip_.timelineFrameRate) ? clip_.timelineFrameRate : clip_.clipFrameRate;
    const std::int32_t timelineOffset = ClampedToInt32(timelineRate / clip_.clipFrameRate * static_cast<double>(offset));
    services_.hostPosition->SetPosition(kPositionFromClipStart, timelineOffset, kPositionUpdatePreview);
}

void CVideoFilterDialog::ShowLines(const lumetrak::DisplayLines& lines)
{
    // Texts from the file, control characters escaped: a newline in a model would break its line.
    SetItemText(IDC_DATE_LINE, lines.date);
    SetItemText(IDC_SETTINGS_LINE, lines.settings);
    SetItemText(IDC_EXPOSURE_LINE, lines.exposure);
    SetItemText(IDC_CAMERA_LINE, lines.camera);
    SetItemText(IDC_DETAIL_EDIT, lines.gps);
    ShowWindow(Item(IDC_DETAIL_EDIT), lines.gpsShown ? SW_SHOW : SW_HIDE);
}

// The clip length stays: it is the host's, not the file's.
void CVideoFilterDialog::ClearDisplay()
{
    for (const int id : {IDC_OFFSET, IDC_DATE_LINE, IDC_SETTINGS_LINE, IDC_EXPOSURE_LINE, IDC_CAMERA_LINE, IDC_DETAIL_EDIT})
        SetItemText(id, kNothingShown);
    ShowWindow(Item(IDC_DETAIL_EDIT), SW_HIDE);
}

// A file that cannot be opened (moved, deleted, out of reach) is named as the reason; other
// refusals leave the lines blank.
void CVideoFilterDialog::SayWhyNothingIsShown(lumetrak::ClipRefusal refusal)
{
    if (refusal == lumetrak::ClipRefusal::CannotOpen)
        SetItemText(IDC_DATE_LINE, std::wstring(lumetrak::labels::kFileNotOpened));
}

void CVideoFilterDialog::DisableFrameControls()
{
    EnableWindow(Item(IDC_WITH_BITRATE), FALSE);
    EnableWindow(Item(IDC_FRAME_SLIDER), FALSE);
    if (services_.complete && !clip_.hasVideo)
        SetItemText(IDC_DATE_LINE, std::wstring(lumetrak::labels::kNoVideoStream));
}

void CVideoFilterDialog::SetItemText(int id, const std::wstring& text)
{
    SetDlgItemTextW(Window(), id, text.c_str());
}

// The same frame is read again, with or without the measurement.
bool CVideoFilterDialog::OnCommand(int id, HWND, int code)
{
    if (id != IDC_WITH_BITRATE || code != BN_CLICKED)
        return false;
    withBitrate_ = IsDlgButtonChecked(Window(), IDC_WITH_BITRATE) == BST_CHECKED;
    refreshedFrame_.reset();
    PostAction(kShowFrameUnderSlider);
    return true;
}

// A move of the slider has ended (the mouse released, a key let go, whatever moved it): the frame
// under it is shown, once per move rather than at every position passed.
bool CVideoFilterDialog::OnHorizontalScroll(HWND control, int code)
{
    if (control != Item(IDC_FRAME_SLIDER) || code != TB_ENDTRACK)
        return false;
    PostAction(kShowFrameUnderSlider);
    return true;
}

// A slider may report the end of one move twice (at the button's release and at the capture's),
// or a move that stayed where it was: a frame already read is not read again.
void CVideoFilterDialog::OnPostedAction(int action)
{
    if (action == kShowFrameUnderSlider && SliderPosition() != refreshedFrame_)
        RefreshAtSlider();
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
        CriticalSectionLock guard(lock_);
        parameter_.editedParameter = parameter_.savedParameter;
    }
    TellHostSettingsEnded(0);
}

// The host may close the settings and release the instance from inside either call: the dialog
// then stays until its handler returns, and the instance, which may be gone, is not named again.
void CVideoFilterDialog::TellHostSettingsEnded(std::int32_t accepted)
{
    if (!services_.settingsSite) {
        return;
    }
    services_.settingsSite->NotifyChanged(hostCookie_, renderer_);
    if (Closing()) {
        return;
    }
    services_.settingsSite->EndSettings(renderer_, accepted);
}
