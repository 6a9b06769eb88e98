// The value store's effects and their order, the transfer results, the state-flag writes
// and the device-access paths that end in the store.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dataset/store_test_dtm.h"
#include "dataset/value_store.h"
#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"

namespace k7140::test {
namespace {

using Log = std::vector<std::string>;

class ValueStoreTest : public ::testing::Test {
protected:
    // Each test gets a new DTM, so the log starts empty and every record holds the values
    // FinalConstruct gave it.
    void SetUp() override
    {
        dtm = CreateStoreTestDtm();
        ASSERT_EQ(dtm.As(&access), S_OK);
    }

    // The id goes in as a VARIANT, so the COM overload of SetParameterValue is the one called.
    HRESULT Set(ULONG id, const ScopedVariant& value)
    {
        ScopedVariant idValue(id);
        return access->SetParameterValue(idValue.Get(), value.Get());
    }
    // Find's result is dereferenced without a check, so only ids of the hand-made data set may be
    // passed.
    ParameterRecord& Record(ULONG id) { return *dtm->ParameterData().Find(static_cast<LONG>(id)); }

    StoreTestDtmPtr dtm;
    ComPtr<IParameterAccess2> access;
};

// The text "7" is converted to VT_UI1 7, which differs from 5, so every step runs and the flags
// gain 0x100, going from 0x31 to 0x131.
TEST_F(ValueStoreTest, AChangedValueRunsEveryEffectInOrder)
{
    EXPECT_EQ(Set(kByteValue, ScopedVariant(u"7")), S_OK);
    EXPECT_EQ(EffectLog(), (Log{"audit ByteValue (VT_UI1)", "hook5 10", "hook6 10", "notify 9986 10", "modified 1",
                                "relations 10 mask 3"}));
    EXPECT_EQ(Record(kByteValue).value.vt, VT_UI1);
    EXPECT_EQ(Record(kByteValue).value.bVal, 7);
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x131u);
    EXPECT_EQ(dtm->notificationCodeTypes, (std::vector<VARTYPE>{VT_UI4}));
}

// LONG 5 against the stored VT_UI1 5 counts as unchanged, so no audit, hook, flag or relation
// follows, only the notification.
TEST_F(ValueStoreTest, AnUnchangedValueIsOnlyShownAgain)
{
    EXPECT_EQ(Set(kByteValue, ScopedVariant(static_cast<LONG>(5))), S_OK);
    EXPECT_EQ(EffectLog(), (Log{"notify 9986 10"}));
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x31u);
}

// Calls StoreValue directly and gets the same effects as a changed value, without "modified 1" and
// without the 0x100 bit.
TEST_F(ValueStoreTest, WithoutTheChangeMarkNoFlagAndNoModifiedReport)
{
    ScopedVariant seven(static_cast<LONG>(7));
    EXPECT_EQ(dtm->StoreValue(kByteValue, seven.Get(), kDoNotMarkChanged), S_OK);
    EXPECT_EQ(EffectLog(), (Log{"audit ByteValue (VT_UI1)", "hook5 10", "hook6 10", "notify 9986 10",
                                "relations 10 mask 3"}));
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x31u);
}

// Live is not saved with the data set, so its flag is set but NotifyParameterChanged is never
// called.
TEST_F(ValueStoreTest, ALiveValueIsMarkedButDoesNotModifyTheDataSet)
{
    EXPECT_EQ(Set(kLive, ScopedVariant(static_cast<LONG>(3))), S_OK);
    EXPECT_EQ(Record(kLive).stateFlags, 0x131u);
    EXPECT_EQ(dtm->modifiedCalls, 0);
}

