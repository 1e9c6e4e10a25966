#pragma once

#include "hostsdk/ComPtr.h"
#include "hostsdk/CriticalSection.h"
#include "hostsdk/DialogSlot.h"
#include "hostsdk/FilterParameter.h"
#include "hostsdk/ModuleResources.h"
#include "hostsdk/PlugInInterfaces.h"
#include "hostsdk/Status.h"

#include <memory>
#include <utility>

// The settings side of a filter instance of class T: at most one settings dialog of class Dialog
// per instance, and the instance's Parameter. T supplies Host() and Cookie(); Dialog is built
// from (cookie, this renderer, host, the instance's dialog slot), creates its window with
// Create(module, owner), reports it with Window(), writes its parameter copy back with
// CommitParameter(), and is closed with Dialog::Close(window) from any thread.
//
// Once its window exists the dialog belongs to that window and lives on the window's thread; the
// instance holds it in a slot the dialog leaves when its window goes. The dialog holds the
// instance without a count, so that neither keeps the other alive: the instance's last Release
// closes its dialog. No lock is held while another thread is waited for.
template <class Interface, class T, class Dialog, class Parameter>
class TCtsPlugInRenderer_ATL : public Interface, public CtsParameterStore<Parameter> {
public:
    static constexpr std::int32_t kRendererCode = 0x1400;

    // S_FALSE (1) when the instance has its dialog already.
    HRESULT STDMETHODCALLTYPE CreateSettings(HWND parent) override
    {
        return Guarded([&] {
            CriticalSectionLock guard(slot_->lock);
            return OpenDialog(parent);
        });
    }

    // A dialog whose window went with its owner counts as closed; showing the settings then
    // builds a new one, for the window the host last opened them from.
    HRESULT STDMETHODCALLTYPE ShowSettings(std::int32_t show) override
    {
        return Guarded([&] {
            HWND window = nullptr;
            {
                CriticalSectionLock guard(slot_->lock);
                if (slot_->dialog.load() == nullptr && settingsOpen_ && show != 0) {
                    const HRESULT reopened = OpenDialog(settingsParent_);
                    if (FAILED(reopened)) {
                        return reopened;
                    }
                }
                const Dialog* dialog = slot_->dialog.load();
                if (dialog == nullptr) {
                    return settingsOpen_ ? S_OK : E_FAIL;
                }
                window = dialog->Window();
            }
            ShowWindow(window, show != 0 ? SW_SHOWNORMAL : SW_HIDE);
            return S_OK;
        });
    }

    // Answers once the dialog's thread has destroyed the window, or has hidden it when the call
    // comes from inside one of the dialog's own handlers (the window then goes when they return).
    HRESULT STDMETHODCALLTYPE CloseSettings() override
    {
        return Guarded([&] {
            HWND window = nullptr;
            {
                CriticalSectionLock guard(slot_->lock);
                if (slot_->dialog.load() == nullptr && !settingsOpen_) {
                    return E_INVALIDARG;
                }
                settingsOpen_ = false;
                window = LetGoOfDialog();
            }
            CloseDialogWindow(window);
            return S_OK;
        });
    }

    // Reports "not implemented" after committing, as hosts expect of this filter.
    HRESULT STDMETHODCALLTYPE CommitSettings() override
    {
        return Guarded([&] {
            CriticalSectionLock guard(slot_->lock);
            Dialog* dialog = slot_->dialog.load();
            if (dialog == nullptr) {
                return E_INVALIDARG;
            }
            dialog->CommitParameter();
            return E_NOTIMPL;
        });
    }

    std::int32_t STDMETHODCALLTYPE GetRendererCode() override { return kRendererCode; }

    std::int32_t STDMETHODCALLTYPE IsSettingsHidden() override
    {
        const HWND window = DialogWindow();
        return window == nullptr || !IsWindowVisible(window) ? 1 : 0;
    }

protected:
    TCtsPlugInRenderer_ATL() : slot_(std::make_shared<DialogSlot<Dialog>>()) {}

    // The last Release: the dialog still open is closed on its own thread first.
    ~TCtsPlugInRenderer_ATL() override
    {
        HWND window = nullptr;
        {
            CriticalSectionLock guard(slot_->lock);
            window = LetGoOfDialog();
        }
        CloseDialogWindow(window);
    }

private:
    // With the slot's lock held, so that a second CreateSettings waits and then finds the dialog;
    // one from inside the building (the host called back) finds it being built.
    HRESULT OpenDialog(HWND parent)
    {
        if (slot_->dialog.load() != nullptr || opening_) {
            return S_FALSE;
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
        return CreateWindowOf(BuildDialog(filter.Cookie(), host.Get()), parent);
    }

    // The dialog asks the host for its services while it is built; the host may call back.
    std::unique_ptr<Dialog> BuildDialog(HostCookie cookie, IHostServiceProvider* host)
    {
        struct Built {
            bool& opening;
            ~Built() { opening = false; }
        } built{opening_};
        opening_ = true;
        return std::make_unique<Dialog>(cookie, this, host, slot_);
    }

    // The dialog is in the slot while its window is made, so that the host may close it from
    // inside. A window that could not be made, or that the host closed meanwhile, leaves no
    // dialog behind.
    HRESULT CreateWindowOf(std::unique_ptr<Dialog> created, HWND parent)
    {
        slot_->dialog.store(created.get());
        const bool made = created->Create(ThisModule(), OwnerFor(parent));
        if (made && slot_->dialog.load() == created.get()) {
            created.release();
            settingsOpen_ = true;
            settingsParent_ = parent;
            return S_OK;
        }
        slot_->LetGo(created.get());
        if (made) {
            // The window owns the dialog now: it goes with it.
            CloseDialogWindow(created.release()->Window());
        }
        return E_FAIL;
    }

    // With the slot's lock held: the dialog leaves the slot and will delete itself once its window
    // is gone. Answers the window to close, null when it is gone already.
    HWND LetGoOfDialog()
    {
        Dialog* dialog = slot_->dialog.exchange(nullptr);
        return dialog != nullptr ? dialog->Window() : nullptr;
    }

    static void CloseDialogWindow(HWND window)
    {
        if (window != nullptr) {
            Dialog::Close(window);
        }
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

    HWND DialogWindow()
    {
        CriticalSectionLock guard(slot_->lock);
        const Dialog* dialog = slot_->dialog.load();
        return dialog != nullptr ? dialog->Window() : nullptr;
    }

    // Shared with the dialog; guards the members below too. The host may commit from another
    // thread while the user closes, or close from another thread than the dialog's.
    const std::shared_ptr<DialogSlot<Dialog>> slot_;
    // The host opened the settings and has not closed them, whether or not a window is there.
    bool settingsOpen_ = false;
    // The window the settings were opened from.
    HWND settingsParent_ = nullptr;
    // A dialog is being built for this instance.
    bool opening_ = false;
};
