#pragma once
// The editor's side of the plug-in contract, declared by the host harness on its own: nothing here
// comes from the plug-in's headers, so a slot that sits in the wrong place on either side shows up
// as a wrong call instead of hiding behind one shared declaration.
//
// Every interface is a C table of function pointers whose slot N sits at byte N * 8 of the table;
// an object's first member points at its table. On x64 Windows there is one calling convention,
// the COM one, so plain function pointers taking the object first match C++ virtual methods.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace host {

static_assert(sizeof(void*) == 8, "the contract is the 64-bit plug-in's");

#define HOST_SLOT(Table, member, index)                                                                                \
    static_assert(offsetof(Table, member) == (index)*8, #Table "::" #member " is slot " #index)

// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIidHostPlugInRegistry = {
    0x694536BD, 0xA5D6, 0x44CB, {0x8C, 0xD2, 0x82, 0x6F, 0x0E, 0xDB, 0xB6, 0x02}};
inline constexpr GUID kIidHostSettingsSite = {
    0x3135E0BF, 0xF08E, 0x4D84, {0xBC, 0xD9, 0x21, 0xD3, 0x02, 0x67, 0xAC, 0x8A}};
inline constexpr GUID kIidHostClipInfo = {0x55F91D3E, 0x5F23, 0x4F96, {0xA0, 0xB7, 0xDD, 0x0F, 0x18, 0xAD, 0xDB, 0xF5}};
inline constexpr GUID kIidHostPosition = {0x1613DCBC, 0x46FE, 0x4E65, {0xAD, 0xBD, 0xCE, 0xBB, 0x07, 0xA5, 0x22, 0x26}};
inline constexpr GUID kIidHostTimelineAccess = {
    0x064556BF, 0x47F8, 0x41F2, {0xAA, 0xAD, 0x95, 0x6F, 0xA9, 0x85, 0xC3, 0xCA}};
inline constexpr GUID kIidHostRenderSource = {
    0xBC2554E6, 0x9A6A, 0x4EB3, {0x8C, 0xC6, 0xEA, 0xAD, 0x67, 0xF3, 0xE7, 0x4B}};
inline constexpr GUID kIidPlugInInfo = {0xCD0B267F, 0xF3EC, 0x496D, {0x96, 0x6A, 0x0F, 0x84, 0x70, 0x37, 0xAF, 0xCF}};
inline constexpr GUID kIidPlugInRenderer = {
    0x0D791C37, 0x9F65, 0x4976, {0x8C, 0xFC, 0x41, 0xD5, 0xE1, 0xF6, 0x9A, 0xDC}};
inline constexpr GUID kIidPlugInVideoFilter = {
    0x07695372, 0x222B, 0x44E5, {0x97, 0x76, 0xEA, 0xB2, 0xEA, 0x29, 0xD1, 0xA0}};
// The plug-in answers this one with its information interface; it uses it to find its own object.
inline constexpr GUID kIidPlugInObject = {0x95657DB0, 0x6E98, 0x44BF, {0xAC, 0x4D, 0x30, 0x69, 0x36, 0xDE, 0x38, 0x48}};

struct RatePair {
    int32_t numerator;
    int32_t denominator;
};

struct FrameSize {
    int32_t width;
    int32_t height;
};

template <class Self>
struct UnknownSlots {
    HRESULT (*QueryInterface)(Self* self, const GUID* iid, void** out);
    ULONG (*AddRef)(Self* self);
    ULONG (*Release)(Self* self);
};

// A slot the plug-in never calls. The caller cleans the stack on x64, so one taking only the
// object serves whatever arguments a wrong call passes.
using ReservedSlot = HRESULT (*)(void* self);

struct Unknown;
struct IHostServiceProvider;
struct IHostDataBlob;
struct IHostPlugInRegistry;
struct IHostSettingsSite;
struct IHostClipInfo;
struct IHostPosition;
struct IHostTimelineAccess;
struct IHostTimelineFormat;
struct IHostRenderSource;
struct ICtsPlugInInfo;
struct ICtsPlugInRenderer;
struct ICtsPlugInVideoFilter;

struct UnknownTable {
    UnknownSlots<Unknown> unknown;
};

struct HostServiceProviderTable {
    UnknownSlots<IHostServiceProvider> unknown;
    HRESULT (*GetService)
    (IHostServiceProvider* self, ICtsPlugInRenderer* renderer, uint64_t cookie, const GUID* iid, void** out);
    ReservedSlot reserved4;
    HRESULT (*CreateBlob)(IHostServiceProvider* self, IHostDataBlob** out);
};
HOST_SLOT(HostServiceProviderTable, GetService, 3);
HOST_SLOT(HostServiceProviderTable, CreateBlob, 5);

