#pragma once

#include "hostsdk/ComPtr.h"
#include "hostsdk/CriticalSection.h"
#include "hostsdk/PlugInInterfaces.h"

#include <atomic>

// One render job of a filter instance. The host holds it as an opaque pointer (never counted)
// and may render from several threads at once; the host's render source is fetched once, on
// the first frame that needs it.
class CRenderContext {
public:
    // job may be null; it is held for the context's life, never called.
    CRenderContext(HostCookie hostCookie, ICtsPlugInRenderer* renderer, IHostServiceProvider* host, IUnknown* job);
    virtual ~CRenderContext();
    CRenderContext(const CRenderContext&) = delete;
    CRenderContext& operator=(const CRenderContext&) = delete;

    // Has the host render the source unchanged: the first, third, second, third again and
    // sixth of its values, and the constant 3. Returns the host's status.
    HRESULT Render(std::uintptr_t value1, std::uintptr_t value2, std::uintptr_t value3, std::uintptr_t value6);

private:
    HRESULT FetchSource(ComPtr<IHostRenderSource>& fetched);

    CriticalSection lock_;
    const HostCookie hostCookie_;
    ComPtr<ICtsPlugInRenderer> renderer_;
    ComPtr<IHostServiceProvider> host_;
    ComPtr<IUnknown> job_;
    // Published once with release order, owning one reference; read without the lock after.
    std::atomic<IHostRenderSource*> source_{nullptr};
};
