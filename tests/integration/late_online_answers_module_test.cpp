// The DTM's online values (IOnlineParameterAccess) against the simulated K71.40 when the
// device answers after the DTM has given up: the late answer is the timed-out request's
// alone, and the data set, its flags and the pages stay as they were. The channel holds the
// answer until the DTM has given up, however the threads run.
#include "integration/online_module.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "interfaces/IServiceCommand.h"

namespace k7140::test {
namespace {

constexpr ULONG kTag = 317;            // carried by its read record 318, written through 319
constexpr ULONG kTagReadRecord = 318;
constexpr DWORD kShortTimeoutMs = 100;   // while an answer is held
constexpr DWORD kUsualTimeoutMs = 20000;  // otherwise: every answer comes long before
constexpr DWORD kFlagDiffers = 0x02;

class LateOnlineAnswers : public OnlineModule {
protected:
    // Online with an edited tag not yet downloaded, the DTM's own object, whose wait a test
    // can shorten.
    void SetUp() override
    {
        Start(u"planningEngineer", {}, true);
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(access_->WriteDeviceParameter(kTag, ScopedVariant(u"Edited offline"), &done), S_OK);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(PumpUntil([&] { return State() == 12; }));
        ASSERT_TRUE(Checked());
        ASSERT_EQ(TagText(), u"Edited offline");
        ASSERT_NE(StateFlags(kTag) & kFlagDiffers, 0u);
        online_ = configured_->As<IOnlineParameterAccess>();
    }
    void TearDown() override
    {
        online_.Reset();
        OnlineModule::TearDown();
    }

    std::u16string TagText()
    {
        const ScopedVariant tag = Value(kTag);
        return tag.type() == VT_BSTR ? std::u16string(tag.Get().bstrVal, SysStringLen(tag.Get().bstrVal)) : u"";
    }
    // The answer to the next request of the kind at the record is held until
    // LateAnswerDelivered, the DTM's wait shortened meanwhile. Every other answer comes inside
    // its request: none of them has to come through the frame's queue within that short wait.
    void AnswerTheNextLate(frame::RequestKind kind, ULONG record)
    {
        const auto [slot, index] = Place(record);
        Channel().AddFault(frame::ChannelFault(kind).At(slot, index).Deliver(frame::Delivery::Held));
        Channel().AddFault(frame::ChannelFault(frame::RequestKind::Transaction).Times(1000).Deliver(frame::Delivery::Inline));
        self_->CommunicationState().transactionTimeoutMs = kShortTimeoutMs;
    }
    void AnswerTheNextReadLate(ULONG record) { AnswerTheNextLate(frame::RequestKind::Read, record); }
    // Once the DTM has given up: the held answer delivered, and what the worker had to tell
    // the frame told. The DTM waits as long as usual again.
    bool LateAnswerDelivered()
    {
        Channel().ClearFaults();
        self_->CommunicationState().transactionTimeoutMs = kUsualTimeoutMs;
        return Channel().LetHeldAnswersGo() == 1 &&
               PumpUntil([&] { return Channel().ScheduledAnswers() == 0 && Channel().PendingInvokeIds() == 0; }) &&
               WorkerToldAll();
    }
    void ExpectTheEditAsItWas(std::size_t changesBefore)
    {
        EXPECT_EQ(TagText(), u"Edited offline");
        EXPECT_NE(StateFlags(kTag) & kFlagDiffers, 0u);
        EXPECT_EQ(StateFlags(kTagReadRecord) & 0x200u, 0u);
        EXPECT_EQ(Log()->CallsOf("OnParameterChanged").size(), changesBefore);  // nothing told to the frame
    }

