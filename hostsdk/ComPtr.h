#pragma once

#include <unknwn.h>

#include <utility>

// Holds one reference to a COM object and releases it when it goes; copies add a reference.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes a new reference to an object the caller keeps its own reference to.
    explicit ComPtr(Interface* object) : object_(object) { AddReference(); }
    ComPtr(const ComPtr& other) : object_(other.object_) { AddReference(); }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    // Takes over a reference the caller already owns (a creation or an out parameter).
    static ComPtr Adopt(Interface* owned)
    {
        ComPtr holder;
        holder.object_ = owned;
        return holder;
    }

    // For an out parameter: drops what is held and hands out the slot to fill.
    Interface** Receive()
    {
        Reset();
        return &object_;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    void Reset()
    {
        if (object_ != nullptr) {
            std::exchange(object_, nullptr)->Release();
        }
    }
    // Hands the reference to the caller.
    Interface* Detach() { return std::exchange(object_, nullptr); }

    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    void AddReference()
    {
        if (object_ != nullptr) {
            object_->AddRef();
        }
    }

    Interface* object_ = nullptr;
};
