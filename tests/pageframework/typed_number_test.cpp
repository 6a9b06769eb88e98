// The one reading of a typed number, by the row's VARTYPE, value kind and display format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "decimal_separator.h"
#include "pageframework/typed_number.h"
#include "pageframework/value_text.h"
#include "platform/automation/scoped_variant.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

using test::ScopedDecimalSeparator;

struct TypedCase {
    std::string text;
    VARTYPE type;
    const char* format;
    bool accepted;
    double value;  // as a double, when accepted
};

double NumberOf(const VARIANT& value)
{
    switch (value.vt) {
    case VT_R4: return value.fltVal;
    case VT_R8: return value.dblVal;
    case VT_UI1: return value.bVal;
    case VT_UI2: return value.uiVal;
    case VT_UI4: return value.ulVal;
    case VT_I1: return value.cVal;
    case VT_I2: return value.iVal;
    case VT_I4: return value.lVal;
    case VT_BOOL: return value.boolVal;
    default: return std::nan("");
    }
}

TEST(TypedNumber, TextsByRowType)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const TypedCase cases[] = {
        // floats: rounded to what the format shows
        {"12.3456789", VT_R4, "%.4f", true, 12.3457f},
        {"12.3456789", VT_R4, "%g", true, 12.3457f},
        {"1,000", VT_R4, "%g", true, 1000.0},
        {"1,234,567", VT_R4, "%.4f", true, 1234567.0},
        {"1.#inf", VT_R4, "%g", true, infinity},
        {"-1.#INF", VT_R8, "%g", true, -infinity},
        {"1e39", VT_R4, "%g", false, 0},
        {"1e39", VT_R8, "%g", true, 1e39},
        {"12abc", VT_R4, "%g", false, 0},
        {"1,5", VT_R4, "%.4f", false, 0},
        {"", VT_R4, "%g", false, 0},
        // a number whose shown text would not fit the display is kept as read, not read back cut
        {"1e300", VT_R8, "%.4f", true, 1e300},
        {"-1e300", VT_R8, "%.4f", true, -1e300},
        {"1e200", VT_R8, "%.2f", true, 1e200},
        // integers: whole numbers inside the type's range
        {"255", VT_UI1, "%u", true, 255},
        {"300", VT_UI1, "%u", false, 0},
        {"-1", VT_UI1, "%u", false, 0},
        {"2.5", VT_UI1, "%u", false, 0},
        {"3.5", VT_UI2, "%u", false, 0},
        {"2.0", VT_UI2, "%u", true, 2},
        {"2e3", VT_UI2, "%u", true, 2000},
        {"1,2", VT_UI2, "%u", false, 0},
        {"65,535", VT_UI2, "%u", true, 65535},
        {"65536", VT_UI2, "%u", false, 0},
        {"4294967295", VT_UI4, "%u", true, 4294967295.0},
        {"4294967296", VT_UI4, "%u", false, 0},
        {"-2147483648", VT_I4, "%d", true, -2147483648.0},
        {" -7 ", VT_I4, "%d", true, -7},
        {"2147483648", VT_I4, "%d", false, 0},
        {"-129", VT_I1, "%d", false, 0},
        {"0x10", VT_I4, "%d", false, 0},
        {"1.#INF", VT_I4, "%d", false, 0},
        {"", VT_UI2, "%u", false, 0},
        {"7 8", VT_UI4, "%u", false, 0},
        // integers: whole by the exact value the digits and the exponent spell
        {"1.5e1", VT_UI1, "%u", true, 15},
        {"100e-2", VT_UI2, "%u", true, 1},
        {"-0", VT_UI1, "%u", true, 0},
        {"0e+2147483648", VT_UI1, "%u", true, 0},
        {"42949672950e-1", VT_UI4, "%u", true, 4294967295.0},
        {"2.00000000000000001", VT_UI2, "%u", false, 0},
        {"255.00000000000001", VT_UI1, "%u", false, 0},
        {"4294967294.9999999", VT_UI4, "%u", false, 0},
        {"1e-400", VT_UI1, "%u", false, 0},
        {"1e400", VT_UI4, "%u", false, 0},
        {"1e+2147483648", VT_UI4, "%u", false, 0},
        {"1e-2147483649", VT_I4, "%d", false, 0},
        {"5000000000", VT_UI4, "%u", false, 0},
        {std::string(200, '0') + "42", VT_UI1, "%u", true, 42},
        {"42." + std::string(200, '0'), VT_UI1, "%u", true, 42},
        {"1" + std::string(200, '0') + "e-200", VT_UI1, "%u", true, 1},
        {"1" + std::string(200, '0'), VT_UI4, "%u", false, 0},
        // floats: what lies beyond their precision still rounds as before
        {"1e-400", VT_R4, "%g", true, 0},
        // a text of 255 characters is read, a longer one refused, not cut
        {std::string(253, '0') + "42", VT_UI1, "%u", true, 42},
        {std::string(254, '0') + "42", VT_UI1, "%u", false, 0},
        {"12.5" + std::string(251, '0'), VT_R4, "%g", true, 12.5},
        {"12.5" + std::string(252, '0'), VT_R4, "%g", false, 0},
        {"12.5" + std::string(260, '0') + "x", VT_R4, "%g", false, 0},
        {"20" + std::string(300, ' ') + "x", VT_UI1, "%u", false, 0},
        {"20" + std::string(253, ' '), VT_UI1, "%u", true, 20},
        // booleans: the conversion's texts, never an empty one
        {"-1", VT_BOOL, "%d", true, VARIANT_TRUE},
        {"0", VT_BOOL, "%d", true, VARIANT_FALSE},
        {" ", VT_BOOL, "%d", false, 0},
        // blanks of another kind (a no-break space in the ANSI code page) are no number either
        {"\xA0", VT_BOOL, "%d", false, 0},
        {" \t\xA0 ", VT_UI1, "%u", false, 0},
        {"\xA0", VT_R4, "%g", false, 0},
    };
    for (const TypedCase& c : cases) {
        ScopedVariant value;
        const HRESULT hr = ReadTypedNumber(c.text, c.type, c.format, value.Receive());
        EXPECT_EQ(c.accepted, hr == S_OK) << '"' << c.text << "\" vt " << c.type;
        if (hr != S_OK) {
            EXPECT_EQ(VT_EMPTY, value.type()) << c.text;
            continue;
        }
        EXPECT_EQ(c.type, value.type()) << c.text;
        if (c.type == VT_R4) {
            EXPECT_EQ(static_cast<float>(c.value), value.Get().fltVal) << c.text;
        } else {
            EXPECT_EQ(c.value, NumberOf(value.Get())) << c.text;
        }
    }
}