struct HostDataBlobTable {
    UnknownSlots<IHostDataBlob> unknown;
    void* (*Allocate)(IHostDataBlob* self, uint32_t byteCount, uint32_t flags);
    ReservedSlot reserved4;
    uint32_t (*GetSize)(IHostDataBlob* self);
    void* (*GetData)(IHostDataBlob* self);
};
HOST_SLOT(HostDataBlobTable, Allocate, 3);
HOST_SLOT(HostDataBlobTable, GetSize, 5);
HOST_SLOT(HostDataBlobTable, GetData, 6);

struct HostPlugInRegistryTable {
    UnknownSlots<IHostPlugInRegistry> unknown;
    HRESULT (*Register)(IHostPlugInRegistry* self, ICtsPlugInInfo* info);
};
HOST_SLOT(HostPlugInRegistryTable, Register, 3);

struct HostSettingsSiteTable {
    UnknownSlots<IHostSettingsSite> unknown;
    HRESULT (*NotifyChanged)(IHostSettingsSite* self, uint64_t cookie, ICtsPlugInRenderer* renderer);
    ReservedSlot reserved4;
    HRESULT (*EndSettings)(IHostSettingsSite* self, ICtsPlugInRenderer* renderer, int32_t ok);
};
HOST_SLOT(HostSettingsSiteTable, NotifyChanged, 3);
HOST_SLOT(HostSettingsSiteTable, EndSettings, 5);

struct HostClipInfoTable {
    UnknownSlots<IHostClipInfo> unknown;
    HRESULT (*Prepare)(IHostClipInfo* self);
    ReservedSlot reserved4to6[3];
    int32_t (*HasVideo)(IHostClipInfo* self);
    ReservedSlot reserved8to14[7];
    HRESULT (*GetClipTiming)
    (IHostClipInfo* self, int64_t* unused1, RatePair* rate, int32_t* firstFrame, int32_t* lastFrame, int64_t* unused5);
};
HOST_SLOT(HostClipInfoTable, Prepare, 3);
HOST_SLOT(HostClipInfoTable, HasVideo, 7);
HOST_SLOT(HostClipInfoTable, GetClipTiming, 15);

struct HostPositionTable {
    UnknownSlots<IHostPosition> unknown;
    ReservedSlot reserved3to7[5];
    HRESULT (*SetPosition)(IHostPosition* self, int32_t mode, int32_t offset, int32_t flag);
};
HOST_SLOT(HostPositionTable, SetPosition, 8);

struct HostTimelineAccessTable {
    UnknownSlots<IHostTimelineAccess> unknown;
    ReservedSlot reserved3to5[3];
    HRESULT (*GetFormat)(IHostTimelineAccess* self, IHostTimelineFormat** format, Unknown** companion);
};
HOST_SLOT(HostTimelineAccessTable, GetFormat, 6);

struct HostTimelineFormatTable {
    UnknownSlots<IHostTimelineFormat> unknown;
    ReservedSlot reserved3;
    // An editor built with MSVC returns this 8-byte structure from a member function through a
    // hidden result pointer passed after the object, and hands that pointer back.
    FrameSize* (*GetFrameSize)(IHostTimelineFormat* self, FrameSize* result);
    ReservedSlot reserved5to8[4];
    HRESULT (*GetFrameRate)(IHostTimelineFormat* self, RatePair* out);
};
HOST_SLOT(HostTimelineFormatTable, GetFrameSize, 4);
HOST_SLOT(HostTimelineFormatTable, GetFrameRate, 9);

struct HostRenderSourceTable {
    UnknownSlots<IHostRenderSource> unknown;
    ReservedSlot reserved3to4[2];
    HRESULT (*RenderSource)
    (IHostRenderSource* self, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e, uintptr_t f);
};
HOST_SLOT(HostRenderSourceTable, RenderSource, 5);

