// The relation interpreter on a small hand-made data set: the parse, the order of the
// actions, what each action changes and tells the user interfaces, failures, the bulk update
// around an evaluation and the hold of dependent updates.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dataset/store_test_dtm.h"
#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140::test {
namespace {

// Ids the transmitter's rules decide by, and a carried parameter with its transfer records.
constexpr ULONG kUnitParameter = 420;
constexpr ULONG kMeasType = 429;
constexpr ULONG kType1 = 432;
constexpr ULONG kRj = 471;
constexpr ULONG kConnection1 = 477;
constexpr ULONG kCompWire1 = 480;       // carried: read record 481, write record 482
constexpr ULONG kReadRecord = 481;
constexpr ULONG kWriteRecord = 482;
constexpr ULONG kCompWire2 = 483;       // carried by a read record only
constexpr ULONG kConnection2 = 486;
constexpr ULONG kType2 = 493;
constexpr ULONG kRjCompWire = 496;      // a DTM-internal address
constexpr ULONG kMode = 850;
constexpr ULONG kOutValue = 868;

ParameterRecord MakeRecord(ULONG id, VARTYPE vt, double value, DWORD flags, const char16_t* address = nullptr)
{
    ParameterRecord record;
    record.kind = kKindDevice;
    record.id = static_cast<LONG>(id);
    const std::string number = std::to_string(id);
    AssignBstr(&record.name, u"p" + std::u16string(number.begin(), number.end()));
    record.vartype = vt;
    ScopedVariant initial(value);
    VariantChangeType(&record.value, initial.ptr(), 0, vt);
    record.stateFlags = flags;
    VariantClear(&record.address);
    if (address != nullptr) {
        record.address.vt = VT_BSTR;
        record.address.bstrVal = SysAllocString(address);
    } else {
        record.address.vt = VT_UI4;
        record.address.ulVal = 0xFFFFFFFF;
    }
    return record;
}

class RelationExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtm = CreateStoreTestDtm();
        dtm->realRelations = true;
        DataSet& data = dtm->ParameterData();
        // Sensor 1 a Pt100 in °C with 2 wires: its compensation wire is available; sensor 2 unused.
        data.AddParameterRecord(MakeRecord(kUnitParameter, VT_UI2, 1001, 0x31, u"vr(421)w(422)"));
        data.AddParameterRecord(MakeRecord(kMeasType, VT_UI1, 220, 0x31, u"vr(430)w(431)"));
        data.AddParameterRecord(MakeRecord(kType1, VT_UI1, 102, 0x31, u"vr(433)w(434)"));
        data.AddParameterRecord(MakeRecord(kRj, VT_UI1, 0, 0x31));
        data.AddParameterRecord(MakeRecord(kConnection1, VT_UI1, 0, 0x31, u"vr(478)w(479)"));
        data.AddParameterRecord(MakeRecord(kCompWire1, VT_R4, 0, 0x39, u"vr(481)w(482)"));
        data.AddParameterRecord(MakeRecord(kReadRecord, VT_ARRAY | VT_UI1, 0, 0x50, u"drb(1,1)i(1)l(4)vs(480,4)"));
        data.AddParameterRecord(MakeRecord(kWriteRecord, VT_ARRAY | VT_UI1, 0, 0x69, u"dwb(1,1)i(1)l(4)vs(480,4)"));
        data.AddParameterRecord(MakeRecord(kCompWire2, VT_R4, 0, 0x31, u"vr(484)"));
        data.AddParameterRecord(MakeRecord(kConnection2, VT_UI1, 0, 0x31));
        data.AddParameterRecord(MakeRecord(kType2, VT_UI1, 0, 0x31));
        data.AddParameterRecord(MakeRecord(kRjCompWire, VT_R4, 0, 0x31));
        data.AddParameterRecord(MakeRecord(kMode, VT_UI1, 16, 0x31));
        data.AddParameterRecord(MakeRecord(kOutValue, VT_R4, 0, 0x10, u"vr(869)w(1072)"));
        dtm->ParameterData().Find(kConnection1)->valueKind = kValueEnumeration;
        ASSERT_EQ(S_OK, dtm.As(&access));
        ASSERT_EQ(S_OK, dtm.As(&update));
        EffectLog().clear();
    }

    HRESULT Evaluate(const char16_t* text, ULONG id = kConnection1)
    {
        const ScopedBstr expression(text);
        return dtm->EvaluateRelation(id, expression.Get());
    }
    DWORD Flags(ULONG id) { return dtm->ParameterData().Find(static_cast<LONG>(id))->stateFlags; }
    std::map<ULONG, DWORD> AllFlags()
    {
        std::map<ULONG, DWORD> flags;
        for (const ParameterRecord& record : dtm->ParameterData().Records())
            flags[static_cast<ULONG>(record.id)] = record.stateFlags;
        return flags;
    }
    void Clear()
    {
        dtm->notifications.clear();
        dtm->notificationData.clear();
        dtm->notificationCodeTypes.clear();
        dtm->bulkUpdates.clear();
    }

    StoreTestDtmPtr dtm;
    ComPtr<IParameterAccess2> access;
    ComPtr<IDataSetUpdate> update;
};

