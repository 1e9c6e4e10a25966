// The two functions the host finds in the module: start-up registers the filter's information
// object with the host's plug-in registry; shut-down closes what would run the module's code
// after the host unloads it.

#include "dialog/DialogBase.h"
#include "dialog/KeyboardHook.h"
#include "plugin/VideoFilter.h"

namespace {

bool RegisterFilter(IHostServiceProvider* host)
{
    ComPtr<IHostPlugInRegistry> registry;
    const HRESULT status = host->GetService(nullptr, 0, IID_IHostPlugInRegistry, registry.ReceiveVoid());
    if (FAILED(status) || !registry) {
        return false;
    }
    CComObject<CVideoFilter>* created = nullptr;
    if (FAILED(CComObject<CVideoFilter>::CreateInstance(&created))) {
        return false;
    }
    // The host keeps the object through its own references once registered.
    const auto creation = ComPtr<ICtsPlugInInfo>::Adopt(created);
    if (FAILED(created->SetHost(host))) {
        return false;
    }
    ComPtr<ICtsPlugInInfo> information;
    if (FAILED(created->QueryInterface(IID_ICtsPlugInInfo, information.ReceiveVoid()))) {
        return false;
    }
    return SUCCEEDED(registry->Register(information.Get()));
}

}  // namespace

extern "C" int Startup(IHostServiceProvider* host)
{
    if (host == nullptr) {
        return 0;
    }
    try {
        return RegisterFilter(host) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// A settings dialog the host left open (an instance it never released) is destroyed on its own
// thread, and no message hook stays: the system would call into the unloaded module.
extern "C" int Shutdown()
{
    try {
        CDialog::CloseAll();
    } catch (...) {
        // Out of memory for the list of windows: the hooks still go.
    }
    KeyboardHook::RemoveAll();
    return 1;
}