// A refusal answers as the row's entry always did: E_FAIL for a float, the conversion's
// codes for the others.
TEST(TypedNumber, RefusalCodes)
{
    const struct {
        std::string text;
        VARTYPE type;
        HRESULT answer;
    } cases[] = {
        {"12abc", VT_R4, E_FAIL},        {"1e39", VT_R4, E_FAIL},           {"", VT_UI2, DISP_E_TYPEMISMATCH},
        {"2.5", VT_UI1, DISP_E_TYPEMISMATCH}, {"300", VT_UI1, DISP_E_OVERFLOW}, {"1.#INF", VT_I4, DISP_E_OVERFLOW},
        {"1,2", VT_UI4, DISP_E_TYPEMISMATCH}, {"x", VT_R8, DISP_E_TYPEMISMATCH}, {"", VT_BOOL, DISP_E_TYPEMISMATCH},
        {"1e-400", VT_UI1, DISP_E_TYPEMISMATCH}, {"1e400", VT_UI4, DISP_E_OVERFLOW}, {"-1e400", VT_I1, DISP_E_OVERFLOW},
        {std::string(256, '1'), VT_R4, E_FAIL}, {std::string(256, '1'), VT_R8, DISP_E_TYPEMISMATCH},
        {std::string(256, '1'), VT_UI4, DISP_E_TYPEMISMATCH}, {std::string(255, ' ') + "1", VT_BOOL, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        ScopedVariant value;
        EXPECT_EQ(c.answer, ReadTypedNumber(c.text, c.type, "%g", value.Receive())) << c.text << " vt " << c.type;
    }
}

// The system's separator is read first; a "," that is the separator is no thousands separator.
TEST(TypedNumber, CommaAsDecimalSeparator)
{
    ScopedDecimalSeparator separator(",");
    const TypedCase cases[] = {
        {"1,5", VT_R4, "%.4f", true, 1.5},
        {"1,000", VT_R4, "%g", true, 1.0},
        {"1,000,000", VT_R4, "%g", false, 0},
        {"2,0", VT_UI1, "%u", true, 2},
        {"2,5", VT_UI1, "%u", false, 0},
        {"1.5", VT_R4, "%g", true, 1.5},
    };
    for (const TypedCase& c : cases) {
        ScopedVariant value;
        const HRESULT hr = ReadTypedNumber(c.text, c.type, c.format, value.Receive());
        EXPECT_EQ(c.accepted, hr == S_OK) << c.text;
        if (hr == S_OK) {
            EXPECT_EQ(c.value, NumberOf(value.Get())) << c.text;
        }
    }
}

// A number is all of the text, blanks around it aside; nothing may follow it.
TEST(TypedNumber, ScanFloatReadsTheWholeText)
{
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"1.5", 1.5f},          {"  -2.25e1 ", -22.5f},  {".5", 0.5f},           {"5.", 5.0f},
        {"1E+3", 1000.0f},      {"3.4e38", 3.4e38f},     {"  -2.25e1x", std::nullopt}, {"1,5", std::nullopt},
        {"0x10", std::nullopt}, {"1e", std::nullopt},    {"1 0", std::nullopt},  {"", std::nullopt},
        {"nan", std::nullopt},  {"inf", std::nullopt},   {"-", std::nullopt},    {".", std::nullopt},
        {"e3", std::nullopt},   {"1e39", std::nullopt},  {"-1e39", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ScanFloat(c.text)) << c.text;
}

