#pragma once

#include <windows.h>

// A lock for std::lock_guard that needs no memory and cannot fail: a Windows slim reader/writer
// lock taken exclusively. This toolchain's std::mutex allocates at its first use, and crashes
// the process when that allocation fails.
class SlimLock {
public:
    void lock() { AcquireSRWLockExclusive(&section_); }
    void unlock() { ReleaseSRWLockExclusive(&section_); }

private:
    SRWLOCK section_ = SRWLOCK_INIT;
};
