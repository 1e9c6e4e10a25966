/*
 * Runs the plug-in inside a simulated editor for each test. SetUp loads the module, resolves
 * Startup and Shutdown, and builds a hidden editor window with a panel. TearDown gives back every
 * instance and registered object, checks the Host's reference bookkeeping, then frees the module
 * and looks for windows that outlived it. Start and NewInstance create plug-in objects on demand
 * and record each instance, so TearDown can make the editor's last Release. Message pumping stops
 * at a marker posted behind the current queue, so a test runs exactly the messages that are
 * pending.
 */
#include "HostTest.h"

#include "EditorWindows.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// In the WM_APP range, so it cannot clash with system messages; it is posted with no window, so
// only PumpMessagesTaken's loop recognises it.
constexpr UINT kQueueDrained = WM_APP + 0x2A;

// A function-local static, built on first use, so the paths exist before any test reads them,
// whatever order globals start in.
HarnessPaths& PathStore()
{
    static HarnessPaths paths;
    return paths;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows)
{
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    // EnumThreadWindows visits only the thread's non-child windows, so panels such as hostChild
    // are never collected.
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::wstring Caption(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::string Describe(HWND window)
{
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    std::string description = Utf8(Caption(window).c_str());
    description += " of class ";
    description += Utf8(className);
    return description;
}

}  // namespace

const std::wstring& PlugInPath()
{
    return PathStore().plugIn;
}

const HarnessPaths& Paths()
{
    return PathStore();
}

void SetHarnessPaths(HarnessPaths paths)
{
    PathStore() = std::move(paths);
}

std::string Utf8(const wchar_t* text)
{
    if (!text)
        return "(null)";
    // The first call only measures: with length -1 the count includes the terminating zero, so
    // "abc" gives 4 and the string is sized 3. A failed conversion gives 0 and an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

void PumpMessages()
{
    PumpMessagesTaken();
}

std::vector<MSG> PumpMessagesTaken()
{
    // A marker posted behind what is queued now: everything before it goes through a normal loop.
    PostThreadMessageW(GetCurrentThreadId(), kQueueDrained, 0, 0);
    std::vector<MSG> taken;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!message.hwnd && message.message == kQueueDrained)
            break;
        // Only posted and input messages appear here; messages sent from other threads are
        // delivered inside GetMessageW and are never added.
        taken.push_back(message);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return taken;
}

std::vector<HWND> SettingsWindows()
{
    std::vector<HWND> windows = ThreadWindows();
    std::erase_if(windows, [](HWND window) { return Caption(window) != kSettingsCaption; });
    return windows;
}

void HostTest::SetUp()
{
    // A fatal assertion returns from SetUp, and gtest skips the test body but still runs TearDown,
    // which skips the unload check while module is null.
    ASSERT_FALSE(PlugInPath().empty()) << "give the plug-in file with --plugin=PATH";
    module = LoadLibraryW(PlugInPath().c_str());
    ASSERT_NE(module, nullptr) << "cannot load " << Utf8(PlugInPath().c_str()) << ", error " << GetLastError();
    // The unload check at the end looks the module up by this path.
    ASSERT_EQ(GetModuleHandleW(PlugInPath().c_str()), module);
    // The cast goes through void* so the FARPROC converts to the entry types without a direct
    // function-pointer cast.
    startup = reinterpret_cast<StartupEntry>(reinterpret_cast<void*>(GetProcAddress(module, "Startup")));
    shutdown = reinterpret_cast<ShutdownEntry>(reinterpret_cast<void*>(GetProcAddress(module, "Shutdown")));
    ASSERT_NE(startup, nullptr);
    ASSERT_NE(shutdown, nullptr);

    hostWindow = NewEditorWindow(L"ORVEN");
    hostChild = NewEditorChild(hostWindow, L"Timeline");
    ASSERT_NE(hostChild, nullptr);
    // Besides the editor's window, the system may keep windows of its own on the thread (IME).
    windowsBefore_ = ThreadWindows();
}

void HostTest::TearDown()
{
    // Instances are released first, because the Host's unsettled counts mean something only once
    // the editor has given back everything it holds.
    ReleaseEverything();

    EXPECT_EQ(host.Unsettled(), std::vector<std::string>{}) << "the plug-in kept or over-released host objects";
    EXPECT_EQ(host.Faults(), std::vector<std::string>{});
    // Extra windows are destroyed before the settings and unload checks, so a decoy is not
    // reported as left behind by the plug-in.
    for (HWND window : extraWindows)
        DestroyWindow(window);
    extraWindows.clear();
    EXPECT_EQ(SettingsWindows(), std::vector<HWND>{}) << "a settings dialog outlived its instance";
    // module is null after UnloadPlugIn, which has already run this check, so the check does not
    // run twice.
    if (module) {
        CheckUnloadLeavesNothing();
    }
    // The editor's window is destroyed last, because the unload check posts keys to it.
    DestroyWindow(hostWindow);
}

void HostTest::ReleaseEverything()
{
    for (ICtsPlugInRenderer* instance : instances_)
        EXPECT_EQ(ReleaseOf(instance), 0u) << "the editor's last Release of a filter instance";
    instances_.clear();
    for (ULONG left : host.ReleaseRegistered())
        EXPECT_EQ(left, 0u) << "the editor's last Release of the registered information object";
    // Lets messages posted during the releases run while the module is still loaded.
    PumpMessages();
}

void HostTest::UnloadPlugIn()
{
    ReleaseEverything();
    CheckUnloadLeavesNothing();
    module = nullptr;
}

void HostTest::CheckUnloadLeavesNothing()
{
    if (shutdown) {
        EXPECT_EQ(shutdown(), 1);
    }
    EXPECT_TRUE(FreeLibrary(module));
    // SetUp took one LoadLibraryW, so after FreeLibrary the path must resolve to no module.
    EXPECT_EQ(GetModuleHandleW(PlugInPath().c_str()), nullptr) << "the plug-in stays loaded after FreeLibrary";
    // Keys go through the thread's queue: a message hook or a window left behind would now run
    // code that is gone.
    PostMessageW(hostWindow, WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(hostWindow, WM_KEYUP, VK_TAB, 0xC0000001);
    PumpMessages();
    for (HWND window : ThreadWindows()) {
        // Any top-level window missing from the snapshot SetUp took was created by the plug-in and
        // left behind.
        EXPECT_NE(std::find(windowsBefore_.begin(), windowsBefore_.end(), window), windowsBefore_.end())
            << "a window outlived the plug-in: " << Describe(window);
    }
}

ICtsPlugInInfo* HostTest::Start()
{
    EXPECT_EQ(startup(host.Provider()), 1);
    const std::vector<ICtsPlugInInfo*> registered = host.Registered();
    EXPECT_EQ(registered.size(), 1u);
    info_ = registered.empty() ? nullptr : registered.front();
    return info_;
}

ICtsPlugInRenderer* HostTest::NewInstance(IHostDataBlob* blob)
{
    // Starts the plug-in on the first instance; a test that already called Start reuses info_.
    if (!info_ && !Start())
        return nullptr;
    ICtsPlugInRenderer* instance = nullptr;
    // The status is kept even when no instance comes back, so a test can check why creation
    // failed.
    lastCreateStatus = info_->table->CreateInstance(info_, blob, kCookie, &instance);
    if (instance) {
        instances_.push_back(instance);
        host.Expect(instance, kCookie);
    }
    return instance;
}

void HostTest::Drop(ICtsPlugInRenderer* instance)
{
    // Removed from the list first, so TearDown does not release it a second time.
    Forget(instance);
    EXPECT_EQ(ReleaseOf(instance), 0u) << "the editor's last Release of a filter instance";
}

void HostTest::Forget(ICtsPlugInRenderer* instance)
{
    std::erase(instances_, instance);
}

uint32_t HostTest::StoredParameter(ICtsPlugInRenderer* instance)
{
    IHostDataBlob* blob = nullptr;
    EXPECT_EQ(instance->table->SaveParameter(instance, &blob), S_OK);
    if (!blob)
        return 0xDEADDEAD;
    // Read as the editor's own object, so the reading stays out of the call log.
    const std::vector<uint8_t>& bytes = reinterpret_cast<const HostObject*>(blob)->bytes;
    // The same value is returned when no blob comes back or its size is not 8.
    uint32_t parameter = 0xDEADDEAD;
    EXPECT_EQ(bytes.size(), 8u);
    if (bytes.size() == 8) {
        // The first four bytes are copied as they lie, which is little-endian on Windows, so 01 00
        // 00 00 gives 1.
        std::memcpy(&parameter, bytes.data(), 4);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), std::vector<uint8_t>(4, 0)) << "bytes 4 to 7";
    }
    EXPECT_EQ(ReleaseOf(blob), 0u) << "the last Release of a saved parameter blob";
    return parameter;
}

ICtsPlugInVideoFilter* HostTest::VideoFilterOf(ICtsPlugInRenderer* instance)
{
    void* filter = nullptr;
    EXPECT_EQ(QueryOf(instance, kIidPlugInVideoFilter, &filter), S_OK);
    if (filter)
        ReleaseOf(static_cast<ICtsPlugInVideoFilter*>(filter));
    return static_cast<ICtsPlugInVideoFilter*>(filter);
}

}  // namespace host