// Texts are converted to the record's type: an empty text is 0 for a number, and for a byte array
// each two hex digits make one byte.
TEST_F(ValueStoreTest, ValuesAreConvertedToTheRecordTypeOrRefused)
{
    struct Row {
        ULONG id;
        const char16_t* text;
        HRESULT expected;
    };
    const Row rows[] = {
        {kByteValue, u"", S_OK},                 // an empty text is 0
        {kByteValue, u"300", DISP_E_OVERFLOW},   // nothing stored
        {kBytes, u"0A0B", S_OK},
        {kBytes, u"0A0", E_INVALIDARG},
        {kBytes, u"0G", E_INVALIDARG},
    };
    // The log is cleared for each row, so a refused row is seen to leave no effect at all.
    for (const Row& row : rows) {
        EffectLog().clear();
        EXPECT_EQ(Set(row.id, ScopedVariant(row.text)), row.expected) << std::string(row.text, row.text + 3);
        if (FAILED(row.expected)) {
            EXPECT_TRUE(EffectLog().empty());
        }
    }
    // The empty text stored 0, and the overflowing "300" left it there.
    EXPECT_EQ(Record(kByteValue).value.bVal, 0);
    // "0A0B" gave two bytes, and the odd-length and non-hex texts that followed did not replace
    // them.
    const VARIANT& bytes = Record(kBytes).value;
    ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    ASSERT_EQ(bytes.parray->rgsabound[0].cElements, 2u);
    EXPECT_EQ(static_cast<BYTE*>(bytes.parray->pvData)[0], 0x0A);
    EXPECT_EQ(static_cast<BYTE*>(bytes.parray->pvData)[1], 0x0B);
}

// A failing beforeStore hook stops the store before the value is written, so it stays 5.
TEST_F(ValueStoreTest, FailingHooksStopTheStoreWhereTheyStand)
{
    Record(kByteValue).hooks.beforeStore = FailingHook;
    EXPECT_EQ(Set(kByteValue, ScopedVariant(static_cast<LONG>(7))), E_FAIL);
    EXPECT_EQ(Record(kByteValue).value.bVal, 5);

    // A failing afterStore hook comes after the write, so 8 is kept, but the log ends at the hook
    // with no notification, flag or relations.
    Record(kByteValue).hooks.beforeStore = LoggingHook5;
    Record(kByteValue).hooks.afterStore = FailingHook;
    EffectLog().clear();
    EXPECT_EQ(Set(kByteValue, ScopedVariant(static_cast<LONG>(8))), E_FAIL);
    EXPECT_EQ(Record(kByteValue).value.bVal, 8);  // stored, but not marked or related
    EXPECT_EQ(EffectLog(), (Log{"audit ByteValue (VT_UI1)", "hook5 10", "failing hook 10"}));
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x31u);
}

// Set returns the broadcast's error, yet the modified report and the relations still run after it.
TEST_F(ValueStoreTest, AFailingBroadcastDoesNotStopTheChangeMarkOrTheRelations)
{
    dtm->broadcastResult = E_UNEXPECTED;
    EXPECT_EQ(Set(kByteValue, ScopedVariant(static_cast<LONG>(7))), E_UNEXPECTED);
    EXPECT_EQ(EffectLog(), (Log{"audit ByteValue (VT_UI1)", "hook5 10", "hook6 10", "notify 9986 10", "modified 1",
                                "relations 10 mask 3"}));
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x131u);
}

// Entry 0 of the log is the audit and entry 1 is the afterStore hook, which already sees 1001, the
// unit before the change, in previousUnits.
TEST_F(ValueStoreTest, AUnitParameterRemembersItsPreviousUnitBeforeItsAfterStoreHook)
{
    EXPECT_EQ(Set(kUnit, ScopedVariant(static_cast<LONG>(1002))), S_OK);
    EXPECT_EQ(EffectLog()[1], "hook6 20 previous=1001");
    EXPECT_EQ(dtm->previousUnits[0], 1001u);
}

// The audit name adds the name of the VARTYPE to the parameter's name, and the old and new values
// pass as text.
TEST_F(ValueStoreTest, TheAuditEntryNamesTheTypeAndPassesPlainTexts)
{
    // The audit trail escapes what it writes into its document: the texts arrive as they are.
    EXPECT_EQ(Set(kTag, ScopedVariant(u"B<&>")), S_OK);
    ASSERT_EQ(dtm->audits.size(), 1u);
    EXPECT_TRUE(dtm->audits[0].descriptorNull);
    EXPECT_EQ(dtm->audits[0].name, u"Tag (VT_BSTR)");
    EXPECT_EQ(dtm->audits[0].from, u"A");
    EXPECT_EQ(dtm->audits[0].to, u"B<&>");
    EXPECT_EQ(Set(kTag, ScopedVariant(u"O'Neil \"C\"")), S_OK);
    ASSERT_EQ(dtm->audits.size(), 2u);
    EXPECT_EQ(dtm->audits[1].from, u"B<&>");
    EXPECT_EQ(dtm->audits[1].to, u"O'Neil \"C\"");
    // Dropping the second entry leaves one, so the sizes below count only the Bytes stores.
    dtm->audits.pop_back();

    // The first value of an empty parameter has no old value of its type: no entry.
    EXPECT_EQ(Set(kBytes, ScopedVariant(u"0102")), S_OK);
    EXPECT_EQ(dtm->audits.size(), 1u);
    EXPECT_EQ(Set(kBytes, ScopedVariant(u"0A")), S_OK);
    ASSERT_EQ(dtm->audits.size(), 2u);
    // An array type is named with VT_ARRAY after its element type, and byte values appear as hex
    // text.
    EXPECT_EQ(dtm->audits[1].name, u"Bytes (VT_UI1 | VT_ARRAY)");
    EXPECT_EQ(dtm->audits[1].from, u"0102");
    EXPECT_EQ(dtm->audits[1].to, u"0A");
}

