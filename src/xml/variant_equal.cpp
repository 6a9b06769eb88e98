#include "xml/variant_equal.h"

#include <cstring>
#include <optional>

#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

// The value of an integer or boolean VARIANT, sign- or zero-extended by its type.
std::optional<ULONGLONG> IntegerBits(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1: return static_cast<ULONGLONG>(static_cast<LONGLONG>(v.cVal));
    case VT_UI1: return v.bVal;
    case VT_I2: case VT_BOOL: return static_cast<ULONGLONG>(static_cast<LONGLONG>(v.iVal));
    case VT_UI2: return v.uiVal;
    case VT_I4: case VT_INT: return static_cast<ULONGLONG>(static_cast<LONGLONG>(v.lVal));
    case VT_UI4: case VT_UINT: return v.ulVal;
    case VT_I8: return static_cast<ULONGLONG>(v.llVal);
    case VT_UI8: return v.ullVal;
    default: return std::nullopt;
    }
}

// A has an unsigned or one-byte type whose low bits are compared with B's value,
// whatever B's integer type is; B of any other type is not equal.
bool LowBitsEqual(const VARIANT& a, const VARIANT& b, ULONGLONG mask)
{
    const auto left = IntegerBits(a);
    const auto right = IntegerBits(b);
    return left && right && ((*left ^ *right) & mask) == 0;
}

bool DatesEqual(const VARIANT& a, const VARIANT& b)
{
    ScopedVariant left;
    ScopedVariant right;
    if (FAILED(VariantChangeType(left.Receive(), &a, 0, VT_BSTR)) || FAILED(VariantChangeType(right.Receive(), &b, 0, VT_BSTR)))
        return false;
    return VarBstrCmp(left.Get().bstrVal, right.Get().bstrVal, 0, 0) == VARCMP_EQ;
}

bool ByteArraysEqual(const VARIANT& a, const VARIANT& b)
{
    if (b.vt != (VT_ARRAY | VT_UI1) || a.parray == nullptr || b.parray == nullptr)
        return false;
    // Same shape, so both hold the same number of bytes.
    const UINT dims = SafeArrayGetDim(a.parray);
    if (dims != SafeArrayGetDim(b.parray))
        return false;
    std::size_t count = 1;
    for (UINT d = 0; d < dims; ++d) {
        if (a.parray->rgsabound[d].cElements != b.parray->rgsabound[d].cElements)
            return false;
        count *= a.parray->rgsabound[d].cElements;
    }
    if (count == 0)
        return true;
    if (a.parray->pvData == nullptr || b.parray->pvData == nullptr)
        return false;
    return std::memcmp(a.parray->pvData, b.parray->pvData, count) == 0;
}

bool SameTypeEqual(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_BOOL: case VT_I2: return a.iVal == b.iVal;
    case VT_UI1: return a.bVal == b.bVal;
    case VT_I4: case VT_ERROR: return a.lVal == b.lVal;
    case VT_DISPATCH: case VT_UNKNOWN: return a.punkVal == b.punkVal;
    case VT_R4: return a.fltVal == b.fltVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_BSTR: {
        const UINT bytes = SysStringByteLen(a.bstrVal);
        return bytes == SysStringByteLen(b.bstrVal) && (bytes == 0 || std::memcmp(a.bstrVal, b.bstrVal, bytes) == 0);
    }
    default:
        return false;  // VT_CY, VT_DECIMAL, other arrays, ... are never equal
    }
}

}  // namespace

bool IsVariantEqual(const VARIANT& first, const VARIANT& second)
{
    switch (first.vt) {
    case VT_EMPTY: return second.vt == VT_EMPTY;
    case VT_NULL: return second.vt == VT_NULL;
    case VT_DATE: return DatesEqual(first, second);
    case VT_I1: return LowBitsEqual(first, second, 0xFF);
    case VT_UI2: return LowBitsEqual(first, second, 0xFFFF);
    case VT_UI4: return LowBitsEqual(first, second, 0xFFFFFFFF);
    case VT_ARRAY | VT_UI1: return ByteArraysEqual(first, second);
    default: return SameTypeEqual(first, second);
    }
}

}  // namespace k7140
