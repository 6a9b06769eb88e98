// Hexadecimal text, BSTR formatting, the page reporter, the operation phase and the display
// text of a value.
#include <gtest/gtest.h>

#include <cstring>

#include "variant_test_support.h"
#include "xml/format_bstr.h"
#include "xml/hex_text.h"
#include "xml/operation_phase.h"
#include "xml/variant_display_text.h"

namespace k7140 {
namespace {

using testing::Bytes;
using testing::TextOf;

TEST(HexText, BytesToText)
{
    ScopedBstr text;
    ScopedVariant bytes = Bytes({0x00, 0xAB, 0x7F});
    ASSERT_EQ(S_OK, ByteArrayToHexString(bytes.ptr(), text.Receive()));
    EXPECT_EQ(u"00AB7F", TextOf(text.Get()));

    ScopedVariant empty = Bytes({});
    ASSERT_EQ(S_OK, ByteArrayToHexString(empty.ptr(), text.Receive()));
    ASSERT_NE(nullptr, text.Get());
    EXPECT_EQ(u"", TextOf(text.Get()));
}

TEST(HexText, RefusalsInTheirOrder)
{
    ScopedBstr text;
    EXPECT_EQ(E_POINTER, ByteArrayToHexString(nullptr, text.Receive()));
    ScopedVariant number(5);
    EXPECT_EQ(E_INVALIDARG, ByteArrayToHexString(number.ptr(), text.Receive()));
    EXPECT_EQ(nullptr, text.Get());
    // With the flag another type is an empty text.
    ASSERT_EQ(S_OK, ByteArrayToHexString(number.ptr(), text.Receive(), true));
    EXPECT_EQ(u"", TextOf(text.Get()));

    SAFEARRAYBOUND bounds[2] = {{1, 0}, {1, 0}};
    ScopedVariant square(SafeArrayCreate(VT_UI1, 2, bounds));
    EXPECT_EQ(E_INVALIDARG, ByteArrayToHexString(square.ptr(), text.Receive()));
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ARRAY | VT_UI1;
    EXPECT_EQ(E_UNEXPECTED, ByteArrayToHexString(&missing, text.Receive()));
}

TEST(FormatBstr, GrowsUntilTheTextFits)
{
    ScopedBstr text;
    ASSERT_EQ(S_OK, FormatBstr(text.Receive(), u"%s=%d %S", u"id", 42, "°"));
    EXPECT_EQ(u"id=42 \u00C2\u00B0", TextOf(text.Get()));  // narrow text is Windows-1252

    // 600 characters more than the format needs the second try (L + 1024).
    const std::u16string long600(600, u'x');
    ASSERT_EQ(S_OK, FormatBstr(text.Receive(), u"ab%s", long600.c_str()));
    EXPECT_EQ(602u, text.Length());

    // Exactly at the limit does not fit (the terminator needs room); below it does.
    const std::u16string huge(kFormatBstrMaxChars, u'y');
    BSTR untouched = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(E_FAIL, FormatBstr(&untouched, u"%s", huge.c_str()));
    EXPECT_EQ(reinterpret_cast<BSTR>(0x1), untouched);
    ASSERT_EQ(S_OK, FormatBstr(text.Receive(), u"%s", huge.substr(1).c_str()));
    EXPECT_EQ(kFormatBstrMaxChars - 1, text.Length());
    EXPECT_EQ(E_POINTER, FormatBstr(nullptr, u"x"));
}

TEST(ReportPageMessage, CutsConvertsAndPassesTheSinkResult)
{
    std::u16string seen;
    const TraceSink sink = [&](BSTR text) {
        seen = TextOf(text);
        return E_NOTIMPL;
    };
    EXPECT_EQ(E_NOTIMPL, ReportPageMessage(sink, "value %d \xB0" "C", 7));
    EXPECT_EQ(u"value 7 °C", seen);
    const std::string longText(5000, 'z');
    ReportPageMessage(sink, "%s", longText.c_str());
    EXPECT_EQ(kPageMessageBytes - 1, seen.size());
}

TEST(OperationPhase, ExactNamesOnly)
{
    const struct {
        const char16_t* text;
        HRESULT hr;
        LONG phase;
    } rows[] = {
        {u"notSupported", S_OK, 0}, {u"engineering", S_OK, 1}, {u"commissioning", S_OK, 2},
        {u"runtime", S_OK, 4},      {u"Engineering", E_FAIL, -7}, {u"", E_FAIL, -7},
    };
    for (const auto& row : rows) {
        ScopedBstr text(row.text);
        LONG phase = -7;
        EXPECT_EQ(row.hr, ParseOperationPhase(text, &phase)) << TextOf(text.Get()).size();
        EXPECT_EQ(row.phase, phase);
    }
    LONG phase = -7;
    EXPECT_EQ(E_FAIL, ParseOperationPhase(nullptr, &phase));
    EXPECT_EQ(E_POINTER, ParseOperationPhase(ScopedBstr(u"runtime"), nullptr));
}

TEST(DisplayText, EachTypeAndTheBufferSize)
{
    auto text = [](const VARIANT& value, std::size_t size = 0) {
        char buffer[300];
        std::memset(buffer, 'x', sizeof buffer);
        VariantToDisplayText(&value, buffer, size);
        return std::string(buffer);
    };
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = 1;  // not VARIANT_TRUE
    EXPECT_EQ(text(v), "False");
    v.boolVal = VARIANT_TRUE;
    EXPECT_EQ(text(v), "True");
    v.vt = VT_DATE;
    v.date = 45356.0;
    EXPECT_EQ(text(v), "...");
    v.vt = VT_I1;
    v.cVal = -5;
    EXPECT_EQ(text(v), "-5");
    v.vt = VT_ERROR;
    v.scode = E_FAIL;
    EXPECT_EQ(text(v), "0x80004005");
    EXPECT_EQ(text(ScopedVariant(1.5, VT_R4)), "1.500000");
    EXPECT_EQ(text(ScopedVariant(static_cast<ULONG>(4000000000u))), "4000000000");
    EXPECT_EQ(text(Bytes({0x01, 0xAB})), "01AB");
    EXPECT_EQ(text(ScopedVariant()), "");
    EXPECT_EQ(text(ScopedVariant(u"\u00B0C \u03A9")), "\xB0" "C ?");  // the ANSI code page
    // A text of size characters or more gives the empty text.
    EXPECT_EQ(text(ScopedVariant(std::u16string(259, u'a'))), std::string(259, 'a'));
    EXPECT_EQ(text(ScopedVariant(std::u16string(260, u'a'))), "");
    EXPECT_EQ(text(ScopedVariant(std::u16string(300, u'a'))), "");
    EXPECT_EQ(text(ScopedVariant(u"abcd"), 4), "");
    EXPECT_EQ(text(ScopedVariant(u"abc"), 4), "abc");
    char buffer[4] = "zz";
    VariantToDisplayText(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "");
}

}  // namespace
}  // namespace k7140