using Notified = std::vector<std::pair<ULONG, ULONG>>;

TEST_F(RelationExpressionTest, APairChangesOnlyItsTargetAndTheTargetsWriteRecord)
{
    std::map<ULONG, DWORD> before = AllFlags();
    ASSERT_EQ(S_OK, Evaluate(u"relation(16,480)"));
    std::map<ULONG, DWORD> after = AllFlags();
    EXPECT_EQ(0x31u, after[kCompWire1]);
    EXPECT_EQ(0x61u, after[kWriteRecord]);
    before.erase(kCompWire1);
    before.erase(kWriteRecord);
    after.erase(kCompWire1);
    after.erase(kWriteRecord);
    EXPECT_EQ(before, after) << "no other record changed";
    EXPECT_EQ((Notified{{9995, kCompWire1}, {9995, kWriteRecord}}), dtm->notifications);
    EXPECT_EQ((std::vector<bool>{true, false}), dtm->bulkUpdates) << "one bulk update around the evaluation";

    // Two wires no more: not available, and the write record is left out of the download.
    dtm->ParameterData().Find(kConnection1)->value.bVal = 1;
    ASSERT_EQ(S_OK, Evaluate(u"relation(16,480)"));
    EXPECT_EQ(0x39u, Flags(kCompWire1));
    EXPECT_EQ(0x69u, Flags(kWriteRecord));
}

TEST_F(RelationExpressionTest, TheParseTakesPairsInOrderAndSkipsWhatIsNoAction)
{
    struct Case {
        const char16_t* text;
        Notified notified;
    };
    const Notified wire{{9995, kCompWire1}, {9995, kWriteRecord}};
    const Case cases[] = {
        {u"relation(16,480)", wire},
        {u"relation(3,480,16,480)", wire},             // an unknown code is skipped
        {u"relation(16)", {}},                          // a code without an argument ends the parse
        {u"relation(16,480,16", wire},
        {u"relation(16,480", wire},                     // the argument runs to the end
        {u"relation(,480)", {}},                        // no digits: code 0
        {u"relation(16,x480)", {}},                     // argument 0 has no rule
        {u"xyz relation(16,480)", wire},
        {u"relation(16,480,16,480)", {{9995, kCompWire1}, {9995, kWriteRecord}, {9995, kCompWire1}, {9995, kWriteRecord}}},
        {u"relation(4,7,8,9,4,13)", {{10240, 7}, {10241, 9}, {10240, 13}}},
    };
    for (const Case& c : cases) {
        Clear();
        EXPECT_EQ(S_OK, Evaluate(c.text)) << std::string(c.text, c.text + std::u16string_view(c.text).size());
        EXPECT_EQ(c.notified, dtm->notifications)
            << std::string(c.text, c.text + std::u16string_view(c.text).size());
    }
}

TEST_F(RelationExpressionTest, AMalformedTextDoesNothingAndLeavesTheBulkUpdateAlone)
{
    for (const char16_t* text : {u"", u"relatio(16,480)", u"update(480)", u"RELATION(16,480)"}) {
        Clear();
        EXPECT_EQ(E_INVALIDARG, Evaluate(text));
        EXPECT_TRUE(dtm->notifications.empty());
        EXPECT_TRUE(dtm->bulkUpdates.empty());
    }
    EXPECT_EQ(E_INVALIDARG, dtm->EvaluateRelation(kConnection1, nullptr));
    EXPECT_EQ(0x39u, Flags(kCompWire1));
}

