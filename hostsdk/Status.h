#pragma once

#include <windows.h>

#include <exception>
#include <new>

// A failure carried as the status the host will receive.
class StatusError : public std::exception {
public:
    explicit StatusError(HRESULT status) : status(status) {}
    const char* what() const noexcept override { return "host status"; }
    HRESULT status;
};

// Throws for the calling thread's last error: out of memory as std::bad_alloc, anything else as
// its status.
[[noreturn]] inline void ThrowLastError()
{
    const HRESULT status = HRESULT_FROM_WIN32(GetLastError());
    if (status == E_OUTOFMEMORY || status == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)) {
        throw std::bad_alloc();
    }
    throw StatusError(FAILED(status) ? status : E_FAIL);
}

// For a catch (...) block at a boundary the host or the window system calls: the status of the
// exception being handled. No exception may cross into the host.
inline HRESULT StatusOfCurrentException() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const StatusError& error) {
        return error.status;
    } catch (...) {
        return E_FAIL;
    }
}

// Runs one operation the host called and answers its status; an exception becomes the status it
// stands for instead of crossing into the host.
template <class Operation>
HRESULT Guarded(Operation&& operation) noexcept
{
    try {
        return operation();
    } catch (...) {
        return StatusOfCurrentException();
    }
}