struct PlugInInfoTable {
    UnknownSlots<ICtsPlugInInfo> unknown;
    int32_t (*GetKind)(ICtsPlugInInfo* self);
    const wchar_t* (*GetName)(ICtsPlugInInfo* self);
    const wchar_t* (*GetDisplayName)(ICtsPlugInInfo* self);
    const wchar_t* (*GetGroupPath)(ICtsPlugInInfo* self);
    const wchar_t* (*GetDescription)(ICtsPlugInInfo* self);
    const wchar_t* (*GetVendor)(ICtsPlugInInfo* self);
    int32_t (*GetVersion)(ICtsPlugInInfo* self);
    HRESULT (*GetExtraData)(ICtsPlugInInfo* self, uint64_t* out);
    int32_t (*GetTypeCode)(ICtsPlugInInfo* self);
    HRESULT (*CreateInstance)(ICtsPlugInInfo* self, IHostDataBlob* blob, uint64_t cookie, ICtsPlugInRenderer** out);
};
HOST_SLOT(PlugInInfoTable, GetKind, 3);
HOST_SLOT(PlugInInfoTable, GetName, 4);
HOST_SLOT(PlugInInfoTable, GetDisplayName, 5);
HOST_SLOT(PlugInInfoTable, GetGroupPath, 6);
HOST_SLOT(PlugInInfoTable, GetDescription, 7);
HOST_SLOT(PlugInInfoTable, GetVendor, 8);
HOST_SLOT(PlugInInfoTable, GetVersion, 9);
HOST_SLOT(PlugInInfoTable, GetExtraData, 10);
HOST_SLOT(PlugInInfoTable, GetTypeCode, 11);
HOST_SLOT(PlugInInfoTable, CreateInstance, 12);

struct PlugInRendererTable {
    UnknownSlots<ICtsPlugInRenderer> unknown;
    HRESULT (*CreateSettings)(ICtsPlugInRenderer* self, HWND parent);
    HRESULT (*ShowSettings)(ICtsPlugInRenderer* self, int32_t show);
    HRESULT (*CloseSettings)(ICtsPlugInRenderer* self);
    HRESULT (*CommitSettings)(ICtsPlugInRenderer* self);
    HRESULT (*SaveParameter)(ICtsPlugInRenderer* self, IHostDataBlob** out);
    int32_t (*GetRendererCode)(ICtsPlugInRenderer* self);
    int32_t (*IsSettingsHidden)(ICtsPlugInRenderer* self);
};
HOST_SLOT(PlugInRendererTable, CreateSettings, 3);
HOST_SLOT(PlugInRendererTable, ShowSettings, 4);
HOST_SLOT(PlugInRendererTable, CloseSettings, 5);
HOST_SLOT(PlugInRendererTable, CommitSettings, 6);
HOST_SLOT(PlugInRendererTable, SaveParameter, 7);
HOST_SLOT(PlugInRendererTable, GetRendererCode, 8);
HOST_SLOT(PlugInRendererTable, IsSettingsHidden, 9);

struct PlugInVideoFilterTable {
    UnknownSlots<ICtsPlugInVideoFilter> unknown;
    HRESULT (*CreateRenderContext)(ICtsPlugInVideoFilter* self, Unknown* job, uintptr_t unused, void** outContext);
    uint32_t (*GetFormatCode)(ICtsPlugInVideoFilter* self);
    HRESULT (*Render)
    (ICtsPlugInVideoFilter* self, uintptr_t v1, uintptr_t v2, uintptr_t v3, uintptr_t v4, uintptr_t v5, uintptr_t v6,
     uintptr_t v7, void* context);
    HRESULT (*DestroyRenderContext)(ICtsPlugInVideoFilter* self, void* context);
};
HOST_SLOT(PlugInVideoFilterTable, CreateRenderContext, 3);
HOST_SLOT(PlugInVideoFilterTable, GetFormatCode, 4);
HOST_SLOT(PlugInVideoFilterTable, Render, 5);
HOST_SLOT(PlugInVideoFilterTable, DestroyRenderContext, 6);

#undef HOST_SLOT

// An interface pointer is the address of an object whose first member points at its table.
struct Unknown {
    const UnknownTable* table;
};
struct IHostServiceProvider {
    const HostServiceProviderTable* table;
};
struct IHostDataBlob {
    const HostDataBlobTable* table;
};
struct IHostPlugInRegistry {
    const HostPlugInRegistryTable* table;
};
struct IHostSettingsSite {
    const HostSettingsSiteTable* table;
};
struct IHostClipInfo {
    const HostClipInfoTable* table;
};
struct IHostPosition {
    const HostPositionTable* table;
};
struct IHostTimelineAccess {
    const HostTimelineAccessTable* table;
};
struct IHostTimelineFormat {
    const HostTimelineFormatTable* table;
};
struct IHostRenderSource {
    const HostRenderSourceTable* table;
};
struct ICtsPlugInInfo {
    const PlugInInfoTable* table;
};
struct ICtsPlugInRenderer {
    const PlugInRendererTable* table;
};
struct ICtsPlugInVideoFilter {
    const PlugInVideoFilterTable* table;
};

// The module's two exports.
using StartupEntry = int (*)(IHostServiceProvider* host);
using ShutdownEntry = int (*)();

}  // namespace host
