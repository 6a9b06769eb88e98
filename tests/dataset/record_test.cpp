// ParameterRecord construction and copying, and the data set's operations by id and index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/data_set.h"
#include "dataset/parameter_record.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/automation/string_resources.h"

namespace k7140 {
namespace {

const VARIANT kEmpty{};

ParameterRecord MakeRecord(LONG id, VARTYPE vartype, const VARIANT& minimum, const VARIANT& maximum,
                           const VARIANT& defaultValue, const VARIANT& value, std::u16string_view name = u"P",
                           const ParameterHooks& hooks = {})
{
    ScopedVariant address(u"vr(303)");
    return ParameterRecord(kKindDevice, id, address, name, 0, vartype, minimum, maximum, defaultValue, value, 1,
                           0x31, 1, 0, u"", 1, u"", kValuePlain, kEmpty, kEmpty, kEmpty, hooks);
}

std::u16string BstrText(const VARIANT& v)
{
    return v.vt == VT_BSTR ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : std::u16string();
}

TEST(ParameterRecordTest, BlankRecordHasTheScratchDefaults)
{
    const ParameterRecord blank;
    EXPECT_EQ(blank.kind, kKindInternal);
    EXPECT_EQ(blank.id, kBlankId);
    EXPECT_EQ(blank.address.vt, VT_EMPTY);
    EXPECT_TRUE(blank.Name().empty());
    EXPECT_EQ(blank.vartype, VT_EMPTY);
    EXPECT_EQ(blank.savedWithDataSet, 1);
    EXPECT_EQ(blank.stateFlags, 0x71u);
    EXPECT_EQ(blank.requiredUserLevel, 1);
    EXPECT_EQ(blank.relation.vt, VT_EMPTY);
    EXPECT_FALSE(blank.hooks.Any());
}

TEST(ParameterRecordTest, ConstructorConvertsValuesAndDropsWhatDoesNotConvert)
{
    ScopedVariant maximum(u"126");
    ScopedVariant value(u"abc");
    const ParameterRecord record = MakeRecord(3, VT_UI1, kEmpty, maximum, kEmpty, value);
    EXPECT_EQ(record.maximum.vt, VT_UI1);
    EXPECT_EQ(record.maximum.bVal, 126);
    EXPECT_EQ(record.value.vt, VT_EMPTY);
    // An empty minimum converts as Windows converts VT_EMPTY: to 0 of the record's type.
    EXPECT_EQ(record.minimum.vt, VT_UI1);
    EXPECT_EQ(record.minimum.bVal, 0);
    EXPECT_EQ(BstrText(record.address), u"vr(303)");
}

TEST(ParameterRecordTest, ANameStringIdReplacesTheNameWithTheResource)
{
    static const StringTableEntry kTable[] = {{40001, u"Station Address \u00B0"}};
    const auto module = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x7140));
    RegisterStringTable(module, kTable);
    ScopedVariant address(u"");
    const ParameterRecord named(kKindInternal, 3, address, u"X", 40001, VT_UI1, kEmpty, kEmpty, kEmpty, kEmpty, 1,
                                0x71, 1, 0, u"", 0, u"", kValuePlain, kEmpty, kEmpty, kEmpty, {});
    const ParameterRecord missing(kKindInternal, 3, address, u"X", 40002, VT_UI1, kEmpty, kEmpty, kEmpty, kEmpty, 1,
                                  0x71, 1, 0, u"", 0, u"", kValuePlain, kEmpty, kEmpty, kEmpty, {});
    UnregisterStringTable(module);
    EXPECT_EQ(named.Name(), u"Station Address \u00B0");  // through the ANSI code page and back
    EXPECT_EQ(named.nameStringId, 40001);
    EXPECT_TRUE(missing.Name().empty());
}

TEST(ParameterRecordTest, CopiesAreDeepAndMovesLeaveTheSourceBlank)
{
    ScopedVariant text(u"Norvel");
    ParameterRecord original = MakeRecord(317, VT_BSTR, kEmpty, kEmpty, text, text, u"phys_TAG_DESCRIPTION");
    ParameterRecord copy(original);
    ASSERT_NE(copy.name, original.name);
    ASSERT_NE(copy.value.bstrVal, original.value.bstrVal);
    AssignBstr(&original.name, u"changed");
    VariantClear(&original.value);
    EXPECT_EQ(copy.Name(), u"phys_TAG_DESCRIPTION");
    EXPECT_EQ(BstrText(copy.value), u"Norvel");

    ParameterRecord assigned;
    assigned = copy;
    const ParameterRecord& self = assigned;
    assigned = self;  // self-assignment keeps the record
    EXPECT_EQ(BstrText(assigned.value), u"Norvel");

    ParameterRecord moved(std::move(copy));
    EXPECT_EQ(BstrText(moved.value), u"Norvel");
    EXPECT_EQ(copy.value.vt, VT_EMPTY);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    EXPECT_EQ(copy.name, nullptr);
}