TEST_F(RelationExpressionTest, AFailingBroadcastIsTheResultAndTheLaterPairsStillRun)
{
    dtm->broadcastResult = E_FAIL;
    EXPECT_EQ(E_FAIL, Evaluate(u"relation(4,7,16,480,8,9)"));
    EXPECT_EQ((Notified{{10240, 7}, {9995, kCompWire1}, {9995, kWriteRecord}, {10241, 9}}), dtm->notifications);
    EXPECT_EQ(0x31u, Flags(kCompWire1)) << "the flags follow the rule although the user interface failed";
    EXPECT_EQ(0x61u, Flags(kWriteRecord)) << "and so do the write record's";
    EXPECT_EQ((std::vector<bool>{true, false}), dtm->bulkUpdates);

    // A failing action does not stop the others either; the last failure is the result.
    dtm->broadcastResult = S_OK;
    Clear();
    EXPECT_EQ(E_INVALIDARG, Evaluate(u"relation(1,480,16,480)")) << "the rules give 480 no list";
    EXPECT_EQ((Notified{{9995, kCompWire1}, {9995, kWriteRecord}}), dtm->notifications);
}

TEST_F(RelationExpressionTest, NotificationsCarryTheirCodesAndData)
{
    ASSERT_EQ(S_OK, Evaluate(u"relation(4,13,8,16,1,477,16,480,64,480)"));
    ASSERT_EQ(6u, dtm->notifications.size());
    for (VARTYPE type : dtm->notificationCodeTypes)
        EXPECT_EQ(VT_I4, type);
    EXPECT_EQ(VT_UI4, dtm->notificationData[0].type());
    EXPECT_EQ(13u, dtm->notificationData[0].Get().ulVal);
    EXPECT_EQ(16u, dtm->notificationData[1].Get().ulVal);
    // 10242 and 9986 name the parameter and nothing else; 9995 names it too.
    const std::pair<ULONG, std::size_t> arrays[] = {{10242, 2}, {9995, 3}, {9995, 4}, {9986, 5}};
    for (const auto& [code, at] : arrays) {
        EXPECT_EQ(code, dtm->notifications[at].first);
        const ScopedVariant& data = dtm->notificationData[at];
        ASSERT_EQ(VT_ARRAY | VT_VARIANT, data.type());
        LONG index = 1;
        ScopedVariant second;
        ASSERT_EQ(S_OK, SafeArrayGetElement(data.Get().parray, &index, second.Receive()));
        if (code != 9995) {
            EXPECT_EQ(VT_EMPTY, second.type()) << code;
        }
    }
    EXPECT_EQ(kConnection1, dtm->notifications[2].second);
    EXPECT_EQ(kCompWire1, dtm->notifications[5].second);
}

TEST_F(RelationExpressionTest, ListsWritabilityAndDefaultsComeFromTheRules)
{
    ASSERT_EQ(S_OK, Evaluate(u"relation(1,477)"));
    const VARIANT& list = dtm->ParameterData().Find(kConnection1)->enumTexts;
    ASSERT_EQ(VT_ARRAY | VT_BSTR, list.vt);
    EXPECT_EQ(3u, list.parray->rgsabound[0].cElements) << "sensor 1 only, not %: 2, 3 and 4 wires";

    ASSERT_EQ(S_OK, Evaluate(u"relation(2,868)"));
    EXPECT_EQ(0x11u, Flags(kOutValue)) << "MAN: the output value is the user's";
    dtm->ParameterData().Find(kMode)->value.bVal = 8;
    ASSERT_EQ(S_OK, Evaluate(u"relation(2,868,2,480)"));
    EXPECT_EQ(0x10u, Flags(kOutValue));
    EXPECT_EQ(0x39u, Flags(kCompWire1)) << "480 has no writability rule";

    ASSERT_EQ(S_OK, Evaluate(u"relation(32,493)"));
    const ParameterRecord& type2 = *dtm->ParameterData().Find(kType2);
    EXPECT_EQ(VT_UI1, type2.defaultValue.vt);
    EXPECT_EQ(102, type2.defaultValue.bVal);
    EXPECT_EQ(0, type2.value.bVal) << "the value is the device rules' business";
    EXPECT_EQ(E_INVALIDARG, Evaluate(u"relation(32,480)"));
}

