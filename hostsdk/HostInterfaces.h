#pragma once

// The host editor's objects as the plug-in calls them. Every slot sits where the host's table
// has it: slots the plug-in never calls are declared as reserved so that the ones it does call
// keep their places. Host objects are reference counted; the plug-in keeps one reference for
// every object it holds.

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

class ICtsPlugInInfo;
class ICtsPlugInRenderer;

// The opaque value the host gives each filter instance and expects back in its requests.
using HostCookie = std::uint64_t;

struct RatePair {
    std::int32_t numerator;
    std::int32_t denominator;
};

struct FrameSize {
    std::int32_t width;
    std::int32_t height;
};

inline constexpr GUID IID_IHostPlugInRegistry = {
    0x694536BD, 0xA5D6, 0x44CB, {0x8C, 0xD2, 0x82, 0x6F, 0x0E, 0xDB, 0xB6, 0x02}};
inline constexpr GUID IID_IHostSettingsSite = {
    0x3135E0BF, 0xF08E, 0x4D84, {0xBC, 0xD9, 0x21, 0xD3, 0x02, 0x67, 0xAC, 0x8A}};
inline constexpr GUID IID_IHostClipInfo = {
    0x55F91D3E, 0x5F23, 0x4F96, {0xA0, 0xB7, 0xDD, 0x0F, 0x18, 0xAD, 0xDB, 0xF5}};
inline constexpr GUID IID_IHostPosition = {
    0x1613DCBC, 0x46FE, 0x4E65, {0xAD, 0xBD, 0xCE, 0xBB, 0x07, 0xA5, 0x22, 0x26}};
inline constexpr GUID IID_IHostTimelineAccess = {
    0x064556BF, 0x47F8, 0x41F2, {0xAA, 0xAD, 0x95, 0x6F, 0xA9, 0x85, 0xC3, 0xCA}};
inline constexpr GUID IID_IHostRenderSource = {
    0xBC2554E6, 0x9A6A, 0x4EB3, {0x8C, 0xC6, 0xEA, 0xAD, 0x67, 0xF3, 0xE7, 0x4B}};

class IHostDataBlob : public IUnknown {
public:
    // Null when the host is out of memory.
    virtual void* STDMETHODCALLTYPE Allocate(std::uint32_t byteCount, std::uint32_t flags) = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    virtual std::uint32_t STDMETHODCALLTYPE GetSize() = 0;
    // May be null.
    virtual void* STDMETHODCALLTYPE GetData() = 0;
};

class IHostServiceProvider : public IUnknown {
public:
    // The renderer and cookie name the asking instance; both are empty at start-up.
    virtual HRESULT STDMETHODCALLTYPE GetService(ICtsPlugInRenderer* renderer, HostCookie cookie,
                                                 const GUID& iid, void** service) = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateBlob(IHostDataBlob** blob) = 0;
};

class IHostPlugInRegistry : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE Register(ICtsPlugInInfo* info) = 0;
};

class IHostSettingsSite : public IUnknown {
public:
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged(HostCookie cookie, ICtsPlugInRenderer* renderer) = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    // accepted: 1 when the user ended the settings with OK, 0 with Cancel.
    virtual HRESULT STDMETHODCALLTYPE EndSettings(ICtsPlugInRenderer* renderer, std::int32_t accepted) = 0;
};

class IHostClipInfo : public IUnknown {
public:
    // Called before any other query.
    virtual HRESULT STDMETHODCALLTYPE Prepare() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot5() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot6() = 0;
    virtual std::int32_t STDMETHODCALLTYPE HasVideo() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot8() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot9() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot10() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot11() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot12() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot13() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot14() = 0;
    // The first and last outputs are not used by the plug-in.
    virtual HRESULT STDMETHODCALLTYPE GetClipTiming(std::int64_t* unusedFirst, RatePair* rate,
                                                    std::int32_t* firstFrame, std::int32_t* lastFrame,
                                                    std::int64_t* unusedLast) = 0;
};

class IHostPosition : public IUnknown {
public:
    virtual void STDMETHODCALLTYPE ReservedSlot3() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot5() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot6() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot7() = 0;
    // mode 2 with flag 1: the preview moves to offset frames after the clip's first frame on
    // the timeline.
    virtual HRESULT STDMETHODCALLTYPE SetPosition(std::int32_t mode, std::int32_t offset, std::int32_t flag) = 0;
};

class IHostTimelineFormat : public IUnknown {
public:
    virtual void STDMETHODCALLTYPE ReservedSlot3() = 0;
    // The host returns the 8-byte structure the way its compiler returns one from a member
    // function: through a hidden result pointer passed after the object. Declaring the pointer
    // here makes g++ pass and expect it the same way.
    virtual FrameSize* STDMETHODCALLTYPE GetFrameSize(FrameSize* result) = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot5() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot6() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot7() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot8() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameRate(RatePair* rate) = 0;
};

class IHostTimelineAccess : public IUnknown {
public:
    virtual void STDMETHODCALLTYPE ReservedSlot3() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot5() = 0;
    // The companion object is only held, never called. A non-zero status is a refusal.
    virtual HRESULT STDMETHODCALLTYPE GetFormat(IHostTimelineFormat** format, IUnknown** companion) = 0;
};

class IHostRenderSource : public IUnknown {
public:
    virtual void STDMETHODCALLTYPE ReservedSlot3() = 0;
    virtual void STDMETHODCALLTYPE ReservedSlot4() = 0;
    // Renders the filter's source into the output; the values are the host's own, passed on
    // unread.
    virtual HRESULT STDMETHODCALLTYPE RenderSource(std::uintptr_t first, std::uintptr_t second,
                                                   std::uintptr_t third, std::uintptr_t fourth,
                                                   std::uintptr_t fifth, std::uintptr_t sixth) = 0;
};
