#pragma once
// The fixture every harness test runs in: it loads the plug-in afresh, plays the editor around it
// and, when the test ends, checks that the plug-in gave back every reference it took, that the
// editor's last Release of each plug-in object answers 0, and that unloading the plug-in leaves no
// window or message hook behind.
#include "Host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {

// What the harness is given on its command line: the plug-in file under test, the command-line
// tool, the folder of real camera samples and the folder it writes into. All but the plug-in may
// be empty.
struct HarnessPaths {
    std::wstring plugIn;
    std::wstring cli;
    std::wstring samples;
    std::wstring output;
};
void SetHarnessPaths(HarnessPaths paths);
const std::wstring& PlugInPath();
const HarnessPaths& Paths();

// The instance cookie this editor hands out; its high and low halves differ so a cut one shows.
inline constexpr uint64_t kCookie = 0x8877665544332211ull;

inline constexpr wchar_t kSettingsCaption[] = L"Lumetrak in ORVEN V1.0.4";

template <class I>
ULONG ReleaseOf(I* object)
{
    return object->table->unknown.Release(object);
}

template <class I>
HRESULT QueryOf(I* object, const GUID& iid, void** out)
{
    return object->table->unknown.QueryInterface(object, &iid, out);
}

// Handles the thread's messages as the editor's loop does, up to those queued now.
void PumpMessages();
// The same, answering each message as the loop took it, after the thread's message hooks.
std::vector<MSG> PumpMessagesTaken();
// The settings dialogs open on this thread.
std::vector<HWND> SettingsWindows();
std::string Utf8(const wchar_t* text);

class HostTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Startup with this editor; returns the one information object registered.
    ICtsPlugInInfo* Start();
    // A filter instance the test holds until Drop or its end.
    ICtsPlugInRenderer* NewInstance(IHostDataBlob* blob = nullptr);
    // The status CreateInstance answered for the last NewInstance.
    HRESULT lastCreateStatus = S_OK;
    // The editor's last Release of an instance: answers 0.
    void Drop(ICtsPlugInRenderer* instance);
    // Forgets an instance released from inside a host call.
    void Forget(ICtsPlugInRenderer* instance);
    // The parameter the instance stores, read through the 8 bytes SaveParameter writes.
    uint32_t StoredParameter(ICtsPlugInRenderer* instance);
    // The instance's video filter interface; the instance's own reference keeps it valid.
    ICtsPlugInVideoFilter* VideoFilterOf(ICtsPlugInRenderer* instance);
    // The editor's end: it releases every plug-in object it holds, calls Shutdown and unloads
    // the plug-in, checking that nothing of it stays behind. The editor's windows stay.
    void UnloadPlugIn();

    Host host;
    HMODULE module = nullptr;
    StartupEntry startup = nullptr;
    ShutdownEntry shutdown = nullptr;
    HWND hostWindow = nullptr;  // the editor's main window, hidden
    HWND hostChild = nullptr;   // a panel inside it
    // Top-level windows a test adds (other editors, decoys): destroyed before the unload check.
    std::vector<HWND> extraWindows;

private:
    void ReleaseEverything();
    void CheckUnloadLeavesNothing();

    std::vector<HWND> windowsBefore_;
    ICtsPlugInInfo* info_ = nullptr;
    std::vector<ICtsPlugInRenderer*> instances_;
};

}  // namespace host