// A float is read from the text in one rounding: through a double first, this text (just
// above the midpoint between 1 and the next float) would round to the midpoint and then to 1.
TEST(TypedNumber, ScanFloatRoundsOnce)
{
    const float next = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(next, ScanFloat("1.0000000596046447753906250001"));
    EXPECT_EQ(1.0f, ScanFloat("1.0000000596046447753906249999"));
}

// What an enumeration or bit line takes of a typed text: a whole number of the type; whether a
// text is a number at all decides whether entry texts are looked at.
TEST(TypedNumber, ChoicesAreWholeNumbers)
{
    const struct {
        const char* text;
        VARTYPE type;
        HRESULT answer;
        LONG value;
    } cases[] = {
        {"2", VT_UI1, S_OK, 2},         {" 3e0 ", VT_UI1, S_OK, 3},      {"", VT_UI1, DISP_E_TYPEMISMATCH, 0},
        {"1.5", VT_UI1, DISP_E_TYPEMISMATCH, 0}, {"2.4", VT_UI1, DISP_E_TYPEMISMATCH, 0}, {"0.4", VT_UI2, DISP_E_TYPEMISMATCH, 0},
        {"256", VT_UI1, DISP_E_OVERFLOW, 0}, {"Auto", VT_UI1, DISP_E_TYPEMISMATCH, 0}, {"7", VT_R8, S_OK, 7},
    };
    for (const auto& c : cases) {
        ScopedVariant value;
        EXPECT_EQ(c.answer, ReadTypedWholeNumber(c.text, c.type, value.Receive())) << c.text;
        if (c.answer != S_OK)
            continue;
        EXPECT_EQ(c.type, value.type()) << c.text;
        EXPECT_EQ(c.value, NumberOf(value.Get())) << c.text;
    }
    for (const char* number : {"1.5", "1e-400", "1e+2147483648", "E3", "-1.#INF", "1,000", " 2 "})
        EXPECT_TRUE(SpellsTypedNumber(number)) << number;
    for (const char* text : {"", " ", "Auto", "1,5", "1.5.3", "0x10", "2 Wire"})
        EXPECT_FALSE(SpellsTypedNumber(text)) << text;
    EXPECT_FALSE(SpellsTypedNumber(std::string(256, '1')));
}

