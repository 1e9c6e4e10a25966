#pragma once

#include "dialog/VideoFilterDialog.h"
#include "hostsdk/ComObject.h"
#include "hostsdk/ComPtr.h"
#include "hostsdk/FilterParameter.h"
#include "hostsdk/PlugInInfo.h"
#include "hostsdk/PlugInRenderer.h"
#include "plugin/PlugInResources.h"

// The filter. One class serves as the information object the host registers (created at
// start-up) and as the filter instances it creates from that object; only instances answer the
// renderer and video-filter interfaces. The filter leaves the picture unchanged: its purpose is
// its settings dialog.
class CVideoFilter
    : public TCtsPlugInInfo_ATL<ICtsPlugInInfo, CVideoFilter>,
      public TCtsPlugInRenderer_ATL<ICtsPlugInRenderer, CVideoFilter, CVideoFilterDialog, CVideoFilterParameter>,
      public ICtsPlugInVideoFilter {
public:
    static constexpr std::int32_t kKind = 1;
    static constexpr std::int32_t kVersion = CVideoFilterParameter::kNewInstance;
    static constexpr std::int32_t kTypeCode = 44;
    static constexpr std::uint32_t kFormatCode = 0x07020301;
    static constexpr const wchar_t* kName = L"Lumetrak in ORVEN";
    static constexpr UINT kDisplayNameText = IDS_DISPLAY_NAME;
    static constexpr UINT kGroupPathText = IDS_GROUP_PATH;
    static constexpr UINT kDescriptionText = IDS_DESCRIPTION;
    static constexpr UINT kVendorText = IDS_VENDOR;

    virtual ~CVideoFilter();
    virtual HRESULT LoadParameter(IHostDataBlob* blob);
    virtual HRESULT InitParameter();

    static CComModule& Module();
    IUnknown* FindInterface(REFIID iid);

    // E_FAIL when left without a host.
    HRESULT SetHost(IHostServiceProvider* newHost);
    void BecomeInstance(IHostServiceProvider* instanceHost, HostCookie cookie);
    ComPtr<IHostServiceProvider> Host() const { return host_; }
    HostCookie Cookie() const { return hostCookie_; }

    // The renderer's parameter store: 8 bytes, the parameter in the first four, zeros after.
    HRESULT STDMETHODCALLTYPE SaveParameter(IHostDataBlob** blob) override;

    HRESULT STDMETHODCALLTYPE CreateRenderContext(IUnknown* job, std::uintptr_t unused,
                                                  CRenderContext** context) override;
    std::uint32_t STDMETHODCALLTYPE GetFormatCode() override { return kFormatCode; }
    HRESULT STDMETHODCALLTYPE Render(std::uintptr_t value1, std::uintptr_t value2, std::uintptr_t value3,
                                     std::uintptr_t value4, std::uintptr_t value5, std::uintptr_t value6,
                                     std::uintptr_t value7, CRenderContext* context) override;
    HRESULT STDMETHODCALLTYPE DestroyRenderContext(CRenderContext* context) override;

private:
    static constexpr std::int32_t kInformationObject = 0;
    static constexpr std::int32_t kFilterInstance = 1;

    bool IsInstance() const { return instanceFlag_ == kFilterInstance; }

    std::int32_t instanceFlag_ = kInformationObject;
    ComPtr<IHostServiceProvider> host_;
    HostCookie hostCookie_ = 0;
};
