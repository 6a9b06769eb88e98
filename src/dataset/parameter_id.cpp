#include "dataset/parameter_id.h"

#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT ParameterIdFromVariant(const VARIANT& id, ULONG* number)
{
    if (id.vt == VT_UI4) {
        *number = id.ulVal;
        return S_OK;
    }
    ScopedVariant copy(id);
    VARIANT* held = copy.AsInput();
    const HRESULT hr = VariantChangeType(held, held, 0, VT_UI4);
    if (FAILED(hr))
        return hr;
    if (held->vt != VT_UI4)
        return E_FAIL;
    *number = held->ulVal;
    return S_OK;
}

}  // namespace k7140
