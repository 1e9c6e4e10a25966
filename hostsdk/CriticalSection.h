#pragma once

#include <windows.h>

#include "hostsdk/Status.h"

// A Windows critical section without spinning; the owning thread may enter it again.
class CriticalSection {
public:
    CriticalSection()
    {
        if (!InitializeCriticalSectionAndSpinCount(&section, 0)) {
            ThrowLastError();
        }
    }
    ~CriticalSection() { DeleteCriticalSection(&section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section); }
    void Leave() { LeaveCriticalSection(&section); }

private:
    CRITICAL_SECTION section;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section(section) { section.Enter(); }
    ~CriticalSectionLock() { section.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section;
};
