// The typed formatter behind what a row shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pageframework/value_text.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "decimal_separator.h"
#include "platform/ui/locale.h"

namespace k7140 {
namespace {

using test::ScopedDecimalSeparator;

// Typed stores value in the union member that matches vt, narrowing it to that width, so
// Typed(VT_I1, -5) holds the byte -5; types not listed, such as VT_I4 and VT_UI4, fall to lVal, so
// Typed(VT_UI4, -1) carries the bits 0xFFFFFFFF.
ScopedVariant Typed(VARTYPE vt, LONG value)
{
    ScopedVariant v;
    VARIANT& raw = *v.AsInput();
    raw.vt = vt;
    switch (vt) {
    case VT_I1: raw.cVal = static_cast<signed char>(value); break;
    case VT_UI1: raw.bVal = static_cast<BYTE>(value); break;
    case VT_I2: raw.iVal = static_cast<SHORT>(value); break;
    case VT_BOOL: raw.boolVal = static_cast<VARIANT_BOOL>(value); break;
    case VT_UI2: raw.uiVal = static_cast<USHORT>(value); break;
    default: raw.lVal = value; break;
    }
    return v;
}

// One row of the table; a null expected means FormatValueText returns no text at all, while ""
// means an empty text is shown.
struct FormatCase {
    const char* what;
    const char* format;
    ScopedVariant value;
    const char* expected;  // null: nothing is shown
};

TEST(ValueText, FormatByVarTypeAndFormat)
{
    // The three-byte vector is filled here but wrapped in a VARIANT only after the table loop, and
    // its expected "0A FF 01 " shows each byte as two hex digits and a space, ignoring the "%d"
    // format.
    ScopedSafeArray bytes(SafeArrayCreateVector(VT_UI1, 0, 3));
    static_cast<BYTE*>(bytes.Get()->pvData)[0] = 0x0A;
    static_cast<BYTE*>(bytes.Get()->pvData)[1] = 0xFF;
    static_cast<BYTE*>(bytes.Get()->pvData)[2] = 0x01;
    ScopedVariant date;
    date.SetDate(40000.5);
    // Signed sources widen with their sign, so -5 under %u is 2^32 - 5 = 4294967291; VT_BOOL true
    // counts as -1, and a real under %d is cut to an integer, 2.5 giving 2.
    FormatCase cases[] = {
        {"signed byte widened with its sign", "%u", Typed(VT_I1, -5), "4294967291"},
        {"signed byte as %d", "%d", Typed(VT_I1, -5), "-5"},
        {"unsigned byte widened without", "%d", Typed(VT_UI1, 0xFF), "255"},
        {"unsigned 16 bits", "%X", Typed(VT_UI2, 0xBEEF), "BEEF"},
        {"true is -1", "%d", ScopedVariant(true), "-1"},
        {"false is 0", "%u", ScopedVariant(false), "0"},
        {"32-bit unsigned as it is", "%u", Typed(VT_UI4, -1), "4294967295"},
        {"real through VT_I4", "%d", ScopedVariant(2.5, VT_R8), "2"},
        {"real", "%.4f", ScopedVariant(12.5, VT_R4), "12.5000"},
        {"real with width and flags", "%+08.2f", ScopedVariant(-1.5, VT_R8), "-0001.50"},
        {"integer as a real", "%g", Typed(VT_I2, -3), "-3"},
        {"text", "%s", ScopedVariant(u"Norvel \u00B0C"), "Norvel \xB0" "C"},
        {"text around the value", "T=%s%%", ScopedVariant(u"1"), "T=1%"},
        {"number as text", "%s", Typed(VT_UI4, 42), "42"},
        {"infinity in the runtime's spelling", "%g", ScopedVariant(std::numeric_limits<double>::infinity(), VT_R8), "1.#INF"},
        {"nothing", "%u", ScopedVariant(), ""},
        {"date: no text form", "%s", ScopedVariant(date.Get()), nullptr},
        {"empty format", "", Typed(VT_I4, 5), ""},
        {"no conversion", "abc", Typed(VT_I4, 5), nullptr},
        {"two conversions", "%d%d", Typed(VT_I4, 5), nullptr},
        {"a length modifier", "%ld", Typed(VT_I4, 5), nullptr},
        {"a width from the arguments", "%*d", Typed(VT_I4, 5), nullptr},
        {"a pointer", "%p", Typed(VT_I4, 5), nullptr},
        {"a text that is no number", "%d", ScopedVariant(u"abc"), nullptr},
    };
    // Each case is checked on its own and tagged with what, so one failing row names itself
    // without stopping the rest.
    for (FormatCase& c : cases) {
        const auto text = FormatValueText(c.format, c.value.Get());
        // A null expected is checked as an empty optional, keeping "no text" apart from an empty
        // string.
        if (c.expected == nullptr)
            EXPECT_FALSE(text.has_value()) << c.what;
        else
            EXPECT_EQ(std::optional<std::string>(c.expected), text) << c.what;
    }
    ScopedVariant array(bytes.Release());
    EXPECT_EQ(std::optional<std::string>("0A FF 01 "), FormatValueText("%d", array.Get()));
    // 300 characters go in and 255 come out: text is cut to 255 characters.
    ScopedVariant longText(std::u16string(300, u'x'));
    EXPECT_EQ(255u, FormatValueText("%s", longText.Get())->size());
}

// A VT_R4 text takes the system's decimal separator in place of its first point; a
// separator of more than one character leaves the point.
TEST(ValueText, DecimalSeparatorOfTheSystem)
{
    struct Case {
        const char* separator;
        const char* expected;
    };
    // A one-character separator replaces the point, so "," gives "12,5000"; "::" has two
    // characters and leaves "12.5000".
    const Case cases[] = {{".", "12.5000"}, {",", "12,5000"}, {"::", "12.5000"}};
    for (const Case& c : cases) {
        ScopedDecimalSeparator separator(c.separator);
        std::string text = "12.5000";
        LocaliseDecimalPoint(&text);
        EXPECT_EQ(c.expected, text) << c.separator;
    }
}

// The one conversion of a display format is found where it stands.
TEST(ValueText, FormatConversionOfADisplayFormat)
{
    // The conversion spans indexes 5 to 9, from the '%' to one past 'd', and the trailing "%%" is
    // a literal percent rather than a second conversion, whereas "%d%d" holds two and finds none.
    const auto mode = FindFormatConversion("Mode %03d%%");
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(5u, mode->start);
    EXPECT_EQ(9u, mode->end);
    EXPECT_EQ('d', mode->character);
    EXPECT_FALSE(FindFormatConversion("%d%d").has_value());
    EXPECT_FALSE(FindFormatConversion("plain").has_value());
}

}  // namespace
}  // namespace k7140
