#include <gtest/gtest.h>

#include "catalogue/catalogue_build.h"
#include "dataset/data_set_records_view.h"
#include "dataset/parameters_document.h"
#include "dataset/parameters_reader.h"
#include "dataset/persist_changed_values.h"
#include "dataset/persist_test_data_set.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140::testing {
namespace {

ScopedBstr Document(const DataSetView& set, LONG scope = kScopeAllRecords)
{
    ScopedBstr document;
    EXPECT_EQ(S_OK, WriteParametersDocument(set, nullptr, scope, 0, document.Receive()));
    return document;
}

ScopedBstr Elements(std::u16string_view elements)
{
    return ScopedBstr(u"<PARAMETERS> \r\n" + std::u16string(elements) + u"</PARAMETERS> \r\n");
}

std::u16string Element(const char16_t* id, const char16_t* type, const char16_t* value)
{
    return std::u16string(u"<Parameter id=\"") + id + u"\" name=\"x\" type=\"" + type + u"\" value=\"" + value + u"\"/>";
}

TEST(ParametersReaderTest, WrittenDocumentReadsBackEveryValue)
{
    TestDataSet written;
    const ScopedVariant text = Owned(MakeBstr(u"a & b \"q\" <t>\tline\r\nnext °C µV"));
    const ScopedVariant array = Owned(MakeBytes({0x01, 0xAB}));
    written.Add(1, VT_R4, u"tiny", MakeR4(-3.4567891e-12f));
    written.Add(2, VT_R8, u"third", MakeR8(1.0 / 3.0));
    written.Add(3, VT_BOOL, u"flag", MakeBool(true));
    written.Add(4, VT_BSTR, u"text", text.Get());
    written.Add(5, VT_ARRAY | VT_UI1, u"bytes", array.Get());
    written.Add(6, VT_UI4, u"big", MakeUI4(4294967295u));
    written.Add(7, VT_UI1, u"small", MakeUI1(200));

    TestDataSet read;
    for (std::size_t i = 0; i < written.RecordCount(); ++i)
        read.Add(written.IdAt(i), written.TypeAt(i), u"r", VARIANT{});
    ASSERT_EQ(S_OK, ReadParameterDocument(read, Document(written).Get(), nullptr));
    for (std::size_t i = 0; i < written.RecordCount(); ++i)
        EXPECT_TRUE(SameTypeAndValue(written.ValueAt(i), read.ValueAt(i))) << "record " << written.IdAt(i);
    EXPECT_EQ(7, read.stores);
}

TEST(ParametersReaderTest, ElementsThatDoNotFitTheirRecordAreSkipped)
{
    TestDataSet set;
    set.Add(1, VT_R4, u"a", MakeR4(1.0f));
    set.Add(2, VT_UI1, u"b", MakeUI1(2));
    set.Add(3, VT_I4, u"c", MakeI4(3));
    set.Add(4, VT_UI1, u"d", MakeUI1(4));
    const ScopedBstr document = Elements(Element(u"1", u"VT_I4", u"5") +       // another type name
                                         Element(u"2", u"VT_UI1", u"xyz") +    // does not convert
                                         Element(u"3", u"VT_I4", u"33") +      // taken
                                         Element(u"3", u"VT_I4", u"44") +      // the first of an id counts
                                         Element(u"04", u"VT_UI1", u"9") +     // "04" is not the id 4
                                         Element(u"99", u"VT_I4", u"1"));      // no such record
    ASSERT_EQ(S_OK, ReadParameterDocument(set, document.Get(), u"Import"));
    EXPECT_EQ(1.0f, set.ValueAt(0).fltVal);
    EXPECT_EQ(2, set.ValueAt(1).bVal);
    EXPECT_EQ(33, set.ValueAt(2).lVal);
    EXPECT_EQ(4, set.ValueAt(3).bVal);
    EXPECT_EQ(1, set.stores);
    ASSERT_EQ(5u, set.progress.size());
    EXPECT_EQ(u"", set.progress.back().first);
}

TEST(ParametersReaderTest, TheValuesOfADocumentAreStoredUnderOneHold)
{
    // A unit arrives after the values that stand in it: what follows from a stored value
    // (conversions, device rules) waits until the document's last value is in.
    TestDataSet set;
    set.Add(1, VT_R4, u"scale", MakeR4(1.0f));
    set.Add(2, VT_UI2, u"unit", VARIANT{});
    const ScopedBstr document = Elements(Element(u"1", u"VT_R4", u"300") + Element(u"2", u"VT_UI2", u"1000"));
    ASSERT_EQ(S_OK, ReadParameterDocument(set, document.Get(), nullptr));
    EXPECT_EQ("HSSR", set.sequence);

    TestDataSet untouched;
    untouched.Add(1, VT_I4, u"a", MakeI4(1));
    EXPECT_TRUE(FAILED(ReadParameterDocument(untouched, ScopedBstr(u"<PARAMETERS>").Get(), nullptr)));
    EXPECT_EQ("", untouched.sequence) << "a document that does not load takes no hold";
}

TEST(ParametersReaderTest, TextsThatDoNotLoadStoreNothing)
{
    TestDataSet set;
    set.Add(1, VT_I4, u"a", MakeI4(1));
    const ScopedBstr broken(u"<PARAMETERS><Parameter id=\"1\" type=\"VT_I4\" value=\"2\"></PARAMETERS>");
    EXPECT_EQ(E_FAIL, ReadParameterDocument(set, broken.Get(), nullptr));
    EXPECT_EQ(E_POINTER, ReadParameterDocument(set, nullptr, nullptr));
    EXPECT_EQ(1, set.ValueAt(0).lVal);
    EXPECT_EQ(0, set.stores);
    EXPECT_EQ(S_OK, ReadParameterDocument(set, Elements(u"").Get(), nullptr));
}

TEST(ParametersReaderTest, ExportOfTheCatalogueImportsIntoANewDataSetUnchanged)
{
    DataSet exported;
    AddCatalogueRecords(&exported);
    ChangeEveryPersistedValue(exported);
    DataSetRecordsView exportedView(exported);
    const ScopedBstr document = Document(exportedView, kScopePersistedRecords);

    DataSet imported;
    AddCatalogueRecords(&imported);
    DataSetRecordsView importedView(imported);
    ASSERT_EQ(S_OK, ReadParameterDocument(importedView, document.Get(), nullptr));
    ExpectSamePersistedValues(exported, imported);
}

}  // namespace
}  // namespace k7140::testing
