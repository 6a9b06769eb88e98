#include "xml/notification_array.h"

#include "platform/automation/scoped_safearray.h"

namespace k7140 {

HRESULT MakeNotificationArray(const VARIANT& first, const VARIANT& second, VARIANT* out)
{
    if (out == nullptr)
        return E_POINTER;
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    if (!array)
        return E_OUTOFMEMORY;
    const VARIANT* elements[2] = {&first, &second};
    for (LONG i = 0; i < 2; ++i) {
        const HRESULT hr = SafeArrayPutElement(array.Get(), &i, const_cast<VARIANT*>(elements[i]));
        if (FAILED(hr))
            return hr;
    }
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = array.Release();
    return S_OK;
}

}  // namespace k7140
