#pragma once

#include "hostsdk/ComObject.h"
#include "hostsdk/ComPtr.h"
#include "hostsdk/ModuleResources.h"
#include "hostsdk/PlugInInterfaces.h"
#include "hostsdk/Status.h"

// The information interface of a filter class T: what the host lists the filter under, and the
// factory of its instances. T supplies the codes (kKind, kVersion, kTypeCode), the fixed name
// kName, the string table entries kDisplayNameText, kGroupPathText, kDescriptionText and
// kVendorText, and the instance operations BecomeInstance, Host, LoadParameter, InitParameter.
template <class Interface, class T>
class TCtsPlugInInfo_ATL : public Interface {
public:
    std::int32_t STDMETHODCALLTYPE GetKind() override { return T::kKind; }
    const wchar_t* STDMETHODCALLTYPE GetName() override { return T::kName; }
    const wchar_t* STDMETHODCALLTYPE GetDisplayName() override { return displayName.Get(); }
    const wchar_t* STDMETHODCALLTYPE GetGroupPath() override { return groupPath.Get(); }
    const wchar_t* STDMETHODCALLTYPE GetDescription() override { return description.Get(); }
    const wchar_t* STDMETHODCALLTYPE GetVendor() override { return vendor.Get(); }
    std::int32_t STDMETHODCALLTYPE GetVersion() override { return T::kVersion; }
    std::int32_t STDMETHODCALLTYPE GetTypeCode() override { return T::kTypeCode; }

    HRESULT STDMETHODCALLTYPE GetExtraData(std::uint64_t* extraData) override
    {
        if (extraData == nullptr) {
            return E_POINTER;
        }
        *extraData = 0;
        return S_OK;
    }

    // An instance is handed out even when its stored parameter could not be read: the status
    // then says so and the instance keeps the new-instance value.
    HRESULT STDMETHODCALLTYPE CreateInstance(IHostDataBlob* storedParameter, HostCookie cookie,
                                             ICtsPlugInRenderer** instance) override
    {
        if (instance == nullptr) {
            return E_POINTER;
        }
        *instance = nullptr;
        try {
            ComPtr<IHostServiceProvider> host = Self().Host();
            if (!host) {
                return E_UNEXPECTED;
            }
            CComObject<T>* created = nullptr;
            const HRESULT creation = CComObject<T>::CreateInstance(&created);
            if (FAILED(creation)) {
                return creation;
            }
            auto holder = ComPtr<ICtsPlugInInfo>::Adopt(created);
            created->BecomeInstance(host.Get(), cookie);
            const HRESULT loaded =
                storedParameter != nullptr ? created->LoadParameter(storedParameter) : created->InitParameter();
            const HRESULT query = created->QueryInterface(IID_ICtsPlugInRenderer, reinterpret_cast<void**>(instance));
            return FAILED(query) ? query : loaded;
        } catch (...) {
            return StatusOfCurrentException();
        }
    }

private:
    T& Self() { return static_cast<T&>(*this); }

    inline static ResourceText displayName{T::kDisplayNameText};
    inline static ResourceText groupPath{T::kGroupPathText};
    inline static ResourceText description{T::kDescriptionText};
    inline static ResourceText vendor{T::kVendorText};
};
