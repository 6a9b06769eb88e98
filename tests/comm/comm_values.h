// Small builders for the tests of this folder.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/variant_test_support.h"

namespace k7140::test {

using k7140::testing::Bytes;

inline std::u16string HexOf(const VARIANT& value)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr)
        return u"(not bytes)";
    SafeArrayAccess<BYTE> data(value.parray);
    std::u16string text;
    for (BYTE b : data.Data()) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

inline std::u16string TextOf(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace k7140::test
