#include "dtm/worker_variants.h"

#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT VariantToBstr(const VARIANT* value, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (value == nullptr)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR) {
        if (value->bstrVal == nullptr)
            return S_OK;
        *out = SysAllocStringLen(value->bstrVal, SysStringLen(value->bstrVal));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    ScopedVariant converted;
    const HRESULT hr = VariantChangeType(converted.Receive(), value, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    if (converted.type() != VT_BSTR)
        return E_FAIL;
    VARIANT released = converted.Release();
    *out = released.bstrVal;
    return S_OK;
}

HRESULT VariantToBool(const VARIANT& value, bool* out)
{
    if (out == nullptr)
        return E_POINTER;
    if (value.vt == VT_BOOL) {
        *out = value.boolVal != 0;
        return S_OK;
    }
    ScopedVariant converted;
    const HRESULT hr = VariantChangeType(converted.Receive(), &value, 0, VT_BOOL);
    if (FAILED(hr))
        return hr;
    if (converted.type() != VT_BOOL)
        return E_FAIL;
    *out = converted.Get().boolVal != 0;
    return S_OK;
}

}  // namespace k7140
