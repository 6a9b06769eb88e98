// Judging values: ranges, enumerations, bit enumerations, the 0x02 and 0x08 rules, the
// store that checks first, and the check of the whole data set.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "dataset/store_test_dtm.h"
#include "dataset/validation.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140::test {
namespace {

class ValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtm = CreateStoreTestDtm();
        ASSERT_EQ(dtm.As(&validation), S_OK);
    }

    // The flags the check answers, or the failure.
    HRESULT Check(ULONG id, const ScopedVariant& value, ULONG* flags)
    {
        ScopedVariant idValue(id);
        LONG answered = 0;
        const HRESULT hr = validation->CheckParameterValue(idValue.Get(), value.Get(), &answered);
        *flags = static_cast<ULONG>(answered);
        return hr;
    }
    bool Invalid(ULONG id, const ScopedVariant& value)
    {
        ULONG flags = 0;
        EXPECT_EQ(Check(id, value, &flags), S_OK);
        return (flags & kFlagInvalid) != 0;
    }
    ParameterRecord& Record(ULONG id) { return *dtm->ParameterData().Find(static_cast<LONG>(id)); }

    StoreTestDtmPtr dtm;
    ComPtr<IParameterValidation> validation;
};

TEST_F(ValidationTest, RangesAreJudgedAsDoubles)
{
    EXPECT_FALSE(Invalid(kRealValue, ScopedVariant(100.0)));
    EXPECT_FALSE(Invalid(kRealValue, ScopedVariant(0.0)));
    EXPECT_TRUE(Invalid(kRealValue, ScopedVariant(100.5)));
    EXPECT_TRUE(Invalid(kRealValue, ScopedVariant(-0.5)));
    EXPECT_TRUE(Invalid(kRealValue, ScopedVariant(u"abc")));
    EXPECT_TRUE(Invalid(kRealValue, ScopedVariant(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(Invalid(kRealValue, ScopedVariant(u"50")));
    // Without a range (both limits equal, or both empty) every number is valid.
    EXPECT_FALSE(Invalid(kInternalNumber, ScopedVariant(static_cast<LONG>(-123456))));
    VariantClear(&Record(kRealValue).maximum);
    VariantCopy(&Record(kRealValue).maximum, &Record(kRealValue).minimum);
    EXPECT_FALSE(Invalid(kRealValue, ScopedVariant(1e9)));
    // Texts, booleans and byte strings are always valid.
    EXPECT_FALSE(Invalid(kTag, ScopedVariant(u"anything")));
}

TEST_F(ValidationTest, EnumeratedValuesMustHaveAnEntry)
{
    EXPECT_FALSE(Invalid(kUnit, ScopedVariant(static_cast<LONG>(1002))));
    EXPECT_FALSE(Invalid(kUnit, ScopedVariant(u"1001")));
    EXPECT_TRUE(Invalid(kUnit, ScopedVariant(static_cast<LONG>(1003))));
    EXPECT_TRUE(Invalid(kUnit, ScopedVariant(u"x")));

    ULONG flags = 0;
    VariantClear(&Record(kUnit).enumTexts);
    EXPECT_EQ(Check(kUnit, ScopedVariant(static_cast<LONG>(1002)), &flags), E_FAIL);
    EXPECT_EQ(flags, 0x31u);  // the record's own flags
    Record(kUnit).valueKind = 3;
    EXPECT_EQ(Check(kUnit, ScopedVariant(static_cast<LONG>(1002)), &flags), E_FAIL);
}

TEST_F(ValidationTest, BitEnumerationsAllowOnlyTheirBits)
{
    EXPECT_FALSE(Invalid(kBits, ScopedVariant(11u)));
    EXPECT_TRUE(Invalid(kBits, ScopedVariant(4u)));
    EXPECT_FALSE(Invalid(kBits, ScopedVariant(0u)));

    struct Row {
        std::initializer_list<const char16_t*> entries;
        ULONG value;
        BOOL valid;
    };
    const Row rows[] = {
        {{}, 0, 1},
        {{}, 1, 0},
        {{u"0x10;Hex"}, 16, 1},
        {{u"0X1F;Hex"}, 31, 1},
        {{u"4"}, 4, 0},  // no semicolon and no x: contributes 0
        {{u"2147483648;Top"}, 0x80000000u, 1},
    };
    for (const Row& row : rows) {
        ParameterRecord record;
        record.enumTexts = MakeEnumTexts(row.entries);
        BOOL valid = -1;
        EXPECT_EQ(IsBitEnumerationValueValid(record, ScopedVariant(row.value), &valid), S_OK);
        EXPECT_EQ(valid, row.valid) << row.value;
    }
    ParameterRecord noTexts;
    BOOL valid = -1;
    EXPECT_EQ(IsBitEnumerationValueValid(noTexts, ScopedVariant(1u), &valid), E_INVALIDARG);
    EXPECT_EQ(IsBitEnumerationValueValid(noTexts, ScopedVariant(u"x"), &valid), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(valid, -1);
}

TEST_F(ValidationTest, EnumerationEntriesAreFoundWhateverTheLowerBound)
{
    ScopedVariant texts;
    texts.Reset(MakeEnumTexts({u"1;one", u"2;two", u"0x10;sixteen"}, 1));
    ULONG index = 0;
    std::u16string text;
    EXPECT_TRUE(GetEnumEntryByValue(texts.type(), texts.Get().parray, 16, &index, &text));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(text, u"sixteen");
    EXPECT_TRUE(GetEnumEntryByValue(texts.type(), texts.Get().parray, 1, &index, &text));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(GetEnumEntryByValue(texts.type(), texts.Get().parray, 3, &index, &text));
    EXPECT_FALSE(GetEnumEntryByValue(VT_ARRAY | VT_I4, texts.Get().parray, 1, &index, &text));
    EXPECT_FALSE(GetEnumEntryByValue(texts.type(), nullptr, 1, &index, &text));
}

TEST_F(ValidationTest, DiffersFromTheStoredValueAndTheInternalExemption)
{
    ULONG flags = 0;
    EXPECT_EQ(Check(kByteValue, ScopedVariant(static_cast<LONG>(6)), &flags), S_OK);
    EXPECT_EQ(flags, 0x33u);
    // Equal values: an internal parameter loses 0x02, a device parameter keeps it.
    Record(kTag).stateFlags = 0x73;
    EXPECT_EQ(Check(kTag, ScopedVariant(u"A"), &flags), S_OK);
    EXPECT_EQ(flags, 0x71u);
    Record(kByteValue).stateFlags = 0x37;
    ScopedVariant same(static_cast<LONG>(5), VT_UI1);
    EXPECT_EQ(Check(kByteValue, same, &flags), S_OK);
    EXPECT_EQ(flags, 0x33u);
    // An unavailable parameter answers its own flags whatever the value.
    EXPECT_EQ(Check(kUnavailable, ScopedVariant(static_cast<LONG>(200)), &flags), S_OK);
    EXPECT_EQ(flags, 0x39u);
}

TEST_F(ValidationTest, ArgumentFailuresLeaveTheNotAvailableAnswer)
{
    ULONG flags = 0;
    EXPECT_EQ(Check(kMissing, ScopedVariant(1u), &flags), E_INVALIDARG);
    EXPECT_EQ(flags, 0x08u);
    ScopedVariant badId(u"abc"), value(1u);
    LONG answered = 0;
    EXPECT_EQ(validation->CheckParameterValue(badId.Get(), value.Get(), &answered), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(answered, 0x08);
    EXPECT_EQ(validation->CheckParameterValue(value.Get(), value.Get(), nullptr), E_INVALIDARG);
}

TEST_F(ValidationTest, AnOutOfRangeValueIsStoredAndFlaggedInvalid)
{
    ScopedVariant id(kByteValue), value(static_cast<LONG>(150));
    VARIANT_BOOL stored = VARIANT_FALSE;
    EXPECT_EQ(validation->StoreParameterValue(id.Get(), value.Get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(validation->StoreParameterValue(id.Get(), value.Get(), &stored), S_OK);
    EXPECT_EQ(stored, VARIANT_TRUE);
    EXPECT_EQ(Record(kByteValue).value.bVal, 150);
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x137u);  // invalid, differs, changed

    // A value that does not convert fails after its flags were written.
    ScopedVariant tooLarge(static_cast<LONG>(300));
    EXPECT_EQ(validation->StoreParameterValue(id.Get(), tooLarge.Get(), &stored), DISP_E_OVERFLOW);
    EXPECT_EQ(stored, VARIANT_FALSE);
    EXPECT_EQ(Record(kByteValue).value.bVal, 150);
}

TEST_F(ValidationTest, VerifyReportsTheFirstInvalidParameterOnce)
{
    VARIANT_BOOL valid = VARIANT_FALSE;
    EXPECT_EQ(dtm->VerifyDataSet(nullptr), E_INVALIDARG);
    EXPECT_EQ(dtm->VerifyDataSet(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_TRUE);
    EXPECT_TRUE(dtm->reports.empty());

    Record(kByteValue).value.bVal = 101;
    Record(kRealValue).value.fltVal = -1.0f;
    EXPECT_EQ(dtm->VerifyDataSet(&valid), S_OK);
    EXPECT_EQ(valid, VARIANT_FALSE);
    EXPECT_EQ(dtm->reports, (std::vector<std::u16string>{u"There are invalid parameters in the data set"}));
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x31u);  // the check changes nothing

    // A translated text is reported as it is, never as a format.
    dtm->reports.clear();
    dtm->translation = u"Ung\u00fcltige Parameter: %s %n";
    EXPECT_EQ(dtm->VerifyDataSet(&valid), S_OK);
    EXPECT_EQ(dtm->reports, (std::vector<std::u16string>{u"Ung\u00fcltige Parameter: %s %n"}));
}

}  // namespace
}  // namespace k7140::test
