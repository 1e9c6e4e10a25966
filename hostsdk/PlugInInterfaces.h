#pragma once

// The plug-in's side of the contract: the interfaces the host calls, slot for slot.

#include "hostsdk/HostInterfaces.h"

class CRenderContext;

// The information interface as the host registers and queries it.
inline constexpr GUID IID_ICtsPlugInInfo = {
    0xCD0B267F, 0xF3EC, 0x496D, {0x96, 0x6A, 0x0F, 0x84, 0x70, 0x37, 0xAF, 0xCF}};
inline constexpr GUID IID_ICtsPlugInRenderer = {
    0x0D791C37, 0x9F65, 0x4976, {0x8C, 0xFC, 0x41, 0xD5, 0xE1, 0xF6, 0x9A, 0xDC}};
inline constexpr GUID IID_ICtsPlugInVideoFilter = {
    0x07695372, 0x222B, 0x44E5, {0x97, 0x76, 0xEA, 0xB2, 0xEA, 0x29, 0xD1, 0xA0}};
// Answered by the plug-in's own filter objects only, with their ICtsPlugInInfo: plug-in code
// holding any interface of a filter object reaches the object itself through it.
inline constexpr GUID IID_CVideoFilter = {
    0x95657DB0, 0x6E98, 0x44BF, {0xAC, 0x4D, 0x30, 0x69, 0x36, 0xDE, 0x38, 0x48}};

class ICtsPlugInInfo : public IUnknown {
public:
    virtual std::int32_t STDMETHODCALLTYPE GetKind() = 0;
    // The texts stay valid until the plug-in is unloaded.
    virtual const wchar_t* STDMETHODCALLTYPE GetName() = 0;
    virtual const wchar_t* STDMETHODCALLTYPE GetDisplayName() = 0;
    virtual const wchar_t* STDMETHODCALLTYPE GetGroupPath() = 0;
    virtual const wchar_t* STDMETHODCALLTYPE GetDescription() = 0;
    virtual const wchar_t* STDMETHODCALLTYPE GetVendor() = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetVersion() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtraData(std::uint64_t* extraData) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetTypeCode() = 0;
    // storedParameter: the blob the host saved for this instance, or null for a new one.
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IHostDataBlob* storedParameter, HostCookie cookie,
                                                     ICtsPlugInRenderer** instance) = 0;
};

class ICtsPlugInRenderer : public IUnknown {
public:
    // The host passes further values after the parent window; the plug-in does not use them,
    // and in the x64 calling convention a callee may leave trailing arguments unread.
    virtual HRESULT STDMETHODCALLTYPE CreateSettings(HWND parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowSettings(std::int32_t show) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseSettings() = 0;
    virtual HRESULT STDMETHODCALLTYPE CommitSettings() = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveParameter(IHostDataBlob** blob) = 0;
    virtual std::int32_t STDMETHODCALLTYPE GetRendererCode() = 0;
    virtual std::int32_t STDMETHODCALLTYPE IsSettingsHidden() = 0;

protected:
    virtual ~ICtsPlugInRenderer() = default;
};

class ICtsPlugInVideoFilter : public IUnknown {
public:
    // job: the host's render job, held for the context's life; the second value is not used.
    virtual HRESULT STDMETHODCALLTYPE CreateRenderContext(IUnknown* job, std::uintptr_t unused,
                                                          CRenderContext** context) = 0;
    virtual std::uint32_t STDMETHODCALLTYPE GetFormatCode() = 0;
    // The first seven values are the host's, passed on to its render source unread.
    virtual HRESULT STDMETHODCALLTYPE Render(std::uintptr_t value1, std::uintptr_t value2, std::uintptr_t value3,
                                             std::uintptr_t value4, std::uintptr_t value5, std::uintptr_t value6,
                                             std::uintptr_t value7, CRenderContext* context) = 0;
    virtual HRESULT STDMETHODCALLTYPE DestroyRenderContext(CRenderContext* context) = 0;
};
