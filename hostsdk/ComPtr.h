#pragma once

#include <unknwn.h>

#include <utility>

// Holds one reference to a COM object and releases it when it goes; copies add a reference.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes a new reference to an object the caller keeps its own reference to.
    explicit ComPtr(Interface* object) : object(object) { AddReference(); }
    ComPtr(const ComPtr& other) : object(other.object) { AddReference(); }
    ComPtr(ComPtr&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }

    // Takes over a reference the caller already owns (a creation or an out parameter).
    static ComPtr Adopt(Interface* owned)
    {
        ComPtr holder;
        holder.object = owned;
        return holder;
    }

    // For an out parameter: drops what is held and hands out the slot to fill.
    Interface** Receive()
    {
        Reset();
        return &object;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    void Reset()
    {
        if (object != nullptr) {
            std::exchange(object, nullptr)->Release();
        }
    }
    // Hands the reference to the caller.
    Interface* Detach() { return std::exchange(object, nullptr); }

    Interface* Get() const { return object; }
    Interface* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    void AddReference()
    {
        if (object != nullptr) {
            object->AddRef();
        }
    }

    Interface* object = nullptr;
};
