// Puts a value unlike the catalogue's into every persisted record, and compares data sets
// by type and value: the round trips of the persistence and the documents.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "dataset/data_set.h"
#include "platform/automation/safearray.h"

namespace k7140::testing {

// A value of the record's type that differs from the one it holds.
inline void ChangeValue(ParameterRecord& record)
{
    VARIANT& v = record.value;
    const LONG seed = record.id;
    switch (record.vartype) {
    case VT_I1: v.cVal = static_cast<CHAR>(v.cVal + 1); break;
    case VT_UI1: v.bVal = static_cast<BYTE>(v.bVal + 1); break;
    case VT_I2: v.iVal = static_cast<SHORT>(v.iVal - 3); break;
    case VT_UI2: v.uiVal = static_cast<USHORT>(v.uiVal + 7); break;
    case VT_I4: case VT_INT: v.lVal = v.lVal ^ (0x10000 + seed); break;
    case VT_UI4: case VT_UINT: v.ulVal = v.ulVal ^ (0x80000000u + static_cast<ULONG>(seed)); break;
    case VT_BOOL: v.boolVal = v.boolVal == VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE; break;
    // Values that six decimals would lose: tiny coefficients and long fractions.
    case VT_R4: v.fltVal = (seed % 2 == 0) ? 1.234567e-9f * static_cast<float>(seed) : 1.0f / 3.0f + static_cast<float>(seed); break;
    case VT_R8: v.dblVal = (seed % 2 == 0) ? -7.1e-17 * seed : 2.0 / 3.0 + seed; break;
    case VT_BSTR: {
        const std::u16string text = u"v<" + std::u16string(1, static_cast<char16_t>(u'A' + seed % 26)) + u"> & \"°\"";
        SysFreeString(v.bstrVal);
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        v.vt = VT_BSTR;
        break;
    }
    case VT_ARRAY | VT_UI1: {
        ULONG count = (v.vt == (VT_ARRAY | VT_UI1) && v.parray != nullptr) ? v.parray->rgsabound[0].cElements : 0;
        if (count == 0)
            count = 3;
        VariantClear(&v);
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = SafeArrayCreateVector(VT_UI1, 0, count);
        for (ULONG i = 0; i < count; ++i)
            static_cast<BYTE*>(v.parray->pvData)[i] = static_cast<BYTE>(seed + 31 * i);
        break;
    }
    default: break;
    }
}

// Changes every record whose saved-with-data-set field is 1; answers how many.
inline int ChangeEveryPersistedValue(DataSet& dataSet)
{
    int changed = 0;
    for (LONG i = 0; i < dataSet.Count(); ++i) {
        ParameterRecord& record = dataSet.At(i);
        if (record.savedWithDataSet != 1)
            continue;
        ChangeValue(record);
        ++changed;
    }
    return changed;
}

inline bool SameTypeAndValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_BSTR:
        return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
               std::memcmp(a.bstrVal != nullptr ? a.bstrVal : u"", b.bstrVal != nullptr ? b.bstrVal : u"",
                           2 * SysStringLen(a.bstrVal)) == 0;
    case VT_ARRAY | VT_UI1: {
        const ULONG n = a.parray != nullptr ? a.parray->rgsabound[0].cElements : 0;
        const ULONG m = b.parray != nullptr ? b.parray->rgsabound[0].cElements : 0;
        return n == m && (n == 0 || std::memcmp(a.parray->pvData, b.parray->pvData, n) == 0);
    }
    case VT_I1: case VT_UI1: return a.bVal == b.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return a.uiVal == b.uiVal;
    case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_UI8: return a.llVal == b.llVal;
    default: return a.ulVal == b.ulVal;
    }
}

// Every persisted record of `actual` holds the type and value of `expected`.
inline void ExpectSamePersistedValues(const DataSet& expected, const DataSet& actual)
{
    ASSERT_EQ(expected.Count(), actual.Count());
    for (LONG i = 0; i < expected.Count(); ++i) {
        const ParameterRecord& e = expected.At(i);
        if (e.savedWithDataSet != 1)
            continue;
        EXPECT_TRUE(SameTypeAndValue(e.value, actual.At(i).value)) << "parameter " << e.id << " " << std::string(e.Name().begin(), e.Name().end());
    }
}

}  // namespace k7140::testing
