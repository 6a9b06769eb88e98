#include "xml/variant_id.h"

#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT VariantToULong(const VARIANT& value, ULONG* id)
{
    if (id == nullptr)
        return E_POINTER;
    if (value.vt == VT_UI4) {
        *id = value.ulVal;
        return S_OK;
    }
    ScopedVariant converted;
    const HRESULT hr = VariantChangeType(converted.Receive(), &value, 0, VT_UI4);
    if (FAILED(hr))
        return hr;
    if (converted.type() != VT_UI4)
        return E_FAIL;
    *id = converted.Get().ulVal;
    return S_OK;
}

}  // namespace k7140