TEST_F(RelationExpressionTest, AvailabilityOfParametersWithoutAWriteRecord)
{
    // Carried by a read record only: its own flags change, no record's.
    dtm->ParameterData().Find(kMeasType)->value.bVal = 0;
    dtm->ParameterData().Find(kType2)->value.bVal = 102;
    ASSERT_EQ(S_OK, Evaluate(u"relation(16,483)"));
    EXPECT_EQ((Notified{{9995, kCompWire2}}), dtm->notifications);
    // An address that is not a text is refused after the target's own flags were set.
    dtm->ParameterData().Find(kRj)->value.bVal = 2;
    EXPECT_EQ(E_UNEXPECTED, Evaluate(u"relation(16,496)"));
    EXPECT_EQ(0x39u, Flags(kRjCompWire));
}

TEST_F(RelationExpressionTest, UnitConversionConvertsFromThePreviousUnitOnce)
{
    // RealValue (1.0) stands in the unit of kUnit, which went from °C to °F.
    ParameterRecord& real = *dtm->ParameterData().Find(kRealValue);
    VariantClear(&real.unit);
    real.unit.vt = VT_UI4;
    real.unit.ulVal = kUnit;
    dtm->ParameterData().Find(kUnit)->value.uiVal = 1002;
    dtm->previousUnits[0] = 1001;
    const ScopedBstr conversion(u"relation(64,11)");

    update->HoldDependentUpdates(VARIANT_TRUE);
    ASSERT_EQ(S_OK, dtm->EvaluateRelation(kUnit, conversion.Get()));
    EXPECT_EQ(1.0f, real.value.fltVal) << "held while a document is stored";
    update->HoldDependentUpdates(VARIANT_FALSE);
    dtm->previousUnits[0] = 1001;

    dtm->onlineUploadRunning = true;
    Clear();
    ASSERT_EQ(S_OK, dtm->EvaluateRelation(kRealValue, conversion.Get()));
    EXPECT_EQ(1.0f, real.value.fltVal) << "the online upload converts nothing";
    EXPECT_TRUE(dtm->bulkUpdates.empty()) << "and holds its own bulk update";
    EXPECT_EQ((Notified{{9986, kRealValue}}), dtm->notifications) << "the refresh goes all the same";

    dtm->onlineUploadRunning = false;
    Clear();
    ASSERT_EQ(S_OK, dtm->EvaluateRelation(kRealValue, conversion.Get()));
    EXPECT_NEAR(33.8f, real.value.fltVal, 1e-5f);
    EXPECT_EQ(0x131u, real.stateFlags) << "a full store: marked changed";
    EXPECT_EQ((Notified{{9986, kRealValue}, {9986, kRealValue}}), dtm->notifications) << "the store's and the action's";
    EXPECT_EQ(1001u, dtm->previousUnits[0]) << "only the unit's own relation moves its previous unit";

    // Once the unit's relation has run, its previous unit is the current one: no second conversion.
    ASSERT_EQ(S_OK, dtm->EvaluateRelation(kUnit, conversion.Get()));
    EXPECT_NEAR(33.8f * 1.8f + 32.0f, real.value.fltVal, 1e-3f) << "converted again from the stale previous unit";
    EXPECT_EQ(1002u, dtm->previousUnits[0]);
    const float settled = real.value.fltVal;
    ASSERT_EQ(S_OK, dtm->EvaluateRelation(kUnit, conversion.Get()));
    EXPECT_EQ(settled, real.value.fltVal);

    // Values of another type and unit fields that name no unit parameter are only refreshed.
    dtm->previousUnits[0] = 1001;
    real.unit.ulVal = kByteValue;
    Clear();
    ASSERT_EQ(S_OK, dtm->EvaluateRelation(kRealValue, conversion.Get()));
    EXPECT_EQ(settled, real.value.fltVal);
    EXPECT_EQ((Notified{{9986, kRealValue}}), dtm->notifications);
}

