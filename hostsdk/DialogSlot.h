#pragma once

#include "hostsdk/CriticalSection.h"

#include <atomic>

// Where a filter instance keeps its settings dialog, shared by the instance and the dialog. The
// dialog's window may go on its own (its owner destroyed, the module shut down), and the dialog,
// deleted then on its own thread, takes itself out of the slot whether or not its instance is
// still there. The lock keeps the dialog from being deleted while the instance uses it.
template <class Dialog>
class DialogSlot {
public:
    CriticalSection lock;
    // The instance's dialog with a window; null when it has none. Changed under lock only.
    std::atomic<Dialog*> dialog{nullptr};

    // The dialog is going: the slot forgets it, unless it holds another one by now. A dialog the
    // instance let go of already does not wait for the lock, which the instance may hold while
    // it builds a new dialog and waits for this dialog's thread.
    void LetGo(const Dialog* going)
    {
        if (dialog.load() != going) {
            return;
        }
        CriticalSectionLock guard(lock);
        if (dialog.load() == going) {
            dialog.store(nullptr);
        }
    }
};