// An enumeration or bit row with a display format: the format's literal text, then the one
// number between, read whole; E_FAIL when there is none, the range's code beyond it.
TEST(TypedNumber, FormattedChoicesReadTheWholeText)
{
    const struct {
        const char* format;
        const char* text;
        VARTYPE type;
        HRESULT answer;
        LONG value;
    } cases[] = {
        {"%u", "42", VT_UI1, S_OK, 42},
        {"%d", " -7 ", VT_I2, S_OK, -7},
        {"%u", "2.0", VT_UI1, S_OK, 2},
        {"%i", "010", VT_UI1, S_OK, 10},
        {"%x", "ff", VT_UI1, S_OK, 255},
        {"%X", "0x1F", VT_UI1, S_OK, 31},
        {"Mode %d", "Mode 3", VT_UI1, S_OK, 3},
        {"Mode %d", "Mode  3 ", VT_UI1, S_OK, 3},
        {"%d ms", "5 ms", VT_UI2, S_OK, 5},
        {"%d%%", "5%", VT_UI2, S_OK, 5},
        {"%u", "1.5", VT_UI1, E_FAIL, 0},
        {"%u", "2abc", VT_UI1, E_FAIL, 0},
        {"%u", "", VT_UI1, E_FAIL, 0},
        {"%u", "300", VT_UI1, DISP_E_OVERFLOW, 0},
        {"%u", "4294967298", VT_UI4, DISP_E_OVERFLOW, 0},
        {"%x", "1g", VT_UI1, E_FAIL, 0},
        {"%x", "100000000", VT_UI4, E_FAIL, 0},
        {"Mode %d", "Mod 3", VT_UI1, E_FAIL, 0},
        {"%d ms", "5 m", VT_UI2, E_FAIL, 0},
        {"%s", "5", VT_UI1, E_FAIL, 0},
        {"%g", "5", VT_UI1, E_FAIL, 0},
        {"", "5", VT_UI1, E_FAIL, 0},
    };
    for (const auto& c : cases) {
        ScopedVariant value;
        EXPECT_EQ(c.answer, ReadFormattedChoice(c.format, c.text, c.type, value.Receive())) << c.format << " " << c.text;
        if (c.answer == S_OK) {
            EXPECT_EQ(c.type, value.type()) << c.format << " " << c.text;
            EXPECT_EQ(c.value, NumberOf(value.Get())) << c.format << " " << c.text;
        }
    }
    // "%x", "%u" and "%d" show the row's 32 bits: every value reads back from the text the
    // row shows for it, an unsigned row's high values as themselves, a signed row's (widened
    // with its sign) as its negative numbers.
    const struct {
        const char* format;
        VARTYPE type;
        double value;
    } shown[] = {{"%x", VT_UI4, 4294967295.0}, {"%x", VT_UI4, 2147483648.0}, {"%x", VT_I2, -1},
                 {"%x", VT_UI2, 65535},        {"%X", VT_I1, -128},          {"%#x", VT_I4, -2147483647.0 - 1},
                 {"%u", VT_I4, -1},            {"%u", VT_I2, -32768},        {"%u", VT_I1, -5},
                 {"%d", VT_UI4, 4294967295.0}, {"%i", VT_UI4, 2147483648.0}, {"%d", VT_UI2, 65535},
                 {"<%u>", VT_I4, -7}};
    for (const auto& c : shown) {
        ScopedVariant number(c.value, VT_R8);
        ScopedVariant typedValue;
        ASSERT_EQ(S_OK, ConvertVariantType(typedValue.Receive(), number.ptr(), c.type));
        const auto text = FormatValueText(c.format, typedValue.Get());
        ASSERT_TRUE(text) << c.format << " " << c.value;
        ScopedVariant read;
        ASSERT_EQ(S_OK, ReadFormattedChoice(c.format, *text, c.type, read.Receive())) << c.format << " " << *text;
        EXPECT_EQ(c.type, read.type()) << c.format << " " << *text;
        EXPECT_EQ(c.value, NumberOf(read.Get())) << c.format << " " << *text;
    }
    // Bits no value of the row shows stay refused.
    const struct {
        const char* format;
        const char* text;
        VARTYPE type;
    } beyond[] = {{"%u", "65535", VT_I2}, {"%d", "-1", VT_UI1}, {"%u", "4294967296", VT_I4},
                  {"%d", "-2147483649", VT_UI4}, {"%x", "ffff", VT_I2}, {"%d", "4294967296", VT_UI4}};
    for (const auto& c : beyond) {
        ScopedVariant read;
        EXPECT_EQ(DISP_E_OVERFLOW, ReadFormattedChoice(c.format, c.text, c.type, read.Receive())) << c.format << " " << c.text;
    }
    ScopedVariant value;
    EXPECT_EQ(E_FAIL, ReadFormattedChoice("%u", std::string(253, '0') + "420", VT_UI2, value.Receive()));
    EXPECT_EQ(S_OK, ReadFormattedChoice("%u", std::string(252, '0') + "420", VT_UI2, value.Receive()));
}

}  // namespace
}  // namespace k7140
