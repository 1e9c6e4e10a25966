/*
 * Makes a loaded plug-in's allocations fail by rewriting its import address table. The constructor
 * finds the plug-in's msvcrt.dll import descriptor and walks its name table alongside its address
 * table. It replaces the slots for malloc, calloc and realloc with functions that answer null,
 * recording each slot's previous address, and the destructor writes those addresses back. Only
 * calls made through these slots while the object lives are affected. The headers are read in
 * their 64-bit layout.
 */
#include "FailingAllocations.h"

#include <cstring>
#include <string_view>

namespace host {
namespace {

void* FailingMalloc(size_t)
{
    return nullptr;
}

void* FailingCalloc(size_t, size_t)
{
    return nullptr;
}

void* FailingRealloc(void*, size_t)
{
    return nullptr;
}

struct Replacement {
    std::string_view name;
    void* function;
};

const Replacement kReplacements[] = {
    {"malloc", reinterpret_cast<void*>(&FailingMalloc)},
    {"calloc", reinterpret_cast<void*>(&FailingCalloc)},
    {"realloc", reinterpret_cast<void*>(&FailingRealloc)},
};

void* ReplacementFor(std::string_view name)
{
    for (const Replacement& replacement : kReplacements) {
        if (replacement.name == name)
            return replacement.function;
    }
    return nullptr;
}

template <class T>
T* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

void Write(void** slot, void* value)
{
    DWORD protection = 0;
    // Import slots may sit in read-only pages, so the page is made writable for the store and then
    // given its previous protection back.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

// The import descriptor of the C runtime in the module's import table; null when none.
const IMAGE_IMPORT_DESCRIPTOR* RuntimeImports(HMODULE module)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = At<const IMAGE_NT_HEADERS64>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    // The descriptor array ends with an entry whose Name is 0.
    for (const auto* entry = At<const IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name != 0;
         ++entry) {
        // Compared without regard to case, since an import table may spell the DLL's name in any
        // case.
        if (_stricmp(At<const char>(module, entry->Name), "msvcrt.dll") == 0)
            return entry;
    }
    return nullptr;
}

}  // namespace

FailingAllocations::FailingAllocations(HMODULE plugIn)
{
    const IMAGE_IMPORT_DESCRIPTOR* runtime = RuntimeImports(plugIn);
    if (!runtime)
        return;
    const auto* names = At<const IMAGE_THUNK_DATA64>(plugIn, runtime->OriginalFirstThunk);
    auto* addresses = At<IMAGE_THUNK_DATA64>(plugIn, runtime->FirstThunk);
    // The two tables run in parallel, entry for entry, until a zero entry.
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
        // Imports by ordinal carry no name to match and are left alone.
        if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal))
            continue;
        const auto* byName = At<const IMAGE_IMPORT_BY_NAME>(plugIn, static_cast<DWORD>(names->u1.AddressOfData));
        void* replacement = ReplacementFor(reinterpret_cast<const char*>(byName->Name));
        if (!replacement)
            continue;
        auto** slot = reinterpret_cast<void**>(&addresses->u1.Function);
        // The original is recorded before the write, so the destructor can put it back.
        patched_.push_back({slot, *slot});
        Write(slot, replacement);
    }
}

FailingAllocations::~FailingAllocations()
{
    for (const Patch& patch : patched_)
        Write(patch.slot, patch.original);
}

}  // namespace host