// A small data set of three records with the ids 5, 1104 and 4000 (one outside the table).
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScopedVariant one(ULONG{1});
        for (LONG id : {5, 1104, 4000})
            ASSERT_EQ(dataSet.AddParameterRecord(MakeRecord(id, VT_UI4, kEmpty, kEmpty, one, one)), S_OK);
    }
    DataSet dataSet;
};

TEST_F(DataSetTest, LooksUpIdsInsideAndOutsideTheDirectTable)
{
    EXPECT_EQ(dataSet.FindParameterIndex(5), 0);
    EXPECT_EQ(dataSet.FindParameterIndex(1104), 1);
    EXPECT_EQ(dataSet.FindParameterIndex(4000), 2);
    for (LONG id : {-1, 0, 6, 1105, 0x7FFFFFFF})
        EXPECT_EQ(dataSet.FindParameterIndex(id), -1) << id;
    EXPECT_EQ(DataSet().FindParameterIndex(5), -1);
}

TEST_F(DataSetTest, TheFirstRecordWithAnIdWins)
{
    ScopedVariant two(ULONG{2});
    EXPECT_EQ(dataSet.AddParameterRecord(MakeRecord(5, VT_UI4, kEmpty, kEmpty, two, two, u"second")), S_OK);
    EXPECT_EQ(dataSet.Count(), 3);
    EXPECT_EQ(dataSet.Find(5)->Name(), u"P");
    EXPECT_EQ(dataSet.Find(5)->value.ulVal, 1u);
}

TEST_F(DataSetTest, SetParameterFieldsWritesOnlySettableSelectedFields)
{
    ParameterRecord fields;
    fields.vartype = VT_BSTR;
    fields.valueKind = kValueEnumeration;
    VariantClear(&fields.value);
    fields.value.vt = VT_UI4;
    fields.value.ulVal = 77;
    fields.stateFlags = 0x4;

    EXPECT_EQ(dataSet.SetParameterFields(5, kFieldVarType | kFieldValue, fields), S_OK);
    const ParameterRecord& record = *dataSet.Find(5);
    EXPECT_EQ(record.value.ulVal, 77u);
    EXPECT_EQ(record.vartype, VT_UI4);
    EXPECT_EQ(record.stateFlags, 0x31u);

    EXPECT_EQ(dataSet.SetParameterFields(5, kFieldValueKind, fields), S_OK);
    EXPECT_EQ(record.valueKind, kValuePlain);
    EXPECT_EQ(dataSet.SetParameterFields(6, kFieldValue, fields), E_INVALIDARG);

    // A record written onto itself, or read into itself, keeps its fields.
    const DWORD variants = kFieldAddress | kFieldValue | kFieldMinimum | kFieldName;
    EXPECT_EQ(dataSet.SetParameterFields(5, variants, record), S_OK);
    EXPECT_EQ(dataSet.GetParameterFields(5, variants, dataSet.Find(5)), S_OK);
    EXPECT_EQ(record.value.vt, VT_UI4);
    EXPECT_EQ(record.value.ulVal, 77u);
    EXPECT_EQ(record.address.vt, VT_BSTR);
    EXPECT_EQ(record.Name(), u"P");
}

TEST_F(DataSetTest, GetParameterFieldsCopiesSelectedFieldsIntoTheCallersRecord)
{
    ParameterRecord out;
    ASSERT_EQ(dataSet.GetParameterFields(1104, kFieldName | kFieldValue | kFieldVarType, &out), S_OK);
    EXPECT_EQ(out.Name(), u"P");
    EXPECT_EQ(out.vartype, VT_UI4);
    EXPECT_EQ(out.value.ulVal, 1u);
    EXPECT_EQ(out.id, kBlankId);            // the id has no bit
    EXPECT_EQ(out.address.vt, VT_EMPTY);    // not selected

    EXPECT_EQ(dataSet.GetParameterFields(-1, kFieldValue, &out), E_INVALIDARG);
    EXPECT_EQ(dataSet.GetParameterFields(6, kFieldValue, &out), E_INVALIDARG);
    EXPECT_EQ(dataSet.GetParameterFields(5, kFieldValue, nullptr), E_INVALIDARG);
}

