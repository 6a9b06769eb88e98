#include "dataset/value_conversion.h"

#include <cstring>
#include <string>

#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

bool IsNumericOrBool(VARTYPE vt)
{
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BOOL:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

int HexDigit(OLECHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

HRESULT HexTextToBytes(BSTR text, VARIANT* out)
{
    const UINT length = SysStringLen(text);
    if (length % 2 != 0)
        return E_INVALIDARG;
    ScopedSafeArray array(SafeArrayCreateVector(VT_UI1, 0, length / 2));
    if (!array)
        return E_FAIL;
    for (UINT i = 0; i < length / 2; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return E_INVALIDARG;
        BYTE byte = static_cast<BYTE>(high * 16 + low);
        LONG index = static_cast<LONG>(i);
        const HRESULT hr = SafeArrayPutElement(array.Get(), &index, &byte);
        if (FAILED(hr))
            return hr;
    }
    out->vt = kByteArray;
    out->parray = array.Release();
    return S_OK;
}

HRESULT BytesToHexText(SAFEARRAY* array, VARIANT* out)
{
    if (array == nullptr)
        return E_UNEXPECTED;
    if (SafeArrayGetDim(array) != 1)
        return E_INVALIDARG;
    const ULONG count = array->rgsabound[0].cElements;
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    if (count > 0 && array->pvData != nullptr) {
        void* data = nullptr;
        HRESULT hr = SafeArrayAccessData(array, &data);
        if (FAILED(hr))
            return hr;
        const BYTE* bytes = static_cast<const BYTE*>(data);
        text.reserve(count * 2);
        for (ULONG i = 0; i < count; ++i) {
            text.push_back(kDigits[bytes[i] >> 4]);
            text.push_back(kDigits[bytes[i] & 0x0F]);
        }
        hr = SafeArrayUnaccessData(array);
        if (FAILED(hr))
            return hr;
    }
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = result;
    return S_OK;
}

bool SameBytes(SAFEARRAY* a, SAFEARRAY* b)
{
    if (a == nullptr || b == nullptr || a->cDims == 0 || b->cDims == 0)
        return false;
    const ULONG count = a->rgsabound[0].cElements;
    if (count != b->rgsabound[0].cElements)
        return false;
    if (count == 0)
        return true;
    if (a->pvData == nullptr || b->pvData == nullptr)
        return false;
    return std::memcmp(a->pvData, b->pvData, count) == 0;
}

}  // namespace

HRESULT ConvertToVarType(VARIANT* value, VARTYPE wanted)
{
    if (value == nullptr)
        return E_INVALIDARG;
    if (value->vt == wanted)
        return S_OK;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    if (value->vt == VT_BSTR && SysStringLen(value->bstrVal) == 0 && IsNumericOrBool(wanted)) {
        VARIANT zero;
        VariantInit(&zero);
        zero.vt = VT_I4;
        zero.lVal = 0;
        hr = VariantChangeType(&result, &zero, 0, wanted);
    } else if (wanted == VT_BSTR && value->vt == kByteArray) {
        hr = BytesToHexText(value->parray, &result);
    } else if (wanted == kByteArray && value->vt == VT_BSTR) {
        hr = HexTextToBytes(value->bstrVal, &result);
    } else {
        hr = VariantChangeType(&result, value, 0, wanted);
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    VariantClear(value);
    *value = result;
    return S_OK;
}

bool IsSameValue(const VARIANT& a, const VARIANT& b)
{
    switch (a.vt) {
    case VT_EMPTY: return b.vt == VT_EMPTY;
    case VT_NULL: return b.vt == VT_NULL;
    case VT_DATE: {
        ScopedVariant left, right;
        if (FAILED(VariantChangeType(left.Receive(), &a, 0, VT_BSTR)) ||
            FAILED(VariantChangeType(right.Receive(), &b, 0, VT_BSTR)))
            return false;
        return VarBstrCmp(left.Get().bstrVal, right.Get().bstrVal, 0, 0) == VARCMP_EQ;
    }
    case kByteArray: return b.vt == kByteArray && SameBytes(a.parray, b.parray);
    default: break;
    }
    // Integer and boolean values of another integer type compare by their bits; any
    // other difference of type means another value.
    const bool bIsInteger = b.vt == VT_I1 || b.vt == VT_UI1 || b.vt == VT_I2 || b.vt == VT_UI2 || b.vt == VT_I4 ||
                            b.vt == VT_UI4 || b.vt == VT_INT || b.vt == VT_UINT || b.vt == VT_BOOL;
    switch (a.vt) {
    case VT_I1: return bIsInteger && static_cast<BYTE>(a.cVal) == static_cast<BYTE>(b.cVal);
    case VT_UI2: return bIsInteger && a.uiVal == b.uiVal;
    case VT_UI4: return bIsInteger && a.ulVal == b.ulVal;
    default: break;
    }
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_BOOL: case VT_I2: return a.iVal == b.iVal;
    case VT_UI1: return a.bVal == b.bVal;
    case VT_I4: case VT_ERROR: case VT_INT: case VT_UINT: return a.lVal == b.lVal;
    case VT_DISPATCH: case VT_UNKNOWN: return a.punkVal == b.punkVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_BSTR:
        return SysStringByteLen(a.bstrVal) == SysStringByteLen(b.bstrVal) &&
               (SysStringByteLen(a.bstrVal) == 0 ||
                std::memcmp(a.bstrVal, b.bstrVal, SysStringByteLen(a.bstrVal)) == 0);
    default: return false;
    }
}

}  // namespace k7140