// The answer 120 lies outside 0..100 and is stored all the same. The test expects the flags to go
// from 0x33 to 0x135, a 9995 notification and one finished transfer.
TEST_F(ValueStoreTest, AGoodTransferResultKeepsTheFlagsTheStoreComputed)
{
    Record(kByteValue).stateFlags = 0x33;  // to be downloaded
    ScopedVariant id(kByteValue), outOfRange(static_cast<LONG>(120), VT_UI1);
    EXPECT_EQ(access->SetTransferResult(VARIANT_TRUE, id.Get(), outOfRange.Get(), nullptr), S_OK);
    EXPECT_EQ(Record(kByteValue).value.bVal, 120);
    // Invalid and changed stay; the device holds the value now.
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x135u);
    EXPECT_EQ(dtm->notifications.back(), std::make_pair(ULONG{9995}, kByteValue));
    EXPECT_EQ(dtm->finishedTransfers, (std::vector<ULONG>{kByteValue}));
    EXPECT_TRUE(dtm->LastTransfer().succeeded);
}

// Whether a result stays out of the data set is its request's to say, not the parameter's
// flag 0x200: another answer for the parameter while its online transfer runs is stored as
// any other.
TEST_F(ValueStoreTest, TheOnlineBracketKeepsNoResultOutOfTheDataSet)
{
    // Even with 0x200 set on the record, a good answer still lands in the value.
    ScopedVariant id(kByteValue), value(static_cast<LONG>(9));
    Record(kByteValue).stateFlags |= 0x200;
    EXPECT_EQ(access->SetTransferResult(VARIANT_TRUE, id.Get(), value.Get(), nullptr), S_OK);
    EXPECT_EQ(Record(kByteValue).value.bVal, 9);
    EXPECT_EQ(dtm->finishedTransfers.size(), 1u);
}

// The failure text is passed on unchanged to BroadcastMessage and, through command 16, to the
// reporter; its %s is not formatted.
TEST_F(ValueStoreTest, AFailedTransferIsToldToTheUserInterfacesAndReportedAsItIs)
{
    ScopedVariant id(kByteValue), value;
    ScopedBstr text(u"read failed: 100%s done");
    EXPECT_EQ(access->SetTransferResult(VARIANT_FALSE, id.Get(), value.Get(), text.Get()), S_OK);
    EXPECT_EQ(dtm->messages, (std::vector<std::u16string>{u"read failed: 100%s done"}));
    EXPECT_EQ(dtm->reports, (std::vector<std::u16string>{u"read failed: 100%s done"}));
    EXPECT_FALSE(dtm->LastTransfer().succeeded);
    EXPECT_EQ(dtm->finishedTransfers.size(), 1u);

    // An unknown id gives E_INVALIDARG, and an id text that is not a number gives
    // DISP_E_TYPEMISMATCH.
    ScopedVariant missing(kMissing);
    EXPECT_EQ(access->SetTransferResult(VARIANT_TRUE, missing.Get(), value.Get(), nullptr), E_INVALIDARG);
    ScopedVariant badId(u"abc");
    EXPECT_EQ(access->SetTransferResult(VARIANT_TRUE, badId.Get(), value.Get(), nullptr), DISP_E_TYPEMISMATCH);
}

// Unknown ids and kNoParameterId are refused before any notification. A write replaces the whole
// word, turning 0x31 into 0x04, and notifies with a VT_I4 code.
TEST_F(ValueStoreTest, StateFlagWritesReplaceTheWordAndTellTheUserInterfaces)
{
    EXPECT_EQ(dtm->SetParameterStateFlags(kMissing, 0x1), E_INVALIDARG);
    EXPECT_EQ(dtm->SetParameterStateFlags(kNoParameterId, 0x1), E_INVALIDARG);
    EXPECT_TRUE(dtm->notifications.empty());
    EXPECT_EQ(dtm->SetParameterStateFlags(kByteValue, 0x04), S_OK);
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x04u);
    EXPECT_EQ(dtm->notifications, (std::vector<std::pair<ULONG, ULONG>>{{9995, kByteValue}}));
    EXPECT_EQ(dtm->notificationCodeTypes, (std::vector<VARTYPE>{VT_I4}));
}

