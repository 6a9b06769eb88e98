#include "platform/automation/var_convert.h"

#include <cstring>

#include "platform/automation/scoped_bstr.h"

namespace {

// Runs one conversion through VariantChangeTypeEx: the value is placed in a
// VARIANT of type from and the result's data copied to out.
template <class Out>
HRESULT ConvertRaw(VARTYPE from, const void* value, std::size_t size, VARTYPE to, LCID lcid, USHORT flags, Out* out)
{
    if (out == nullptr)
        return E_INVALIDARG;
    VARIANT source;
    VariantInit(&source);
    source.vt = from;
    std::memcpy(&source.llVal, value, size);
    VARIANT result;
    VariantInit(&result);
    // source borrows a text; VariantChangeTypeEx copies what it keeps.
    const HRESULT hr = VariantChangeTypeEx(&result, &source, lcid, flags, to);
    if (FAILED(hr))
        return hr;
    std::memcpy(static_cast<void*>(out), &result.llVal, sizeof(Out));  // a text moves to the caller
    return S_OK;
}

template <class Out>
HRESULT FromText(LPCOLESTR text, LCID lcid, VARTYPE to, Out* out)
{
    if (text == nullptr)
        return E_INVALIDARG;
    // The text is read as a C string; it need not be a BSTR.
    const ScopedBstr copy(text);
    const BSTR bstr = copy.Get();
    if (bstr == nullptr)
        return E_OUTOFMEMORY;
    return ConvertRaw(VT_BSTR, &bstr, sizeof bstr, to, lcid, 0, out);
}

template <class In>
HRESULT ToText(VARTYPE from, In value, LCID lcid, USHORT flags, BSTR* out)
{
    return ConvertRaw(from, &value, sizeof value, VT_BSTR, lcid, flags, out);
}

}  // namespace

HRESULT VarI2FromStr(LPCOLESTR text, LCID lcid, ULONG, SHORT* out) { return FromText(text, lcid, VT_I2, out); }
HRESULT VarI4FromStr(LPCOLESTR text, LCID lcid, ULONG, LONG* out) { return FromText(text, lcid, VT_I4, out); }
HRESULT VarUI1FromStr(LPCOLESTR text, LCID lcid, ULONG, BYTE* out) { return FromText(text, lcid, VT_UI1, out); }
HRESULT VarUI2FromStr(LPCOLESTR text, LCID lcid, ULONG, USHORT* out) { return FromText(text, lcid, VT_UI2, out); }
HRESULT VarUI4FromStr(LPCOLESTR text, LCID lcid, ULONG, ULONG* out) { return FromText(text, lcid, VT_UI4, out); }
HRESULT VarR4FromStr(LPCOLESTR text, LCID lcid, ULONG, FLOAT* out) { return FromText(text, lcid, VT_R4, out); }
HRESULT VarR8FromStr(LPCOLESTR text, LCID lcid, ULONG, DOUBLE* out) { return FromText(text, lcid, VT_R8, out); }
HRESULT VarBoolFromStr(LPCOLESTR text, LCID lcid, ULONG, VARIANT_BOOL* out) { return FromText(text, lcid, VT_BOOL, out); }
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG, DATE* out) { return FromText(text, lcid, VT_DATE, out); }

HRESULT VarBstrFromI2(SHORT value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_I2, value, lcid, 0, out); }
HRESULT VarBstrFromI4(LONG value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_I4, value, lcid, 0, out); }
HRESULT VarBstrFromUI1(BYTE value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_UI1, value, lcid, 0, out); }
HRESULT VarBstrFromUI2(USHORT value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_UI2, value, lcid, 0, out); }
HRESULT VarBstrFromUI4(ULONG value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_UI4, value, lcid, 0, out); }
HRESULT VarBstrFromR4(FLOAT value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_R4, value, lcid, 0, out); }
HRESULT VarBstrFromR8(DOUBLE value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_R8, value, lcid, 0, out); }
HRESULT VarBstrFromBool(VARIANT_BOOL value, LCID lcid, ULONG, BSTR* out)
{
    return ToText(VT_BOOL, value, lcid, VARIANT_ALPHABOOL, out);
}
HRESULT VarBstrFromDate(DATE value, LCID lcid, ULONG, BSTR* out) { return ToText(VT_DATE, value, lcid, 0, out); }