    ComPtr<IOnlineParameterAccess> online_;
};

TEST_F(LateOnlineAnswers, ATimedOutOnlineReadsLateAnswerLeavesTheEditedTag)
{
    const std::size_t changes = Log()->CallsOf("OnParameterChanged").size();
    Device().SetRecordBytes(Place(kTagReadRecord).first, Place(kTagReadRecord).second,
                            Bytes(32, static_cast<BYTE>('D')));
    AnswerTheNextReadLate(kTagReadRecord);
    ScopedVariant value;
    EXPECT_EQ(online_->ReadOnlineValue(ScopedVariant(kTagReadRecord).Get(), value.Receive()), E_ABORT);
    ASSERT_TRUE(LateAnswerDelivered());
    ExpectTheEditAsItWas(changes);

    // An ordinary read of the record afterwards stores the device's tag, as it should.
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(access_->ReadDeviceParameterAndWait(kTagReadRecord, &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(TagText().substr(0, 3), u"DDD");
}

TEST_F(LateOnlineAnswers, ATimedOutOnlineWritesLateAnswerLeavesTheStoredValue)
{
    const std::size_t changes = Log()->CallsOf("OnParameterChanged").size();
    const ULONG writeRecord = 319;
    AnswerTheNextLate(frame::RequestKind::Write, writeRecord);
    const DWORD recordFlags = StateFlags(writeRecord);
    EXPECT_EQ(online_->WriteOnlineValue(ScopedVariant(writeRecord).Get(), ByteArray(Bytes(32, 'W')).Get()), E_ABORT);
    ASSERT_TRUE(LateAnswerDelivered());
    ExpectTheEditAsItWas(changes);
    EXPECT_EQ(StateFlags(writeRecord), recordFlags);
}

// The DTM's own users of online reads: the online compare, the device status and the check
// of the connected device. Each reads a record whose answer comes after the DTM gave up; the
// device holds other bytes than the data set, and the late answer changes none of it. The
// check, left without a verdict, takes the DTM offline.
enum class OnlineReader { Compare, DeviceStatus, DeviceCheck };

struct LateReaderCase {
    const char* name;
    OnlineReader reader;
    ULONG record;  // the record whose read is answered late
    LONG stateAfter;
};

class LateAnswersOfTheDtmsOwnReads : public LateOnlineAnswers, public ::testing::WithParamInterface<LateReaderCase> {
protected:
    void Run(OnlineReader reader)
    {
        ScopedBstr document;
        switch (reader) {
        case OnlineReader::Compare:
            EXPECT_EQ(static_cast<IDtmOnlineDiagnosis*>(self_)->Compare(document.Receive()), S_OK);
            break;
        case OnlineReader::DeviceStatus:
            EXPECT_EQ(static_cast<IDtmOnlineDiagnosis*>(self_)->GetDeviceStatus(document.Receive()), S_OK);
            break;
        case OnlineReader::DeviceCheck: {
            constexpr ULONG kCommandIdentifyDevice = 26;
            const ComPtr<IServiceCommand> command = configured_->As<IServiceCommand>();
            ASSERT_NE(command, nullptr);
            EXPECT_EQ(command->ExecuteCommand(ScopedVariant(kCommandIdentifyDevice), ScopedVariant()), S_OK);
            break;
        }
        }
    }
};

TEST_P(LateAnswersOfTheDtmsOwnReads, LeaveTheEditedTagAndTheRecordAsTheyWere)
{
    const LateReaderCase& row = GetParam();
    const std::size_t changes = Log()->CallsOf("OnParameterChanged").size();
    const Bytes stored = DataSetBytes(row.record);
    ASSERT_FALSE(stored.empty());
    Bytes other = stored;
    for (BYTE& byte : other)
        byte = static_cast<BYTE>(byte ^ 0x5A);
    const auto [slot, index] = Place(row.record);
    Device().SetRecordBytes(slot, index, other);
    const DWORD flags = StateFlags(row.record);
    AnswerTheNextReadLate(row.record);
    const std::size_t from = Channel().Requests().size();

    Run(row.reader);
    ASSERT_TRUE(PumpUntil([&] { return !Requests(row.record, from).empty(); }));  // the late read was made
    ASSERT_TRUE(WorkerToldAll());  // the device check, which the worker runs, has given up
    ASSERT_TRUE(LateAnswerDelivered());
    EXPECT_EQ(Requests(row.record, from).size(), 1u);
    ExpectTheEditAsItWas(changes);
    EXPECT_EQ(DataSetBytes(row.record), stored);
    EXPECT_EQ(StateFlags(row.record), flags);
    EXPECT_TRUE(PumpUntil([&] { return State() == row.stateAfter; }));
}

INSTANTIATE_TEST_SUITE_P(
    OnlineReaders, LateAnswersOfTheDtmsOwnReads,
    ::testing::Values(LateReaderCase{"Compare", OnlineReader::Compare, kTagReadRecord, 12},
                      LateReaderCase{"DeviceStatus", OnlineReader::DeviceStatus, kTagReadRecord, 12},
                      LateReaderCase{"DeviceCheck", OnlineReader::DeviceCheck, 343, 9}),
    [](const ::testing::TestParamInfo<LateReaderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k7140::test
