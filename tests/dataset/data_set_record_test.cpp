// Records read from shared records until written: a data set bound to shared records
// answers exactly what a data set owning its records answers, whatever is written, and
// nothing written reaches the shared records or another data set bound to them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dataset/data_set.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "support/variant_description.h"
#include "xml/variant_test_support.h"

namespace k7140 {
namespace {

using testing::DescribeVariant;
using testing::Bytes;
using testing::TextList;

// Four records with every kind of field: a text, an enumeration, a byte array, a number.
std::vector<ParameterRecord> Catalogue()
{
    const VARIANT empty{};
    const ScopedVariant address(u"vr(301)w(302)"), unit(u"\u00B0C"), relation(u"relation(16,2)");
    const ScopedVariant text(u"Norvel"), length(u"32"), list = TextList({u"1;one", u"2;two", u"0x10;sixteen"});
    const ScopedVariant bytes = Bytes({0, 1, 2}), low(1.5), high(99.0), number(20.0);
    std::vector<ParameterRecord> records;
    records.emplace_back(kKindDevice, 1, address, u"Tag", 0, VT_BSTR, length, length, text, text, 1, 0x31, 1, 0,
                         u"Group/One", 1, u"the tag", kValuePlain, empty, unit, relation, ParameterHooks{});
    records.emplace_back(kKindDevice, 2, address, u"Mode", 0, VT_UI1, empty, empty, ScopedVariant(2u).Get(),
                         ScopedVariant(1u).Get(), 1, 0x31, 1, 0, u"", 1, u"", kValueEnumeration, list, empty, empty,
                         ParameterHooks{});
    records.emplace_back(kKindDevice, 700, address, u"Record", 0, VT_ARRAY | VT_UI1, empty, empty, bytes, bytes, 0,
                         0x50, 1, 0, u"", 0, u"", kValuePlain, empty, empty, empty, ParameterHooks{});
    records.emplace_back(kKindInternal, 2000, ScopedVariant(0xFFFFFFFFu).Get(), u"Limit", 0, VT_R4, low, high, number,
                         number, 1, 0x71, 1, 0, u"", 2, u"", kValuePlain, empty, ScopedVariant(2000u).Get(), empty,
                         ParameterHooks{});
    return records;
}

// Every field of every record, as GetParameterFields answers it.
std::vector<std::string> FieldsOf(const DataSet& data)
{
    std::vector<std::string> fields;
    for (LONG i = 0; i < data.Count(); ++i) {
        LONG id = 0;
        data.GetRecordIdAt(i, &id);
        ParameterRecord out;
        EXPECT_EQ(data.GetParameterFields(id, kEveryField, &out), S_OK);
        const std::string at = std::to_string(id) + ".";
        for (const VARIANT* v : {&out.address, &out.minimum, &out.maximum, &out.defaultValue, &out.value,
                                 &out.enumTexts, &out.unit, &out.relation})
            fields.push_back(at + DescribeVariant(*v));
        for (BSTR text : {out.name, out.description, out.groupPath})
            fields.push_back(at + DescribeVariant(ScopedVariant(std::u16string_view(text, SysStringLen(text))).Get()));
        for (LONG number : {out.kind, out.nameStringId, out.savedWithDataSet, out.requiredUserLevel, out.spareNumber,
                            out.exportKind, static_cast<LONG>(out.stateFlags), static_cast<LONG>(out.vartype),
                            static_cast<LONG>(out.valueKind)})
            fields.push_back(at + std::to_string(number));
    }
    return fields;
}

// The same catalogue three ways: owned by its data set, and read by two data sets from
// one shared part.
struct ThreeDataSets {
    ThreeDataSets()
    {
        DataSet built;
        for (ParameterRecord& record : Catalogue()) {
            lone.AddParameterRecord(record);
            built.AddParameterRecord(std::move(record));
        }
        shared = built.ShareRecords();
        bound.BindSharedRecords(shared);
        other.BindSharedRecords(shared);
        original = FieldsOf(lone);
    }
    // Does the same to the data set owning its records and to one reading shared records.
    void Both(const std::function<HRESULT(DataSet&)>& change)
    {
        const HRESULT owning = change(lone);
        EXPECT_EQ(change(bound), owning);
    }
    void ExpectBoundAsLoneAndOtherUntouched()
    {
        EXPECT_EQ(FieldsOf(bound), FieldsOf(lone));
        EXPECT_EQ(FieldsOf(other), original);
    }

