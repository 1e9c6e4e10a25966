#pragma once
// Memory running out inside the plug-in alone: while an object of this class lives, the plug-in's
// imports of the C runtime's allocation functions answer null, as a system out of memory does,
// and every allocation the plug-in makes (its operator new among them) fails. The harness's own
// allocations are not touched.
#include <windows.h>

#include <vector>

namespace host {

class FailingAllocations {
public:
    explicit FailingAllocations(HMODULE plugIn);
    // The imports answer as before.
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // How many imports now fail: 0 when the plug-in imports none of them.
    size_t Patched() const { return patched_.size(); }

private:
    struct Patch {
        void** slot;
        void* original;
    };
    std::vector<Patch> patched_;
};

}  // namespace host
