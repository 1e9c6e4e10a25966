/*
 * Implements the filter's COM object. Interface lookup depends on whether the object is the
 * registered information object or an instance. The object keeps the host and cookie, loads,
 * initialises and saves a 4-byte parameter through host blobs, and creates render contexts that
 * pass each frame to the host unchanged. BecomeInstance switches an object to instance mode, and
 * only then are its renderer interfaces found.
 */
#include "plugin/VideoFilter.h"

#include "plugin/RenderContext.h"

#include <array>
#include <atomic>
#include <cstring>

namespace {

// A saved blob is 8 bytes; only the first 4 carry the parameter.
constexpr std::uint32_t kParameterBlobSize = 8;
constexpr std::uint32_t kParameterSize = 4;

// Counts the live filter objects of this module.
class CVideoFilterSampleModule : public CComModule {};

CVideoFilterSampleModule filterModule;

// Each cast picks the base subobject for one interface; IUnknown and the class ID are answered
// through ICtsPlugInInfo.
IUnknown* AsInformation(CVideoFilter& filter)
{
    return static_cast<ICtsPlugInInfo*>(&filter);
}

IUnknown* AsRenderer(CVideoFilter& filter)
{
    return static_cast<ICtsPlugInRenderer*>(&filter);
}

IUnknown* AsVideoFilter(CVideoFilter& filter)
{
    return static_cast<ICtsPlugInVideoFilter*>(&filter);
}

}  // namespace

CVideoFilter::~CVideoFilter() = default;

CComModule& CVideoFilter::Module()
{
    return filterModule;
}

IUnknown* CVideoFilter::FindInterface(REFIID iid)
{
    // The renderer and video-filter entries answer only when this predicate holds, so the
    // information object exposes just IUnknown, its class ID and ICtsPlugInInfo.
    static const auto answersAsInstance = [](const CVideoFilter& filter) { return filter.IsInstance(); };
    static const std::array<InterfaceEntry<CVideoFilter>, 5> interfaces = {{
        {&IID_IUnknown, AsInformation, nullptr},
        {&IID_CVideoFilter, AsInformation, nullptr},
        {&IID_ICtsPlugInInfo, AsInformation, nullptr},
        {&IID_ICtsPlugInRenderer, AsRenderer, answersAsInstance},
        {&IID_ICtsPlugInVideoFilter, AsVideoFilter, answersAsInstance},
    }};
    return ::FindInterface<CVideoFilter>(*this, interfaces, iid);
}

HRESULT CVideoFilter::SetHost(IHostServiceProvider* newHost)
{
    host_ = ComPtr<IHostServiceProvider>(newHost);
    // A null host clears the stored one and reports E_FAIL.
    return host_ ? S_OK : E_FAIL;
}

void CVideoFilter::BecomeInstance(IHostServiceProvider* instanceHost, HostCookie cookie)
{
    instanceFlag_ = kFilterInstance;
    SetHost(instanceHost);
    hostCookie_ = cookie;
}

// A blob too short to hold the parameter leaves the new-instance value in place.
HRESULT CVideoFilter::LoadParameter(IHostDataBlob* blob)
{
    if (blob == nullptr) {
        return E_POINTER;
    }
    const void* data = blob->GetData();
    if (data == nullptr || blob->GetSize() < kParameterSize) {
        return E_OUTOFMEMORY;
    }
    std::int32_t stored = 0;
    // Copied in the machine's byte order, the same order SaveParameter writes.
    std::memcpy(&stored, data, kParameterSize);
    // Stored through atomic_ref so a concurrent load or save sees a whole value.
    std::atomic_ref<std::int32_t>(parameter.value).store(stored);
    return S_OK;
}

HRESULT CVideoFilter::InitParameter()
{
    // A fresh instance takes the value GetVersion reports as its parameter.
    std::atomic_ref<std::int32_t>(parameter.value).store(static_cast<ICtsPlugInInfo*>(this)->GetVersion());
    return S_OK;
}

HRESULT CVideoFilter::SaveParameter(IHostDataBlob** blob)
{
    if (blob == nullptr) {
        return E_POINTER;
    }
    *blob = nullptr;
    if (!host_) {
        return E_UNEXPECTED;
    }
    ComPtr<IHostDataBlob> created;
    const HRESULT status = host_->CreateBlob(created.Receive());
    if (FAILED(status)) {
        return status;
    }
    if (!created) {
        return E_FAIL;
    }
    auto* bytes = static_cast<unsigned char*>(created->Allocate(kParameterBlobSize, 0));
    if (bytes == nullptr) {
        return E_OUTOFMEMORY;
    }
    const std::int32_t value = std::atomic_ref<std::int32_t>(parameter.value).load();
    // Zeroes the whole block first, so the four bytes after the parameter are always zero.
    std::memset(bytes, 0, kParameterBlobSize);
    std::memcpy(bytes, &value, kParameterSize);
    *blob = created.Detach();
    return S_OK;
}

HRESULT CVideoFilter::CreateRenderContext(IUnknown* job, std::uintptr_t, CRenderContext** context)
{
    if (context == nullptr) {
        return E_POINTER;
    }
    *context = nullptr;
    // Allocation may throw; the catch turns the exception into an HRESULT instead of letting it
    // cross the COM boundary.
    try {
        *context = new CRenderContext(hostCookie_, this, host_.Get(), job);
        return S_OK;
    } catch (...) {
        return StatusOfCurrentException();
    }
}

HRESULT CVideoFilter::Render(std::uintptr_t value1, std::uintptr_t value2, std::uintptr_t value3, std::uintptr_t,
                             std::uintptr_t, std::uintptr_t value6, std::uintptr_t, CRenderContext* context)
{
    if (context == nullptr) {
        return E_POINTER;
    }
    try {
        // Only the first, second, third and sixth values reach the context; the fourth, fifth and
        // seventh are ignored.
        return context->Render(value1, value2, value3, value6);
    } catch (...) {
        return StatusOfCurrentException();
    }
}

HRESULT CVideoFilter::DestroyRenderContext(CRenderContext* context)
{
    if (context == nullptr) {
        return E_POINTER;
    }
    // The context's destructor releases the render source it fetched, if any.
    delete context;
    return S_OK;
}