TEST_F(DataSetTest, IndexOperationsRefuseIndexesOutsideTheRecords)
{
    INT count = 0;
    ASSERT_EQ(dataSet.CountParameterRecords(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(dataSet.CountParameterRecords(nullptr), E_INVALIDARG);

    ParameterRecord out;
    for (INT index : {-1, 3, 100}) {
        EXPECT_EQ(dataSet.GetParameterByIndex(index, &out), E_INVALIDARG) << index;
        EXPECT_EQ(out.id, kBlankId) << "untouched";
        LONG id = 0;
        EXPECT_EQ(dataSet.GetRecordIdAt(index, &id), E_INVALIDARG) << index;
    }
    EXPECT_EQ(dataSet.GetParameterByIndex(0, nullptr), E_INVALIDARG);
    ASSERT_EQ(dataSet.GetParameterByIndex(2, &out), S_OK);
    EXPECT_EQ(out.id, 4000);
    EXPECT_NE(out.name, dataSet.At(2).name);  // a copy of its own
    LONG id = 0;
    ASSERT_EQ(dataSet.GetRecordIdAt(1, &id), S_OK);
    EXPECT_EQ(id, 1104);
}

ULONG g_hookedId = 0;
HRESULT RecordingHook(IParameterAccess2*, ULONG id)
{
    g_hookedId = id;
    return 0x12345;
}

TEST(DataSetHookTest, InvokesTheHookOfTheGivenType)
{
    DataSet dataSet;
    ParameterHooks hooks;
    hooks.afterStore = &RecordingHook;
    dataSet.AddParameterRecord(MakeRecord(420, VT_UI2, kEmpty, kEmpty, kEmpty, kEmpty, u"P", hooks));

    EXPECT_EQ(dataSet.InvokeParameterHook(420, kHookAfterStore, nullptr), 0x12345);
    EXPECT_EQ(g_hookedId, 420u);
    for (LONG type : {kHookBeforeRead, kHookAfterRead, kHookBeforeWrite, kHookAfterWrite, kHookBeforeStore})
        EXPECT_EQ(dataSet.InvokeParameterHook(420, type, nullptr), S_FALSE) << type;
    for (LONG type : {0, 7})
        EXPECT_EQ(dataSet.InvokeParameterHook(420, type, nullptr), E_INVALIDARG) << type;
    EXPECT_EQ(dataSet.InvokeParameterHook(421, kHookAfterStore, nullptr), E_INVALIDARG);
}

struct Post {
    std::u16string text;
    SHORT percent;
    bool show;
};

TEST(DataSetProgressTest, ReportsInStepsOfFivePercent)
{
    DataSet dataSet;
    std::vector<Post> posts;
    dataSet.SetProgressPoster([&](std::u16string_view text, SHORT percent, bool show) {
        posts.push_back({std::u16string(text), percent, show});
    });
    dataSet.ResetProgress();
    for (LONG i = 0; i < 100; ++i)
        dataSet.ReportProgress(i, 100, u"Upload");
    ASSERT_EQ(posts.size(), 21u);
    EXPECT_EQ(posts[0].percent, 0);
    EXPECT_FALSE(posts[0].show);
    EXPECT_EQ(posts[1].percent, 1);
    EXPECT_EQ(posts[2].percent, 6);
    EXPECT_EQ(posts.back().percent, 96);
    EXPECT_TRUE(posts.back().show);

    // A jump after a reset posts at once but raises the threshold by one step only.
    posts.clear();
    dataSet.ResetProgress();
    dataSet.ReportProgress(50, 100, u"x");
    EXPECT_EQ(dataSet.ProgressThreshold(), 5);
    dataSet.ReportProgress(51, 100, u"x");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].percent, 50);

    // The stop flag silences the posts but the threshold still climbs; n = 0 posts nothing.
    bool stop = true;
    dataSet.SetStopFlag(&stop);
    posts.clear();
    dataSet.ResetProgress();
    dataSet.ReportProgress(10, 100, u"x");
    dataSet.ReportProgress(10, 0, u"x");
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(dataSet.ProgressThreshold(), 5);
}

}  // namespace
}  // namespace k7140
