#include "platform/automation/scoped_variant.h"

#include "platform/automation/dispatch.h"

ScopedVariant::ScopedVariant(LONG value, VARTYPE vt) : ScopedVariant()
{
    var_.vt = vt;
    switch (vt) {
    case VT_I1: var_.cVal = static_cast<CHAR>(value); break;
    case VT_UI1: var_.bVal = static_cast<BYTE>(value); break;
    case VT_I2: var_.iVal = static_cast<SHORT>(value); break;
    case VT_UI2: var_.uiVal = static_cast<USHORT>(value); break;
    case VT_BOOL: var_.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I8: var_.llVal = value; break;
    case VT_UI8: var_.ullVal = static_cast<ULONGLONG>(static_cast<ULONG>(value)); break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: var_.lVal = value; break;
    default: var_.vt = VT_I4; var_.lVal = value; break;
    }
}

ScopedVariant::ScopedVariant(double value, VARTYPE vt) : ScopedVariant()
{
    if (vt == VT_R4) {
        var_.vt = VT_R4;
        var_.fltVal = static_cast<float>(value);
    } else {
        var_.vt = vt == VT_DATE ? VT_DATE : VT_R8;
        var_.dblVal = value;
    }
}

void ScopedVariant::Reset(const VARIANT& value)
{
    if (&value != &var_) {
        VariantClear(&var_);
        var_ = value;
    }
}

void ScopedVariant::Reset() { VariantClear(&var_); }

VARIANT ScopedVariant::Release()
{
    VARIANT value = var_;
    VariantInit(&var_);
    return value;
}

VARIANT* ScopedVariant::Receive()
{
    VariantClear(&var_);
    return &var_;
}

VARIANT ScopedVariant::Copy() const
{
    VARIANT copy;
    VariantInit(&copy);
    VariantCopy(&copy, &var_);
    return copy;
}

void ScopedVariant::Set(const OLECHAR* text)
{
    VariantClear(&var_);
    var_.vt = VT_BSTR;
    var_.bstrVal = SysAllocString(text);
}

void ScopedVariant::Set(std::u16string_view text)
{
    VariantClear(&var_);
    var_.vt = VT_BSTR;
    var_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void ScopedVariant::Set(signed char value) { VariantClear(&var_); var_.vt = VT_I1; var_.cVal = static_cast<CHAR>(value); }
void ScopedVariant::Set(BYTE value) { VariantClear(&var_); var_.vt = VT_UI1; var_.bVal = value; }
void ScopedVariant::Set(SHORT value) { VariantClear(&var_); var_.vt = VT_I2; var_.iVal = value; }
void ScopedVariant::Set(USHORT value) { VariantClear(&var_); var_.vt = VT_UI2; var_.uiVal = value; }
void ScopedVariant::Set(INT value) { VariantClear(&var_); var_.vt = VT_I4; var_.lVal = value; }
void ScopedVariant::Set(UINT value) { VariantClear(&var_); var_.vt = VT_UI4; var_.ulVal = value; }
void ScopedVariant::Set(LONGLONG value) { VariantClear(&var_); var_.vt = VT_I8; var_.llVal = value; }
void ScopedVariant::Set(ULONGLONG value) { VariantClear(&var_); var_.vt = VT_UI8; var_.ullVal = value; }
void ScopedVariant::Set(float value) { VariantClear(&var_); var_.vt = VT_R4; var_.fltVal = value; }
void ScopedVariant::Set(double value) { VariantClear(&var_); var_.vt = VT_R8; var_.dblVal = value; }
void ScopedVariant::Set(bool value)
{
    VariantClear(&var_);
    var_.vt = VT_BOOL;
    var_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
void ScopedVariant::SetDate(DATE date) { VariantClear(&var_); var_.vt = VT_DATE; var_.date = date; }

void ScopedVariant::Set(IUnknown* unknown)
{
    if (unknown != nullptr)
        unknown->AddRef();
    VariantClear(&var_);
    var_.vt = VT_UNKNOWN;
    var_.punkVal = unknown;
}

void ScopedVariant::Set(IDispatch* dispatch)
{
    if (dispatch != nullptr)
        dispatch->AddRef();
    VariantClear(&var_);
    var_.vt = VT_DISPATCH;
    var_.pdispVal = dispatch;
}

void ScopedVariant::Set(SAFEARRAY* array)
{
    VariantClear(&var_);
    VARTYPE vt = VT_EMPTY;
    if (array != nullptr && SUCCEEDED(SafeArrayGetVartype(array, &vt))) {
        var_.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
        var_.parray = array;
    } else if (array != nullptr) {
        SafeArrayDestroy(array);  // an array of unknown type cannot be described; do not leak it
    }
}

void ScopedVariant::Set(const VARIANT& value)
{
    if (&value == &var_)
        return;
    VariantClear(&var_);
    VariantCopy(&var_, &value);
}

namespace {

template <class T>
int Order(T left, T right)
{
    return left == right ? 0 : (left < right ? -1 : 1);
}

}  // namespace

int ScopedVariant::Compare(const VARIANT& other) const
{
    if (var_.vt != other.vt)
        return Order(var_.vt, other.vt);
    switch (var_.vt) {
    case VT_EMPTY: case VT_NULL:
        return 0;
    case VT_BSTR:
        return VarBstrCmp(var_.bstrVal, other.bstrVal, LOCALE_EN_US, 0) - VARCMP_EQ;
    case VT_I1: return Order(var_.cVal, other.cVal);
    case VT_UI1: return Order(var_.bVal, other.bVal);
    case VT_I2: case VT_BOOL: return Order(var_.iVal, other.iVal);
    case VT_UI2: return Order(var_.uiVal, other.uiVal);
    case VT_I4: case VT_INT: case VT_ERROR: return Order(var_.lVal, other.lVal);
    case VT_UI4: case VT_UINT: return Order(var_.ulVal, other.ulVal);
    case VT_I8: case VT_CY: return Order(var_.llVal, other.llVal);
    case VT_UI8: return Order(var_.ullVal, other.ullVal);
    case VT_R4: return Order(var_.fltVal, other.fltVal);
    case VT_R8: case VT_DATE: return Order(var_.dblVal, other.dblVal);
    default: return Order(var_.byref, other.byref);
    }
}