    DataSet lone, bound, other;
    std::shared_ptr<const SharedRecords> shared;
    std::vector<std::string> original;
};

TEST(SharedRecordsTest, EachWrittenFieldIsTheWritersAlone)
{
    ThreeDataSets sets;
    ASSERT_NE(sets.shared, nullptr);
    EXPECT_EQ(sets.shared->Count(), 4u);
    EXPECT_EQ(FieldsOf(sets.bound), sets.original);
    EXPECT_EQ(&sets.bound.Lookup(1)->SharedFields(), &sets.other.Lookup(1)->SharedFields());

    // Every settable field, of a record of each kind, one at a time.
    ParameterRecord fields;
    AssignBstr(&fields.name, u"renamed");
    AssignBstr(&fields.description, u"described");
    AssignBstr(&fields.groupPath, u"Other/Group");
    const ScopedVariant variant = TextList({u"5;five"});
    for (VARIANT* field : {&fields.address, &fields.minimum, &fields.maximum, &fields.value, &fields.defaultValue,
                           &fields.enumTexts, &fields.unit, &fields.relation})
        VariantCopy(field, variant.ptr());
    fields.kind = 7, fields.nameStringId = 8, fields.savedWithDataSet = 0, fields.requiredUserLevel = 4;
    fields.spareNumber = 9, fields.exportKind = 2, fields.stateFlags = 0x80000000u;
    fields.vartype = VT_I8, fields.valueKind = kValueBitEnumeration;  // never written
    for (LONG id : {1, 2, 700, 2000}) {
        for (DWORD field = 1; field <= kFieldRelation; field <<= 1) {
            SCOPED_TRACE(std::to_string(id) + " field " + std::to_string(field));
            sets.Both([&](DataSet& data) { return data.SetParameterFields(id, field, fields); });
            sets.ExpectBoundAsLoneAndOtherUntouched();
        }
    }
    EXPECT_EQ(sets.bound.SetParameterFields(5, kFieldValue, fields), E_INVALIDARG);
}

TEST(SharedRecordsTest, FailedCopiesAndDirectWritesAnswerAsAnOwnedRecordDoes)
{
    ThreeDataSets sets;
    // A VARIANT that cannot be copied: the fields of the mask before it stay written, the
    // failing field is left cleared, the ones after it are not written.
    ParameterRecord fields;
    VariantCopy(&fields.address, ScopedVariant(u"vr(9)").ptr());
    fields.minimum.vt = 0x7F;  // no VARTYPE
    VariantCopy(&fields.maximum, ScopedVariant(5.0).ptr());
    sets.Both([&](DataSet& data) {
        return data.SetParameterFields(2000, kFieldAddress | kFieldMinimum | kFieldMaximum, fields);
    });
    EXPECT_EQ(sets.bound.Lookup(2000)->Minimum().vt, VT_EMPTY);
    sets.ExpectBoundAsLoneAndOtherUntouched();

    // The setters of the DTM's own code, and a value copied from the record it is read from.
    sets.Both([](DataSet& data) {
        DataSetRecord& record = *data.Lookup(700);
        record.SetStateFlags(record.StateFlags() | 0x100);
        record.TakeValue(Bytes({9, 9}).Release());
        return data.SetParameterFields(1, kFieldValue | kFieldName, data.Lookup(1)->SharedFields());
    });
    sets.ExpectBoundAsLoneAndOtherUntouched();

    // A whole record handed out for direct writes carries what was written before it.
    ParameterRecord& whole = sets.bound.At(3);
    EXPECT_EQ(whole.stateFlags, 0x71u);
    EXPECT_EQ(DescribeVariant(whole.address), DescribeVariant(ScopedVariant(u"vr(9)").Get()));
    sets.Both([](DataSet& data) {
        ParameterRecord& record = *data.Find(2000);
        record.valueKind = kValueEnumeration;  // a test's or an old caller's direct write
        record.stateFlags = 0x31;
        VariantClear(&record.value);
        return VariantCopy(&record.value, ScopedVariant(4.25).ptr());
    });
    sets.ExpectBoundAsLoneAndOtherUntouched();
    EXPECT_TRUE(sets.bound.Lookup(2000)->IsWhole());
    EXPECT_EQ(sets.bound.Lookup(2000)->ValueKind(), kValueEnumeration);

    // Copies taken by index are deep and complete.
    ParameterRecord copy;
    ASSERT_EQ(sets.bound.GetParameterByIndex(2, &copy), S_OK);
    EXPECT_EQ(copy.stateFlags, 0x150u);
    EXPECT_NE(copy.value.parray, sets.bound.Lookup(700)->Value().parray);
    EXPECT_EQ(DescribeVariant(copy.value), DescribeVariant(sets.bound.Lookup(700)->Value()));
}

TEST(SharedRecordsTest, OwnFieldsSharedOverTheBaseReadTheSameAndLeaveTheBase)
{
    ThreeDataSets sets;
    ParameterRecord fields;
    AssignBstr(&fields.name, u"Kennung");
    VariantCopy(&fields.enumTexts, TextList({u"1;eins", u"2;zwei"}).ptr());
    VariantCopy(&fields.value, ScopedVariant(2u).ptr());
    ASSERT_EQ(sets.bound.SetParameterFields(1, kFieldName, fields), S_OK);
    ASSERT_EQ(sets.bound.SetParameterFields(2, kFieldEnumTexts | kFieldValue, fields), S_OK);
    const std::vector<std::string> written = FieldsOf(sets.bound);

    const auto layer = sets.bound.ShareOwnFields(kFieldName | kFieldDescription | kFieldEnumTexts);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(FieldsOf(sets.bound), written);
    EXPECT_FALSE(sets.bound.Lookup(1)->OwnsField(kFieldName));
    EXPECT_FALSE(sets.bound.Lookup(2)->OwnsField(kFieldEnumTexts));
    EXPECT_TRUE(sets.bound.Lookup(2)->OwnsField(kFieldValue));  // a value is never shared
    EXPECT_EQ(&sets.bound.Lookup(700)->SharedFields(), &sets.shared->At(2));  // unchanged records stay shared
    EXPECT_EQ(FieldsOf(sets.other), sets.original);

    // A data set that takes the layer reads the shared texts, and its own value.
    DataSet next;
    next.BindSharedRecords(sets.shared);
    ASSERT_EQ(next.RebindSharedRecords(layer), S_OK);
    EXPECT_EQ(next.Lookup(1)->Name(), u"Kennung");
    EXPECT_EQ(next.Lookup(1)->NameText(), sets.bound.Lookup(1)->NameText());
    EXPECT_EQ(next.Lookup(2)->Value().bVal, 1);

    // A layer of another layout is refused and changes nothing; so is sharing twice over
    // records that are not whole, or over a data set handed out whole.
    DataSet shorter;
    shorter.AddParameterRecord(Catalogue()[0]);
    EXPECT_EQ(next.RebindSharedRecords(shorter.ShareRecords()), E_INVALIDARG);
    EXPECT_EQ(next.Lookup(1)->Name(), u"Kennung");
    EXPECT_EQ(next.ShareRecords(), nullptr);
    next.At(0);
    EXPECT_EQ(next.ShareOwnFields(kFieldName), nullptr);
    EXPECT_EQ(sets.lone.ShareOwnFields(kFieldName), nullptr);
}

}  // namespace
}  // namespace k7140
