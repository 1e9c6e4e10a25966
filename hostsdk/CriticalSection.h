/*
 * Wraps a Windows critical section created with a spin count of 0 and calls ThrowLastError when
 * creation fails. CriticalSectionLock enters it on construction and leaves it on destruction, so a
 * scope holds it exactly once. Neither type can be copied.
 */
#pragma once

#include <windows.h>

#include "hostsdk/Status.h"

// A Windows critical section without spinning; the owning thread may enter it again.
class CriticalSection {
public:
    CriticalSection()
    {
        // With a spin count of 0, a waiting thread blocks at once instead of spinning.
        if (!InitializeCriticalSectionAndSpinCount(&section_, 0)) {
            ThrowLastError();
        }
    }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~CriticalSectionLock() { section_.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section_;
};