TEST_F(RelationExpressionTest, TheStoreRunsTheRelationOfAChangedValueInsideItsOwnBulkUpdate)
{
    VariantClear(&dtm->ParameterData().Find(kConnection1)->relation);
    dtm->ParameterData().Find(kConnection1)->relation = ScopedVariant(u"relation(16,480)").Release();
    ASSERT_EQ(S_OK, access->SetParameterValue(kConnection1, ScopedVariant(LONG{1}).Get()));
    EXPECT_EQ(0x39u, Flags(kCompWire1));
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), dtm->bulkUpdates);

    // The data set's generic form runs "update(" expressions only.
    dtm->realRelations = false;
    EXPECT_EQ(S_FALSE, dtm->ParameterAccessImpl::RunParameterExpressions(kConnection1, 0));
    Clear();
    dtm->ParameterData().Find(kConnection1)->value.bVal = 0;
    EXPECT_EQ(S_OK, dtm->ParameterAccessImpl::RunParameterExpressions(kConnection1, 3));
    EXPECT_TRUE(dtm->notifications.empty());
    EXPECT_EQ(E_INVALIDARG, dtm->ParameterAccessImpl::RunParameterExpressions(kMissing, 1));

    VariantClear(&dtm->ParameterData().Find(kConnection1)->relation);
    dtm->ParameterData().Find(kConnection1)->relation = ScopedVariant(u"update(10)").Release();
    EffectLog().clear();
    dtm->state = 12;  // the device is read online only
    EXPECT_EQ(S_OK, dtm->ParameterAccessImpl::RunParameterExpressions(kConnection1, 1));
    EXPECT_EQ(std::vector<std::string>{"read 10"}, EffectLog());
}

TEST_F(RelationExpressionTest, TheDeviceClassFormRunsBothKindsAndAnswersTheLastFailure)
{
    ParameterRecord& connection = *dtm->ParameterData().Find(kConnection1);
    VariantClear(&connection.relation);
    connection.relation = ScopedVariant(u"relation(16,480)").Release();
    EXPECT_EQ(S_FALSE, access->RunParameterExpressions(kConnection1, 0));
    EXPECT_EQ(S_OK, access->RunParameterExpressions(kConnection1, 1)) << "no update( expression";
    EXPECT_TRUE(dtm->notifications.empty());
    EXPECT_EQ(S_OK, access->RunParameterExpressions(kConnection1, 3));
    EXPECT_EQ((Notified{{9995, kCompWire1}, {9995, kWriteRecord}}), dtm->notifications);
    EXPECT_EQ(E_INVALIDARG, access->RunParameterExpressions(kMissing, 2));

    VariantClear(&connection.relation);
    connection.relation = ScopedVariant(u"relation(1,480)").Release();
    EXPECT_EQ(E_INVALIDARG, access->RunParameterExpressions(kConnection1, 2));
}

TEST_F(RelationExpressionTest, HoldsAreCountedAndEachTakesABulkUpdate)
{
    dtm->realRelations = false;  // no device rules at the end: only the holds' own bulk updates
    VARIANT_BOOL held = VARIANT_TRUE;
    EXPECT_EQ(S_FALSE, update->HoldDependentUpdates(VARIANT_FALSE)) << "nothing to give back";
    ASSERT_EQ(S_OK, update->GetDependentUpdatesHeld(&held));
    EXPECT_EQ(VARIANT_FALSE, held);
    update->HoldDependentUpdates(VARIANT_TRUE);
    update->HoldDependentUpdates(VARIANT_TRUE);
    update->HoldDependentUpdates(VARIANT_FALSE);
    update->GetDependentUpdatesHeld(&held);
    EXPECT_EQ(VARIANT_TRUE, held) << "the outer hold is still in force";
    update->HoldDependentUpdates(VARIANT_FALSE);
    update->GetDependentUpdatesHeld(&held);
    EXPECT_EQ(VARIANT_FALSE, held);
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), dtm->bulkUpdates);
    EXPECT_EQ(E_POINTER, update->GetDependentUpdatesHeld(nullptr));
}

}  // namespace
}  // namespace k7140::test
