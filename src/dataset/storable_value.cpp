#include "dataset/storable_value.h"

#include "platform/automation/safearray.h"

namespace k7140 {

HRESULT CheckStorableValue(const VARIANT& value)
{
    constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;
    SAFEARRAY* bytes = nullptr;
    if (value.vt == kByteArray)
        bytes = value.parray;
    else if (value.vt == (kByteArray | VT_BYREF))
        bytes = value.pparray == nullptr ? nullptr : *value.pparray;
    else
        return S_OK;
    return bytes != nullptr && SafeArrayGetDim(bytes) == 1 ? S_OK : E_INVALIDARG;
}

}  // namespace k7140