// State 5 takes the offline path, so the value is stored and the record is marked for the
// download: 1002 against 1001 gives 0x133.
TEST_F(ValueStoreTest, ApplyOfflineMarksWritableDeviceParametersForTheDownload)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    ScopedVariant other(static_cast<LONG>(1002)), same(static_cast<LONG>(1001));
    EXPECT_EQ(access->ApplyParameterValue(kUnit, other.Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(Record(kUnit).stateFlags, 0x133u);
    EXPECT_EQ(dtm->notifications.back(), std::make_pair(ULONG{9995}, kUnit));

    // Applying the value the record already holds sets 0x02 again but not 0x100, so 0x31 becomes
    // 0x33.
    Record(kUnit).stateFlags = 0x31;
    EXPECT_EQ(access->ApplyParameterValue(kUnit, other.Get(), &done), S_OK);  // the value it holds
    EXPECT_EQ(Record(kUnit).stateFlags, 0x33u);

    // A read-only device parameter is stored and never waits for a download.
    Record(kReadOnly).stateFlags = 0x12;
    EXPECT_EQ(access->ApplyParameterValue(kReadOnly, other.Get(), &done), E_FAIL);  // 1002 overflows VT_UI1
    // Nine fits in VT_UI1 and is stored, and the 0x02 set before is cleared.
    ScopedVariant nine(static_cast<LONG>(9));
    EXPECT_EQ(access->ApplyParameterValue(kReadOnly, nine.Get(), &done), S_OK);
    EXPECT_EQ(Record(kReadOnly).stateFlags & 0x02u, 0u);
    EXPECT_EQ(Record(kReadOnly).value.bVal, 9);
}

// State 12 takes the online path: the value goes to the device between beforeWrite and afterWrite,
// and the fake's write stores nothing back.
TEST_F(ValueStoreTest, ApplyOnlineWritesThroughTheDeviceBetweenTheWriteHooks)
{
    dtm->state = 12;
    VARIANT_BOOL done = VARIANT_FALSE;
    ScopedVariant seven(static_cast<LONG>(7));
    EXPECT_EQ(access->ApplyParameterValue(kByteValue, seven.Get(), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(EffectLog(), (Log{"hook3 10", "write 10", "hook4 10"}));
    EXPECT_EQ(Record(kByteValue).value.bVal, 5);  // enters with the device's answer
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x31u);
}

// In state 5 nothing is read. In state 12 each listed id is read once, in list order. An unclosed
// list or an unknown id gives E_INVALIDARG.
TEST_F(ValueStoreTest, UpdateExpressionsReadEachListedParameter)
{
    ScopedBstr both(u"update(10,70)"), one(u"update(10)"), bare(u"update(");
    EXPECT_EQ(access->ApplyUpdateExpression(0, both.Get()), S_OK);
    EXPECT_TRUE(EffectLog().empty());  // offline the device is not read
    dtm->state = 12;
    EXPECT_EQ(access->ApplyUpdateExpression(0, both.Get()), S_OK);
    EXPECT_EQ(access->ApplyUpdateExpression(0, one.Get()), S_OK);
    EXPECT_EQ(EffectLog(), (Log{"read 10", "read 70", "read 10"}));
    EXPECT_EQ(access->ApplyUpdateExpression(0, bare.Get()), E_INVALIDARG);
    ScopedBstr unknown(u"update(999)");
    EXPECT_EQ(access->ApplyUpdateExpression(0, unknown.Get()), E_INVALIDARG);
}

// Types 7 and 0 are refused, as is an unknown id. Tag, which has no hooks, answers S_FALSE.
TEST_F(ValueStoreTest, HookCallsByType)
{
    EXPECT_EQ(dtm->InvokeParameterHook(kByteValue, 7), E_INVALIDARG);
    EXPECT_EQ(dtm->InvokeParameterHook(kByteValue, 0), E_INVALIDARG);
    EXPECT_EQ(dtm->InvokeParameterHook(kMissing, 6), E_INVALIDARG);
    EXPECT_EQ(dtm->InvokeParameterHook(kTag, 6), S_FALSE);
    EXPECT_EQ(dtm->InvokeParameterHook(kByteValue, 6), S_OK);
    EXPECT_EQ(EffectLog(), (Log{"hook6 10"}));  // with the DTM's own IParameterAccess2
}

// At user level 2, ByteValue, which needs level 4, loses bit 0x01 (0x31 becomes 0x30), while Tag,
// which needs level 2, keeps its flags.
TEST_F(ValueStoreTest, AUserLevelBelowTheRequiredOneTakesAwayEditing)
{
    Record(kByteValue).requiredUserLevel = 4;
    Record(kTag).requiredUserLevel = 2;
    EXPECT_EQ(ApplyUserLevelToStateFlags(dtm->ParameterData(), 2), S_OK);
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x30u);
    EXPECT_EQ(Record(kTag).stateFlags, 0x71u);
    EXPECT_EQ(ApplyUserLevelToStateFlags(dtm->ParameterData(), 8), S_OK);
    EXPECT_EQ(Record(kByteValue).stateFlags, 0x30u);  // never set again here
}

// A VARIANT of type vt holding `bits` in its first bytes: the values a record may be given
// bit for bit, NaN payloads and negative zeros among them.
template <class T>
ScopedVariant Bits(VARTYPE vt, T bits)
{
    // The whole 8-byte value field is zeroed first, so a narrower T leaves the bytes after it at
    // 0, and two values differ only where their bits do. vt is set last.
    ScopedVariant value;
    VARIANT* slot = value.Receive();
    slot->ullVal = 0;
    std::memcpy(&slot->llVal, &bits, sizeof bits);
    slot->vt = vt;
    return value;
}
// A DECIMAL covers the whole VARIANT, with its reserved field where vt lies, so vt is set after
// the copy. Decimal(2, 0, 1, 5) holds (2^64 + 5) / 100.
ScopedVariant Decimal(BYTE scale, BYTE sign, ULONG high, ULONGLONG low)
{
    ScopedVariant value;
    VARIANT* slot = value.Receive();
    const DECIMAL decimal{0, scale, sign, high, low};
    std::memcpy(static_cast<void*>(slot), &decimal, sizeof decimal);
    slot->vt = VT_DECIMAL;
    return value;
}
// An empty vector has no bytes to copy, so the copy is skipped.
ScopedVariant ByteArray(std::vector<BYTE> bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->pvData, bytes.data(), bytes.size());
    return ScopedVariant(array);
}
// Builds a value of the given type with an all-zero payload.
ScopedVariant Typed(VARTYPE vt) { return Bits(vt, ULONGLONG{0}); }

