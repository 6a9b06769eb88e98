// VARIANT life cycle: initialise, clear, deep copy and by-reference dereference.
#include "platform/automation/variant.h"

#include <cstring>

#include "platform/automation/dispatch.h"
#include "platform/automation/safearray.h"
#include "platform/automation/vartype_size.h"
#include "platform/com/unknown.h"

namespace {

bool IsScalarType(VARTYPE base)
{
    return (base <= VT_DECIMAL && base != 15) || (base >= VT_I1 && base <= VT_UINT) || base == VT_RECORD;
}

// Types a VARIANT may legally carry.
bool IsValidVariantType(VARTYPE vt)
{
    if ((vt & (VT_VECTOR | VT_RESERVED)) != 0)
        return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    if (!IsScalarType(base))
        return false;
    if ((vt & VT_ARRAY) != 0)
        return base != VT_EMPTY && base != VT_NULL;
    if ((vt & VT_BYREF) != 0)
        return base != VT_EMPTY && base != VT_NULL;
    return base != VT_VARIANT;  // only a reference or an array can hold VARIANTs
}

// Copies the value part of source into dest (whose previous value is already released).
HRESULT CopyValue(VARIANT* dest, const VARIANT* source)
{
    const VARTYPE vt = source->vt;
    if ((vt & VT_BYREF) != 0) {
        *dest = *source;  // the reference itself, not what it points at
        return S_OK;
    }
    if ((vt & VT_ARRAY) != 0) {
        SAFEARRAY* copy = nullptr;
        if (source->parray != nullptr) {
            const HRESULT hr = SafeArrayCopy(source->parray, &copy);
            if (FAILED(hr))
                return hr;
        }
        dest->vt = vt;
        dest->parray = copy;
        return S_OK;
    }
    switch (vt) {
    case VT_BSTR: {
        BSTR copy = nullptr;
        if (source->bstrVal != nullptr) {
            copy = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal), SysStringByteLen(source->bstrVal));
            if (copy == nullptr)
                return E_OUTOFMEMORY;
        }
        dest->vt = VT_BSTR;
        dest->bstrVal = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        *dest = *source;
        if (source->punkVal != nullptr)
            source->punkVal->AddRef();
        return S_OK;
    case VT_RECORD:
        return DISP_E_BADVARTYPE;
    default:
        // A DECIMAL fills the whole VARIANT, its first word being the type.
        std::memcpy(static_cast<void*>(dest), source, sizeof(VARIANT));
        return S_OK;
    }
}

}  // namespace

void VariantInit(VARIANTARG* v)
{
    if (v == nullptr)
        return;
    std::memset(static_cast<void*>(v), 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v)
{
    if (v == nullptr)
        return E_INVALIDARG;
    if (!IsValidVariantType(v->vt))
        return DISP_E_BADVARTYPE;
    if ((v->vt & VT_BYREF) == 0) {
        if ((v->vt & VT_ARRAY) != 0) {
            const HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (v->punkVal != nullptr)
                v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source)
{
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    if (!IsValidVariantType(source->vt))
        return DISP_E_BADVARTYPE;
    // Build the copy first, so a failure leaves dest as it was apart from the clearing.
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = CopyValue(&copy, source);
    if (FAILED(hr))
        return hr;
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* source)
{
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    if ((source->vt & VT_BYREF) == 0)
        return VariantCopy(dest, source);
    if (!IsValidVariantType(source->vt) || source->byref == nullptr)
        return source->byref == nullptr ? E_INVALIDARG : DISP_E_BADVARTYPE;

    const VARTYPE target = source->vt & ~VT_BYREF;
    VARIANT value;
    VariantInit(&value);
    if ((target & VT_ARRAY) != 0) {
        value.vt = target;
        value.parray = *source->pparray;
    } else if (target == VT_VARIANT) {
        if ((source->pvarVal->vt & VT_BYREF) != 0)
            return E_INVALIDARG;  // a reference to a reference is not followed
        value = *source->pvarVal;
    } else if (target == VT_BSTR) {
        value.vt = VT_BSTR;
        value.bstrVal = *source->pbstrVal;
    } else if (target == VT_UNKNOWN || target == VT_DISPATCH) {
        value.vt = target;
        value.punkVal = *source->ppunkVal;
    } else if (target == VT_DECIMAL) {
        std::memcpy(static_cast<void*>(&value), source->pdecVal, sizeof(DECIMAL));
        value.vt = VT_DECIMAL;
    } else if (const std::size_t size = automation_detail::ValueSizeOf(target); size != 0) {
        // The plain value types; the types with resources are taken above.
        value.vt = target;
        std::memcpy(&value.llVal, source->byref, size);
    } else {
        return DISP_E_BADVARTYPE;
    }
    // value borrows the referenced data; VariantCopy makes the owned copy before it clears
    // dest, so dest may be source.
    return VariantCopy(dest, &value);
}
