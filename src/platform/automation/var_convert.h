// The Var<target>From<source> conversions between text and the value types, with
// the same rules as VariantChangeTypeEx (fixed en-US locale). dwFlags accepts the
// VAR_* and LOCALE_NOUSEROVERRIDE flags and ignores those the fixed locale makes moot.
#pragma once

#include "platform/automation/variant.h"

inline constexpr ULONG VAR_TIMEVALUEONLY = 0x00000001;
inline constexpr ULONG VAR_DATEVALUEONLY = 0x00000002;
inline constexpr ULONG VAR_LOCALBOOL = 0x00000010;

HRESULT VarI2FromStr(LPCOLESTR text, LCID lcid, ULONG flags, SHORT* out);
HRESULT VarI4FromStr(LPCOLESTR text, LCID lcid, ULONG flags, LONG* out);
HRESULT VarUI1FromStr(LPCOLESTR text, LCID lcid, ULONG flags, BYTE* out);
HRESULT VarUI2FromStr(LPCOLESTR text, LCID lcid, ULONG flags, USHORT* out);
HRESULT VarUI4FromStr(LPCOLESTR text, LCID lcid, ULONG flags, ULONG* out);
HRESULT VarR4FromStr(LPCOLESTR text, LCID lcid, ULONG flags, FLOAT* out);
HRESULT VarR8FromStr(LPCOLESTR text, LCID lcid, ULONG flags, DOUBLE* out);
HRESULT VarBoolFromStr(LPCOLESTR text, LCID lcid, ULONG flags, VARIANT_BOOL* out);
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DATE* out);

HRESULT VarBstrFromI2(SHORT value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromI4(LONG value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI1(BYTE value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI2(USHORT value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromUI4(ULONG value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromR4(FLOAT value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromR8(DOUBLE value, LCID lcid, ULONG flags, BSTR* out);
// "True" or "False".
HRESULT VarBstrFromBool(VARIANT_BOOL value, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromDate(DATE value, LCID lcid, ULONG flags, BSTR* out);