// The store's rule for an unchanged value over every type a record may be given: each value is
// unchanged against a copy of itself and changed against a neighbour, which differs in one bit,
// one character or one byte, or only in its type. Dates 0.1 s apart, 64-bit numbers, currencies
// and decimals are told apart as well, which IsVariantEqual does not do.
TEST(UnchangedValue, SameTypeAndSameContentBitForBit)
{
    // DATE counts days, so 0.1 / 86400 of a day is 0.1 seconds.
    const double day = 45000.5;
    // Each row's value and neighbour are built bit for bit, so only the comparison decides.
    const struct {
        const char* name;
        ScopedVariant value;
        ScopedVariant neighbour;
    } rows[] = {
        {"empty", ScopedVariant(), Typed(VT_NULL)},
        {"null", Typed(VT_NULL), ScopedVariant()},
        {"I1", Bits(VT_I1, std::int8_t{-128}), Bits(VT_I1, std::int8_t{-127})},
        {"UI1", Bits(VT_UI1, BYTE{255}), Bits(VT_UI1, BYTE{254})},
        {"UI1 against I1", Bits(VT_UI1, BYTE{5}), Bits(VT_I1, BYTE{5})},
        {"I2", Bits(VT_I2, std::int16_t{-32768}), Bits(VT_I2, std::int16_t{-32767})},
        {"UI2", Bits(VT_UI2, std::uint16_t{65535}), Bits(VT_UI2, std::uint16_t{65534})},
        {"BOOL", Bits(VT_BOOL, std::int16_t{-1}), Bits(VT_BOOL, std::int16_t{0})},
        {"I4", Bits(VT_I4, std::int32_t{-2147483647 - 1}), Bits(VT_I4, std::int32_t{-2147483647})},
        {"UI4", Bits(VT_UI4, std::uint32_t{0xFFFFFFFF}), Bits(VT_UI4, std::uint32_t{0xFFFFFFFE})},
        {"UI4 against I4", Bits(VT_UI4, std::uint32_t{7}), Bits(VT_I4, std::uint32_t{7})},
        {"INT", Bits(VT_INT, std::int32_t{-5}), Bits(VT_INT, std::int32_t{-4})},
        {"UINT", Bits(VT_UINT, std::uint32_t{5}), Bits(VT_UINT, std::uint32_t{4})},
        {"ERROR", Bits(VT_ERROR, std::uint32_t{0x80004005}), Bits(VT_ERROR, std::uint32_t{0x80004004})},
        {"I8", Bits(VT_I8, std::int64_t{-9223372036854775807 - 1}), Bits(VT_I8, std::int64_t{-9223372036854775807})},
        {"UI8", Bits(VT_UI8, std::uint64_t{0xFFFFFFFFFFFFFFFF}), Bits(VT_UI8, std::uint64_t{0xFFFFFFFFFFFFFFFE})},
        {"UI8 against I8", Bits(VT_UI8, std::uint64_t{9}), Bits(VT_I8, std::uint64_t{9})},
        {"CY", Bits(VT_CY, std::int64_t{25000}), Bits(VT_CY, std::int64_t{25001})},
        {"R4 zero", Bits(VT_R4, std::uint32_t{0x00000000}), Bits(VT_R4, std::uint32_t{0x80000000})},
        {"R4 NaN payload", Bits(VT_R4, std::uint32_t{0x7FC12345}), Bits(VT_R4, std::uint32_t{0x7FC12344})},
        {"R4 subnormal", Bits(VT_R4, std::uint32_t{0x00000001}), Bits(VT_R4, std::uint32_t{0x00000002})},
        {"R8 zero", Bits(VT_R8, std::uint64_t{0x8000000000000000}), Bits(VT_R8, std::uint64_t{0})},
        {"R8 NaN payload", Bits(VT_R8, std::uint64_t{0xFFF8000000000001}), Bits(VT_R8, std::uint64_t{0xFFF8000000000002})},
        {"R8 against R4", Bits(VT_R8, std::uint64_t{0}), Bits(VT_R4, std::uint64_t{0})},
        {"DATE 0.1 s apart", Bits(VT_DATE, day), Bits(VT_DATE, day + 0.1 / 86400)},
        {"DATE against R8", Bits(VT_DATE, day), Bits(VT_R8, day)},
        {"DECIMAL", Decimal(2, 0, 1, 5), Decimal(2, 0, 1, 6)},
        {"DECIMAL scale", Decimal(1, 0, 0, 10), Decimal(0, 0, 0, 10)},
        {"DECIMAL sign", Decimal(0, 0x80, 0, 1), Decimal(0, 0, 0, 1)},
        {"BSTR", ScopedVariant(u"ab"), ScopedVariant(u"ac")},
        {"BSTR length", ScopedVariant(u"ab"), ScopedVariant(std::u16string_view(u"ab\0", 3))},
        {"empty BSTR", ScopedVariant(u""), ScopedVariant(u" ")},
        {"BSTR against byte array", ScopedVariant(u"0A"), ByteArray({0x0A})},
        {"byte array", ByteArray({0x0A, 0xFF}), ByteArray({0x0A, 0xFE})},
        {"byte array length", ByteArray({0x0A}), ByteArray({0x0A, 0x00})},
        {"empty byte array", ByteArray({}), ByteArray({0x00})},
    };
    // A fresh copy must compare unchanged, and the neighbour must compare changed in both argument
    // orders.
    for (const auto& row : rows) {
        const ScopedVariant copy(row.value.Get());
        EXPECT_TRUE(IsUnchangedValue(row.value.Get(), copy.Get())) << row.name;
        EXPECT_FALSE(IsUnchangedValue(row.value.Get(), row.neighbour.Get())) << row.name;
        EXPECT_FALSE(IsUnchangedValue(row.neighbour.Get(), row.value.Get())) << row.name;
    }
    // A null text holds the same characters as an empty one.
    ScopedVariant null;
    null.Receive()->vt = VT_BSTR;
    EXPECT_TRUE(IsUnchangedValue(null.Get(), ScopedVariant(u"").Get()));
}

}  // namespace
}  // namespace k7140::test
