#pragma once

// The few pieces of a COM object model the plug-in needs: a count of live objects per module,
// a reference-counting wrapper around a class that implements several interfaces, and a
// table-driven QueryInterface.

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <new>
#include <span>

// Counts the module's live objects; a module is unloaded only when the host has released them.
class CComModule {
public:
    void Lock() { ++liveObjects_; }
    void Unlock() { --liveObjects_; }
    long LiveObjects() const { return liveObjects_.load(); }

private:
    std::atomic<long> liveObjects_{0};
};

// One interface an object answers: its identifier, how to reach it from the object, and
// whether this object answers it at all.
template <class T>
struct InterfaceEntry {
    const GUID* iid;
    IUnknown* (*reach)(T& object);
    bool (*answers)(const T& object);
};

template <class T>
IUnknown* FindInterface(T& object, std::span<const InterfaceEntry<T>> table, REFIID iid)
{
    for (const InterfaceEntry<T>& entry : table) {
        if (IsEqualGUID(*entry.iid, iid) && (entry.answers == nullptr || entry.answers(object))) {
            return entry.reach(object);
        }
    }
    return nullptr;
}

// T implements the interfaces and supplies FindInterface(iid) and Module(); this wrapper gives
// all its interfaces one IUnknown with an atomic reference count, and holds a count on the
// module from construction to destruction.
template <class T>
class CComObject final : public T {
public:
    CComObject() { T::Module().Lock(); }
    ~CComObject() override { T::Module().Unlock(); }

    // The new object comes with one reference, the caller's.
    static HRESULT CreateInstance(CComObject** object) noexcept
    {
        *object = nullptr;
        try {
            *object = new CComObject();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        IUnknown* found = T::FindInterface(iid);
        *object = found;
        if (found == nullptr) {
            return E_NOINTERFACE;
        }
        found->AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};
