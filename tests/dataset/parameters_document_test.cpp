#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dataset/parameters_document.h"
#include "dataset/persist_test_data_set.h"
#include "platform/automation/safearray.h"

namespace k7140::testing {
namespace {

std::u16string Written(const DataSetView& set, LONG scope, LONG changedOnly, const OLECHAR* progress = nullptr)
{
    BSTR document = nullptr;
    EXPECT_EQ(S_OK, WriteParametersDocument(set, progress, scope, changedOnly, &document));
    std::u16string text(document, SysStringLen(document));
    SysFreeString(document);
    return text;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(VariantTypeNameTest, BaseNamesAndSuffixes)
{
    const std::pair<VARTYPE, const char*> rows[] = {
        {VT_EMPTY, "VT_EMPTY"},
        {VT_R4, "VT_R4"},
        {VT_UI1 | VT_ARRAY, "VT_UI1 | VT_ARRAY"},
        {static_cast<VARTYPE>(72), "VT_CLSID"},
        {9, "Unknown (9)"},
        {static_cast<VARTYPE>(73 | VT_VECTOR | VT_ARRAY | VT_BYREF | VT_RESERVED),
         "Unknown (73) | VT_VECTOR | VT_ARRAY | VT_RESERVED"},
        {static_cast<VARTYPE>(68), "VT_STREAMED_OBJECT"},
    };
    for (const auto& [vt, name] : rows)
        EXPECT_EQ(name, GetVariantTypeName(vt)) << vt;
}

TEST(ParameterValueTextTest, TextOfEachType)
{
    VARIANT error{};
    error.vt = VT_ERROR;
    error.scode = E_FAIL;
    VARIANT i1{};
    i1.vt = VT_I1;
    i1.cVal = static_cast<CHAR>(-3);
    VARIANT cy{};
    cy.vt = VT_CY;
    VARIANT raw{};
    raw.vt = VT_ARRAY | VT_UI1;
    raw.parray = SafeArrayCreateVector(VT_UI1, 0, 2);
    static_cast<BYTE*>(raw.parray->pvData)[0] = 0x01;
    static_cast<BYTE*>(raw.parray->pvData)[1] = 0xAB;
    OwnedVariant array(raw);
    const std::pair<VARIANT, const char16_t*> rows[] = {
        {MakeR4(1.5f), u"1.500000"},
        {MakeR8(-0.25), u"-0.250000"},
        {MakeBool(true), u"True"},
        {MakeBool(false), u"False"},
        {error, u"0x80004005"},
        {i1, u"-3"},
        {MakeUI4(4294967295u), u"4294967295"},
        {MakeI4(-2147483647 - 1), u"-2147483648"},
        {cy, u"..."},
        {*array, u"01AB"},
        {VARIANT{}, u""},
    };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(std::u16string(text), ParameterValueText(value)) << value.vt;
}

TEST(ParameterValueTextTest, FloatsThatSixDecimalsWouldChangeKeepTheirPrecision)
{
    const float singles[] = {1.5f, 0.1f, 3.0e-7f, -1.23456789e-12f, 3.4028235e38f, 1.17549435e-38f, 123456.789f};
    for (float value : singles) {
        const std::string text = Narrow(ParameterValueText(MakeR4(value)));
        EXPECT_EQ(value, static_cast<float>(std::strtod(text.c_str(), nullptr))) << text;
    }
    const double doubles[] = {0.5, 0.1, 2.5e-9, -4.9406564584124654e-324, 1.7976931348623157e308, 1.0 / 3.0};
    for (double value : doubles) {
        const std::string text = Narrow(ParameterValueText(MakeR8(value)));
        EXPECT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
    }
    EXPECT_EQ(u"0.100000", ParameterValueText(MakeR8(0.1)));   // six decimals read back exactly
    EXPECT_EQ(u"0.100000", ParameterValueText(MakeR4(0.1f)));
    EXPECT_EQ(u"0.33333333333333331", ParameterValueText(MakeR8(1.0 / 3.0)));
    EXPECT_EQ(u"3.00000011e-07", ParameterValueText(MakeR4(3.0e-7f)));
    EXPECT_EQ(u"1.#INF00", ParameterValueText(MakeR8(HUGE_VAL)));
}

TEST(ParametersDocumentTest, ExactTextOfOneElementAndOfAnEmptySelection)
{
    TestDataSet set;
    OwnedVariant text(MakeBstr(u"a&b\"c<d>\te"));
    set.Add(7, VT_R4, u"trans1_VALUE", MakeR4(1.5f));
    set.Add(8, VT_BSTR, u"Tag & <name>", *text, true, 0x100);
    const std::u16string element7 =
        u"<Parameter \r\n\tid    =\"7\" \r\n\tname  =\"trans1_VALUE\" \r\n\ttype  =\"VT_R4\" \r\n"
        u"\tvalue =\"1.500000\" \r\n/> \r\n";
    const std::u16string all = Written(set, kScopeAllRecords, 0);
    EXPECT_EQ(u"<PARAMETERS> \r\n" + element7, all.substr(0, 15 + element7.size()));
    EXPECT_EQ(u"<PARAMETERS> \r\n"
              u"<Parameter \r\n\tid    =\"8\" \r\n\tname  =\"Tag &amp; &lt;name&gt;\" \r\n\ttype  =\"VT_BSTR\" \r\n"
              u"\tvalue =\"a&amp;b&quot;c&lt;d&gt;&#9;e\" \r\n/> \r\n"
              u"</PARAMETERS> \r\n",
              Written(set, kScopeAllRecords, 1));
    EXPECT_EQ(u"<PARAMETERS> \r\n</PARAMETERS> \r\n", Written(set, 2, 0));
    EXPECT_EQ(u"<PARAMETERS> \r\n</PARAMETERS> \r\n", Written(TestDataSet(), kScopeAllRecords, 0));
}

TEST(ParametersDocumentTest, ScopeOneLeavesOutLiveValuesAndProgressIsReported)
{
    TestDataSet set;
    set.Add(1, VT_I4, u"a", MakeI4(1));
    set.Add(2, VT_I4, u"live", MakeI4(2), false);
    set.Add(3, VT_I4, u"c", MakeI4(3));
    const std::u16string text = Written(set, kScopePersistedRecords, 0, u"Export");
    EXPECT_NE(std::u16string::npos, text.find(u"id    =\"1\""));
    EXPECT_EQ(std::u16string::npos, text.find(u"id    =\"2\""));
    EXPECT_NE(std::u16string::npos, text.find(u"id    =\"3\""));
    const std::vector<std::pair<std::u16string, std::size_t>> expected = {
        {u"Export", 0}, {u"Export", 1}, {u"Export", 2}, {u"", 0}};
    EXPECT_EQ(expected, set.progress);
    EXPECT_EQ(E_POINTER, WriteParametersDocument(set, nullptr, 0, 0, nullptr));
}

}  // namespace
}  // namespace k7140::testing
