#include "comm/request_info.h"

#include <string_view>

#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT PackRequestInfo(ULONG id, const VARIANT& value, const VARIANT& kind, VARIANT* info)
{
    if (info == nullptr)
        return E_POINTER;
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 3));
    if (array.Get() == nullptr)
        return E_OUTOFMEMORY;
    ScopedVariant idValue(id);
    const VARIANT* elements[] = {idValue.ptr(), &value, &kind};
    for (LONG i = 0; i < 3; ++i) {
        const HRESULT hr = SafeArrayPutElement(array.Get(), &i, const_cast<VARIANT*>(elements[i]));
        if (FAILED(hr))
            return hr;
    }
    VariantClear(info);
    info->vt = VT_ARRAY | VT_VARIANT;
    info->parray = array.Release();
    return S_OK;
}

HRESULT UnpackRequestInfo(const VARIANT& info, ULONG* id, VARIANT* value, VARIANT* kind)
{
    if (id == nullptr || value == nullptr || kind == nullptr)
        return E_POINTER;
    if (info.vt != (VT_ARRAY | VT_VARIANT) || info.parray == nullptr)
        return E_UNEXPECTED;
    ScopedVariant elements[3];
    for (LONG i = 0; i < 3; ++i) {
        const HRESULT hr = SafeArrayGetElement(info.parray, &i, elements[i].Receive());
        if (FAILED(hr))
            return hr;
        if (i == 0 && elements[0].type() != VT_UI4)
            return E_FAIL;
    }
    *id = elements[0].Get().ulVal;
    VariantClear(value);
    *value = elements[1].Release();
    VariantClear(kind);
    *kind = elements[2].Release();
    return S_OK;
}

bool IsDirectReadRequest(const VARIANT& info)
{
    return info.vt == VT_BSTR && info.bstrVal != nullptr &&
           std::u16string_view(info.bstrVal, SysStringLen(info.bstrVal)) == kDirectReadRequest;
}

}  // namespace k7140
