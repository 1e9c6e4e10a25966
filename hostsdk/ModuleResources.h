#pragma once

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>

// The module the code is linked into (the plug-in's own, not the host's): dialog templates and
// strings come from here.
extern "C" IMAGE_DOS_HEADER __ImageBase;
inline HINSTANCE ThisModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// A string from this module's string table, loaded on first request and kept until unload. A
// string that loads empty, or that finds no memory to be kept in, reads as the empty text and is
// tried again at the next request; once loaded, the text never changes, so callers may keep the
// pointer. Nothing here throws or locks: where memory has run out, throwing needs memory too
// (this toolchain's runtime then fails for good), and so does its mutex at its first use.
class ResourceText {
public:
    explicit ResourceText(UINT id) : id_(id) {}
    ~ResourceText() { std::free(const_cast<wchar_t*>(published_.load())); }
    ResourceText(const ResourceText&) = delete;
    ResourceText& operator=(const ResourceText&) = delete;

    const wchar_t* Get() noexcept
    {
        if (const wchar_t* text = published_.load(std::memory_order_acquire)) {
            return text;
        }
        const wchar_t* resource = nullptr;
        // A buffer size of 0 asks for a pointer to the resource itself, which is not terminated.
        const int length = LoadStringW(ThisModule(), id_, reinterpret_cast<LPWSTR>(&resource), 0);
        if (length <= 0 || resource == nullptr) {
            return L"";
        }
        const auto count = static_cast<std::size_t>(length);
        auto* copy = static_cast<wchar_t*>(std::malloc((count + 1) * sizeof(wchar_t)));
        if (copy == nullptr) {
            return L"";
        }
        std::wmemcpy(copy, resource, count);
        copy[count] = L'\0';
        // Two threads may load it at once: the first to publish wins.
        const wchar_t* earlier = nullptr;
        if (published_.compare_exchange_strong(earlier, copy, std::memory_order_acq_rel)) {
            return copy;
        }
        std::free(copy);
        return earlier;
    }

private:
    const UINT id_;
    std::atomic<const wchar_t*> published_{nullptr};
};
