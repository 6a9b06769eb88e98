// Every text the DTM's documents give a number reads back as that number: the runtime's
// names of infinity and NaN in both spellings, and a negative zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/automation/scoped_variant.h"
#include "xml/document_number.h"

namespace k7140 {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    const char16_t* text;
    double value;  // a NaN stands for any NaN of its sign
};

// What the conversion to text and "%f" write, and what a frame may write in their place.
const TextCase kTexts[] = {
    {u"1.#INF", kInf},        {u"1,#INF", kInf},        {u"-1.#INF", -kInf},    {u"-1,#INF", -kInf},
    {u"1.#INF00", kInf},      {u"-1.#INF00", -kInf},    {u"1.#QNAN", kNaN},     {u"1.#QNAN0", kNaN},
    {u"-1.#IND", -kNaN},      {u"-1.#IND00", -kNaN},    {u"-1.#QNAN", -kNaN},   {u"1,#QNAN", kNaN},
    {u" 1.#INF ", kInf},      {u"-0", -0.0},            {u"-0.000000", -0.0},   {u"0", 0.0},
    {u"1.500000", 1.5},       {u"1.00000012E-07", 1.00000012e-07},
};

bool SameReal(double expected, double actual)
{
    if (std::isnan(expected))
        return std::isnan(actual) && std::signbit(expected) == std::signbit(actual);
    return std::memcmp(&expected, &actual, sizeof expected) == 0;
}

TEST(DocumentNumberTest, TheWritersTextsReadBackForBothRealTypes)
{
    for (const TextCase& entry : kTexts) {
        const ScopedVariant text(entry.text);
        ScopedVariant r8;
        ASSERT_EQ(S_OK, ConvertDocumentNumber(r8.Receive(), text.ptr(), VT_R8)) << "text " << testing::PrintToString(std::u16string(entry.text));
        ASSERT_EQ(VT_R8, r8.type());
        EXPECT_TRUE(SameReal(entry.value, r8.Get().dblVal)) << testing::PrintToString(std::u16string(entry.text));
        ScopedVariant r4;
        ASSERT_EQ(S_OK, ConvertDocumentNumber(r4.Receive(), text.ptr(), VT_R4));
        ASSERT_EQ(VT_R4, r4.type());
        EXPECT_TRUE(SameReal(static_cast<double>(static_cast<float>(entry.value)), r4.Get().fltVal))
            << testing::PrintToString(std::u16string(entry.text));
    }
}

TEST(DocumentNumberTest, OtherTextsAndTypesConvertAsBefore)
{
    // Texts that only look like the runtime's names stay refused.
    for (const char16_t* text : {u"1.#INFX", u"2.#INF", u"1.INF", u"#INF", u"1.#", u"abc", u"-"}) {
        const ScopedVariant source(text);
        ScopedVariant value;
        EXPECT_TRUE(FAILED(ConvertDocumentNumber(value.Receive(), source.ptr(), VT_R4)))
            << testing::PrintToString(std::u16string(text));
    }
    // Other wanted types are the plain conversion: the name of infinity is no integer, and a
    // minus zero is just zero.
    const ScopedVariant infinity(u"1.#INF");
    ScopedVariant integer;
    EXPECT_TRUE(FAILED(ConvertDocumentNumber(integer.Receive(), infinity.ptr(), VT_I4)));
    const ScopedVariant minusZero(u"-0");
    ScopedVariant number;
    ASSERT_EQ(S_OK, ConvertDocumentNumber(number.Receive(), minusZero.ptr(), VT_I4));
    EXPECT_EQ(0, number.Get().lVal);
    // A source that is already a number is converted, not read as text.
    const ScopedVariant negative(-0.0, VT_R8);
    ScopedVariant single;
    ASSERT_EQ(S_OK, ConvertDocumentNumber(single.Receive(), negative.ptr(), VT_R4));
    EXPECT_TRUE(std::signbit(single.Get().fltVal));
}

// A document that carries an empty text for a number carries no value: refused as a text that
// does not convert, where the general conversion makes it 0, false or a zero date. A text and a
// byte array (as hexadecimal text) may be empty.
TEST(DocumentNumberTest, AnEmptyTextIsNoNumber)
{
    const ScopedVariant letters(u"abc"), empty(u"");
    ScopedVariant null;
    VARIANT* slot = null.Receive();
    slot->vt = VT_BSTR;  // a null text is an empty one
    slot->bstrVal = nullptr;
    // Blanks alone, of any kind, are no more a number.
    const ScopedVariant space(u" "), noBreak(u"\u00A0"), ideographic(u"\u3000"), mixed(u" \t\r\n\u00A0");
    for (VARTYPE wanted : {VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8,
                           VT_UI8, VT_INT, VT_UINT}) {
        SCOPED_TRACE(wanted);
        ScopedVariant refused;
        const HRESULT notConverted = ConvertDocumentNumber(refused.Receive(), letters.ptr(), wanted);
        ASSERT_TRUE(FAILED(notConverted));
        for (const VARIANT* source :
             {empty.ptr(), null.ptr(), space.ptr(), noBreak.ptr(), ideographic.ptr(), mixed.ptr()}) {
            ScopedVariant value;
            EXPECT_EQ(notConverted, ConvertDocumentNumber(value.Receive(), source, wanted));
            EXPECT_EQ(VT_EMPTY, value.type());
        }
    }
    ScopedVariant text, bytes;
    ASSERT_EQ(S_OK, ConvertDocumentNumber(text.Receive(), empty.ptr(), VT_BSTR));
    EXPECT_EQ(0u, SysStringLen(text.Get().bstrVal));
    ASSERT_EQ(S_OK, ConvertDocumentNumber(bytes.Receive(), empty.ptr(), VT_ARRAY | VT_UI1));
    ASSERT_EQ(VT_ARRAY | VT_UI1, bytes.type());
    EXPECT_EQ(0u, bytes.Get().parray->rgsabound[0].cElements);
}

}  // namespace
}  // namespace k7140
