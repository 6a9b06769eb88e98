// A VARIANT as one exact text, for comparing what two objects answer: the type, then the
// value's bits (numbers), its text (BSTR) or its elements (arrays, described the same way).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"

namespace k7140::testing {

inline std::string DescribeBits(const void* data, std::size_t size)
{
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", bytes[size - 1 - i]);
        text += pair;
    }
    return text;
}

inline std::size_t ScalarSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    default: return 0;
    }
}

inline std::string DescribeVariant(const VARIANT& value);

// One element of an array of element type vt.
inline std::string DescribeElement(VARTYPE vt, const void* element)
{
    if (vt == VT_BSTR) {
        const BSTR text = *static_cast<const BSTR*>(element);
        return text == nullptr ? "<null>" : WideToUtf8(std::u16string(text, SysStringLen(text)));
    }
    if (vt == VT_VARIANT)
        return DescribeVariant(*static_cast<const VARIANT*>(element));
    return DescribeBits(element, ScalarSize(vt));
}

inline std::string DescribeVariant(const VARIANT& value)
{
    char type[16];
    std::snprintf(type, sizeof type, "vt%04X:", value.vt);
    std::string text = type;
    if ((value.vt & VT_ARRAY) != 0) {
        SAFEARRAY* array = value.parray;
        if (array == nullptr)
            return text + "<null>";
        VARTYPE element = VT_EMPTY;
        SafeArrayGetVartype(array, &element);
        std::size_t count = 1;
        for (USHORT d = 0; d < array->cDims; ++d) {
            text += "[" + std::to_string(array->rgsabound[d].lLbound) + "+" +
                    std::to_string(array->rgsabound[d].cElements) + "]";
            count *= array->rgsabound[d].cElements;
        }
        const auto* data = static_cast<const unsigned char*>(array->pvData);
        for (std::size_t i = 0; i < count && data != nullptr; ++i)
            text += (i == 0 ? "{" : "|") + DescribeElement(element, data + i * array->cbElements);
        return text + (count != 0 && data != nullptr ? "}" : "");
    }
    if (value.vt == VT_BSTR)
        return text + DescribeElement(VT_BSTR, &value.bstrVal);
    return text + DescribeBits(&value.llVal, ScalarSize(value.vt));
}

}  // namespace k7140::testing
