/*
 * Holds one render job's references and forwards each frame to the host's render source. It
 * fetches that source lazily with double-checked locking, so concurrent render threads ask the
 * host once and afterwards read it without the lock.
 */
#include "plugin/RenderContext.h"

namespace {

// What the host's render source is told to do with the values: render the source as it is.
constexpr std::uintptr_t kRenderUnchanged = 3;

}  // namespace

CRenderContext::CRenderContext(HostCookie hostCookie, ICtsPlugInRenderer* renderer, IHostServiceProvider* host,
                               IUnknown* job)
    : hostCookie_(hostCookie), renderer_(renderer), host_(host), job_(job)
{
}

CRenderContext::~CRenderContext()
{
    // Releases the single reference that source_ took over when it was published.
    if (IHostRenderSource* fetched = source_.load(std::memory_order_acquire)) {
        fetched->Release();
    }
}

HRESULT CRenderContext::Render(std::uintptr_t value1, std::uintptr_t value2, std::uintptr_t value3,
                               std::uintptr_t value6)
{
    ComPtr<IHostRenderSource> renderSource;
    const HRESULT fetched = FetchSource(renderSource);
    if (FAILED(fetched)) {
        return fetched;
    }
    return renderSource->RenderSource(value1, value3, value2, value3, value6, kRenderUnchanged);
}

// A refusal is returned and tried again at the next frame.
HRESULT CRenderContext::FetchSource(ComPtr<IHostRenderSource>& fetched)
{
    // Fast path: once the source is published, each thread takes its own reference without
    // locking.
    if (IHostRenderSource* known = source_.load(std::memory_order_acquire)) {
        fetched = ComPtr<IHostRenderSource>(known);
        return S_OK;
    }
    CriticalSectionLock guard(lock_);
    // Checked again under the lock, since another thread may have published the source while this
    // one waited.
    if (IHostRenderSource* known = source_.load(std::memory_order_acquire)) {
        fetched = ComPtr<IHostRenderSource>(known);
        return S_OK;
    }
    if (!host_) {
        return E_UNEXPECTED;
    }
    ComPtr<IHostRenderSource> asked;
    const HRESULT status = host_->GetService(renderer_.Get(), hostCookie_, IID_IHostRenderSource, asked.ReceiveVoid());
    if (FAILED(status)) {
        return status;
    }
    if (!asked) {
        return E_NOINTERFACE;
    }
    fetched = asked;
    // Detach hands asked's reference to source_, which the destructor releases.
    source_.store(asked.Detach(), std::memory_order_release);
    return S_OK;
}
