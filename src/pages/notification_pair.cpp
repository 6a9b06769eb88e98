#include "pages/notification_pair.h"

#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT GetNotificationPair(const VARIANT& data, VARIANT* first, VARIANT* second)
{
    if (data.vt != (VT_ARRAY | VT_VARIANT) || data.parray == nullptr)
        return E_UNEXPECTED;
    LONG index = 0;
    const HRESULT hr = SafeArrayGetElement(data.parray, &index, first);
    if (FAILED(hr))
        return hr;
    index = 1;
    return SafeArrayGetElement(data.parray, &index, second);
}

LONG NotifiedId(const VARIANT& first)
{
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &first, 0, VT_I4)) &&
        FAILED(VariantChangeType(number.Receive(), &first, 0, VT_UI4)))
        return -1;
    return number.Get().lVal;
}

}  // namespace k7140
