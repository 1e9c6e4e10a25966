#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

// The module the code is linked into (the plug-in's own, not the host's): dialog templates and
// strings come from here.
extern "C" IMAGE_DOS_HEADER __ImageBase;
inline HINSTANCE ThisModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// A string from this module's string table, loaded on first request and kept until unload. A
// string that loads empty is tried again at the next request; once loaded, the text never
// changes, so callers may keep the pointer.
class ResourceText {
public:
    explicit ResourceText(UINT id) : id(id) {}

    const wchar_t* Get()
    {
        if (const wchar_t* text = published.load(std::memory_order_acquire)) {
            return text;
        }
        std::lock_guard<std::mutex> guard(loading);
        if (const wchar_t* text = published.load(std::memory_order_relaxed)) {
            return text;
        }
        const wchar_t* resource = nullptr;
        // A buffer size of 0 asks for a pointer to the resource itself, which is not terminated.
        const int length = LoadStringW(ThisModule(), id, reinterpret_cast<LPWSTR>(&resource), 0);
        if (length <= 0 || resource == nullptr) {
            return L"";
        }
        storage.assign(resource, static_cast<std::size_t>(length));
        published.store(storage.c_str(), std::memory_order_release);
        return storage.c_str();
    }

private:
    const UINT id;
    std::mutex loading;
    std::wstring storage;
    std::atomic<const wchar_t*> published{nullptr};
};
