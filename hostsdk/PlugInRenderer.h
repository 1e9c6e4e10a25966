#pragma once

#include "hostsdk/ComPtr.h"
#include "hostsdk/CriticalSection.h"
#include "hostsdk/FilterParameter.h"
#include "hostsdk/ModuleResources.h"
#include "hostsdk/PlugInInterfaces.h"
#include "hostsdk/Status.h"

#include <memory>
#include <utility>

// The settings side of a filter instance of class T: at most one settings dialog of class Dialog
// per instance, and the instance's Parameter. T supplies Host() and Cookie(); Dialog is built
// from (cookie, this renderer, host), creates its window with Create(module, owner), reports it
// with Window() and writes its parameter copy back with CommitParameter().
template <class Interface, class T, class Dialog, class Parameter>
class TCtsPlugInRenderer_ATL : public Interface, public CtsParameterStore<Parameter> {
public:
    static constexpr std::int32_t kRendererCode = 0x1400;

    HRESULT STDMETHODCALLTYPE CreateSettings(HWND parent) override
    {
        try {
            return OpenDialog(parent);
        } catch (...) {
            return StatusOfCurrentException();
        }
    }

    HRESULT STDMETHODCALLTYPE ShowSettings(std::int32_t show) override
    {
        const HWND window = DialogWindow();
        if (window == nullptr) {
            return E_FAIL;
        }
        ShowWindow(window, show != 0 ? SW_SHOWNORMAL : SW_HIDE);
        return S_OK;
    }

    // The host may call this from inside the dialog's own call to it (ending the settings), and
    // release the instance right after: the instance stays alive until the dialog is gone, and
    // nothing here touches the dialog once it is deleted.
    HRESULT STDMETHODCALLTYPE CloseSettings() override
    {
        ComPtr<Interface> keepAlive(this);
        std::unique_ptr<Dialog> closing;
        {
            CriticalSectionLock guard(dialogLock);
            closing.reset(std::exchange(dialog, nullptr));
        }
        if (!closing) {
            return E_INVALIDARG;
        }
        closing.reset();
        return S_OK;
    }

    // Reports "not implemented" after committing, as hosts expect of this filter.
    HRESULT STDMETHODCALLTYPE CommitSettings() override
    {
        CriticalSectionLock guard(dialogLock);
        if (dialog == nullptr) {
            return E_INVALIDARG;
        }
        dialog->CommitParameter();
        return E_NOTIMPL;
    }

    std::int32_t STDMETHODCALLTYPE GetRendererCode() override { return kRendererCode; }

    std::int32_t STDMETHODCALLTYPE IsSettingsHidden() override
    {
        const HWND window = DialogWindow();
        return window == nullptr || !IsWindowVisible(window) ? 1 : 0;
    }

protected:
    ~TCtsPlugInRenderer_ATL() override { delete dialog; }

private:
    HRESULT OpenDialog(HWND parent)
    {
        if (HasDialog()) {
            return 1;
        }
        ComPtr<ICtsPlugInInfo> object;
        const HRESULT query = this->QueryInterface(IID_CVideoFilter, object.ReceiveVoid());
        if (FAILED(query)) {
            return query;
        }
        T& filter = static_cast<T&>(*object.Get());
        ComPtr<IHostServiceProvider> host = filter.Host();
        if (!host) {
            return E_UNEXPECTED;
        }
        auto created = std::make_unique<Dialog>(filter.Cookie(), this, host.Get());
        Dialog* opened = created.get();
        {
            CriticalSectionLock guard(dialogLock);
            dialog = created.release();
        }
        if (opened->Create(ThisModule(), OwnerFor(parent))) {
            return S_OK;
        }
        // No dialog stays behind a window that could not be made.
        CloseSettings();
        return E_FAIL;
    }

    // A child window stands for the top-level window that contains it; anything that is not a
    // window gives an unowned dialog.
    static HWND OwnerFor(HWND parent)
    {
        if (parent == nullptr || !IsWindow(parent)) {
            return nullptr;
        }
        return GetAncestor(parent, GA_ROOT);
    }

    bool HasDialog()
    {
        CriticalSectionLock guard(dialogLock);
        return dialog != nullptr;
    }

    HWND DialogWindow()
    {
        CriticalSectionLock guard(dialogLock);
        return dialog != nullptr ? dialog->Window() : nullptr;
    }

    // Guards the dialog pointer: the host may commit from another thread while the user closes.
    CriticalSection dialogLock;
    Dialog* dialog = nullptr;
};
