// Device value decoding: the bytes of a device's answer as hexadecimal text become the
// parameter's typed value, big-endian, with PROFIBUS dates and ANSI texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "comm/device_value_decoding.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/variant_equal.h"

namespace k7140 {
namespace {

DATE Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    const SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
    return date;
}

ScopedVariant Of(auto value)
{
    ScopedVariant v;
    v.Set(value);
    return v;
}

ScopedVariant OfDate(DATE date)
{
    ScopedVariant v;
    v.SetDate(date);
    return v;
}

ScopedVariant OfBytes(std::vector<BYTE> bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!bytes.empty()) {
        SafeArrayAccess<BYTE> data(array);
        std::copy(bytes.begin(), bytes.end(), data.Data().begin());
    }
    return ScopedVariant(array);
}

struct Case {
    const char16_t* hex;
    VARTYPE type;
    HRESULT hr;
    ScopedVariant expected;  // VT_EMPTY for a failure
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    auto add = [&](const char16_t* hex, VARTYPE type, HRESULT hr, ScopedVariant expected = {}) {
        cases.push_back(Case{hex, type, hr, std::move(expected)});
    };
    // Numbers, big-endian; bytes beyond those a type needs are ignored.
    add(u"4128F5C3", VT_R4, S_OK, Of(10.56f));
    add(u"00000000", VT_R4, S_OK, Of(0.0f));
    add(u"7F800000", VT_R4, S_OK, Of(std::numeric_limits<float>::infinity()));
    add(u"FF800000", VT_R4, S_OK, Of(-std::numeric_limits<float>::infinity()));
    add(u"400921FB54442D18", VT_R8, S_OK, Of(3.141592653589793));
    add(u"FF", VT_I1, S_OK, Of(static_cast<signed char>(-1)));
    add(u"FF", VT_UI1, S_OK, Of(static_cast<BYTE>(255)));
    add(u"FFFFFFFF", VT_UI4, S_OK, Of(static_cast<ULONG>(4294967295u)));
    add(u"FFFFFFFF", VT_I4, S_OK, ScopedVariant(static_cast<LONG>(-1)));
    add(u"0100", VT_UI2, S_OK, Of(static_cast<USHORT>(256)));
    add(u"0001", VT_UI2, S_OK, Of(static_cast<USHORT>(1)));
    add(u"8000", VT_I2, S_OK, Of(static_cast<SHORT>(-32768)));
    add(u"0001", VT_BOOL, S_OK, Of(true));
    add(u"0000", VT_BOOL, S_OK, Of(false));
    add(u"01FF00", VT_UI2, S_OK, Of(static_cast<USHORT>(0x01FF)));
    add(u"ab", VT_UI1, S_OK, Of(static_cast<BYTE>(0xAB)));
    // Texts: ANSI characters, zero bytes left out, control characters blanked.
    add(u"41420A43", VT_BSTR, S_OK, ScopedVariant(u"AB C"));
    add(u"410042", VT_BSTR, S_OK, ScopedVariant(u"AB"));
    add(u"B04309", VT_BSTR, S_OK, ScopedVariant(u"\u00B0C "));
    add(u"0000", VT_BSTR, S_OK, ScopedVariant(u""));
    add(u"00FF10", VT_ARRAY | VT_UI1, S_OK, OfBytes({0x00, 0xFF, 0x10}));
    // PROFIBUS TimeOfDay without and with date, and Date.
    add(u"00000000", VT_DATE, S_OK, OfDate(Date(1984, 1, 1)));
    add(u"0036EE80", VT_DATE, S_OK, OfDate(Date(1984, 1, 1, 1)));
    add(u"0036EE800001", VT_DATE, S_OK, OfDate(Date(1984, 1, 2, 1)));
    add(u"05265C0C2F0719", VT_DATE, S_OK, OfDate(Date(2025, 7, 15, 12, 28, 1)));  // weekday bits in day ignored
    add(u"0000000101015A", VT_DATE, S_OK, OfDate(Date(1990, 1, 1, 1)));
    add(u"000000001F0218", VT_DATE, S_OK, OfDate(0));  // 31 February is no date
    add(u"EA600000010118", VT_DATE, S_OK, OfDate(0));  // 60 seconds is no time
    // Malformed input, for every type, before the caller's VARIANT is touched.
    add(u"ABC", VT_UI1, E_INVALIDARG);
    add(u"ABC", VT_CY, E_INVALIDARG);
    add(u"0G", VT_BSTR, E_INVALIDARG);
    add(u"0 ", VT_UI1, E_INVALIDARG);
    add(u"", VT_UI1, E_INVALIDARG);
    add(nullptr, VT_BSTR, E_INVALIDARG);
    add(u"0001", VT_I4, E_INVALIDARG);
    add(u"00", VT_BOOL, E_INVALIDARG);
    add(u"00000000000000", VT_R8, E_INVALIDARG);
    add(u"0000000000", VT_DATE, E_INVALIDARG);
    add(u"0000000000000000", VT_DATE, E_INVALIDARG);
    add(u"000000", VT_DATE, E_INVALIDARG);
    add(u"00000000", VT_CY, E_UNEXPECTED);
    add(u"00", VT_ARRAY | VT_I2, E_UNEXPECTED);
    return cases;
}

TEST(DeviceValueDecoding, EachTypeFromItsBytes)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string("hex ") + (c.hex ? std::string(c.hex, c.hex + std::char_traits<char16_t>::length(c.hex)) : "(null)") +
                     " type " + std::to_string(c.type));
        ScopedBstr hex(c.hex);
        // The caller's VARIANT holds a text before: replaced on success, left as it was on failure.
        ScopedVariant value(u"before");
        ASSERT_EQ(c.hr, DecodeDeviceValueBytes(hex.Get(), c.type, value.AsInput()));
        if (FAILED(c.hr)) {
            EXPECT_EQ(VT_BSTR, value.type());
            EXPECT_EQ(std::u16string(u"before"), std::u16string(value.Get().bstrVal));
            continue;
        }
        EXPECT_EQ(c.expected.type(), value.type());
        EXPECT_TRUE(IsVariantEqual(c.expected, value));
    }
}

TEST(DeviceValueDecoding, HexTextToValueLeavesControlCharactersAndDecodingKeepsThemOut)
{
    ScopedBstr hex(u"41091F7F");
    ScopedVariant raw, cleaned;
    ASSERT_EQ(S_OK, HexTextToValue(hex.Get(), VT_BSTR, raw.Receive()));
    EXPECT_EQ(std::u16string(u"A\t\x1F\x7F"), std::u16string(raw.Get().bstrVal));
    ASSERT_EQ(S_OK, DecodeDeviceValueBytes(hex.Get(), VT_BSTR, cleaned.Receive()));
    EXPECT_EQ(std::u16string(u"A  \x7F"), std::u16string(cleaned.Get().bstrVal));
    EXPECT_EQ(E_POINTER, HexTextToValue(hex.Get(), VT_BSTR, nullptr));
    EXPECT_EQ(E_POINTER, DecodeDeviceValueBytes(hex.Get(), VT_BSTR, nullptr));
}

}  // namespace
}  // namespace k7140
