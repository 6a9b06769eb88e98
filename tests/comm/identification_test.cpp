// The check of the connected device after every connection (worker event 26): the device's
// manufacturer id and device id read through the test channel, and the verdict.
#include <algorithm>

#include "comm/online_through_worker.h"
#include "dtm/worker_request_record.h"

namespace k7140::test {
namespace {

std::u16string Hex(const std::string& text)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex;
    for (unsigned char c : text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

class Identification : public OnlineThroughWorker {
protected:
    void Device(const std::u16string& manufacturerHex, const std::string& deviceId)
    {
        device.Record(kPhysicalSlot, kManufacturerIdIndex) = manufacturerHex;
        device.Record(kPhysicalSlot, kDeviceIdIndex) = Hex(deviceId);
    }
    std::size_t CommandsOf(ULONG code) const { return std::count(self->commands.begin(), self->commands.end(), code); }
    // The verdicts of this kind the DTM took.
    std::size_t VerdictsOf(ULONG verdict) const
    {
        return std::count(self->verdicts.begin(), self->verdicts.end(), std::make_pair(verdict, S_OK));
    }
    bool Verdict() const { return VerdictsOf(kDeviceForeign) + VerdictsOf(kDeviceAccepted) > 0; }
};

TEST_F(Identification, AK7140WithTrailingBlanksIsAccepted)
{
    Device(u"002A", "K71.40          ");
    SetCommunication();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceAccepted) == 1; }));
    EXPECT_TRUE(Settles(12));
    EXPECT_EQ(CommandsOf(11), 0u);
    EXPECT_FALSE(self->State().wrongDeviceFound);
}

TEST_F(Identification, AnotherMakersDeviceTakesTheDtmOfflineAndIsMarked)
{
    Device(u"002B", "K71.40");
    SetCommunication();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceForeign) == 1; }));
    EXPECT_TRUE(Settles(9));
    EXPECT_TRUE(self->State().wrongDeviceFound);
    // Reconnected to a K71.40 once the disconnect job has ended, the mark goes again.
    ASSERT_TRUE(WorkerIdle());
    Device(u"002A", "K71.40");
    Reconnect();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceAccepted) == 1; }));
    EXPECT_TRUE(Settles(12));
    EXPECT_FALSE(self->State().wrongDeviceFound);
}

TEST_F(Identification, AShorterDeviceIdIsRefused)
{
    Device(u"002A", "K71.4");
    SetCommunication();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceForeign) == 1; }));
    EXPECT_TRUE(Settles(9));
}

// A check without a verdict would leave a device nobody accepted, to which every transfer is
// refused: the DTM goes offline and the user is told that the device could not be identified.
TEST_F(Identification, RecordsThatGiveNoIdsTakeTheDtmOfflineWithAMessage)
{
    struct Row {
        const char* name;
        std::u16string manufacturer;
        std::string deviceId;
    };
    const Row rows[] = {
        {"an empty manufacturer id", u"", "K71.40"},
        {"a 5-byte manufacturer id", u"000000002A", "K71.40"},
        {"a device id longer than 256 bytes", u"002A", std::string(257, 'K')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        self->commands.clear();
        self->verdicts.clear();
        self->reports.clear();
        self->onlineResults.clear();
        const std::size_t dialogs = log_->CallsOf("UserDialog").size();
        Device(row.manufacturer, row.deviceId);
        SetCommunication();
        ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceNotIdentified) == 1; }));
        EXPECT_TRUE(Settles(9));
        EXPECT_EQ(self->OnlineResultsOf(343), 1u);
        EXPECT_TRUE(self->ReportsOf(343).empty());  // the identification's reads stay out of the data set
        EXPECT_FALSE(Verdict());
        EXPECT_FALSE(self->State().wrongDeviceFound);
        const auto shown = log_->CallsOf("UserDialog");
        ASSERT_EQ(shown.size(), dialogs + 1);
        EXPECT_NE(shown.back().text.find(u"The connected device could not be identified."), std::u16string::npos);
        ASSERT_TRUE(WorkerIdle());
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->ReleaseCommunication(&result), S_OK);
        ASSERT_EQ(State(), 8);
    }
}

TEST_F(Identification, ADeviceIdOfAFull256BytesIsReadWithoutReadingPastIt)
{
    // The whole buffer is the id: its text, in the warning, ends at the buffer's end.
    Device(u"002A", std::string(256, 'X'));
    SetCommunication();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceForeign) == 1; }));
    EXPECT_TRUE(Settles(9));
}

// The check's reads are known by the ticket the DTM handed the worker with the check, never
// by the caller: inside the second connection's check, a read carrying the first one's ticket,
// none, or one the DTM never made reaches nothing; the check itself reaches its verdict.
TEST_F(Identification, OnlyTheRunningChecksTicketReachesTheDeviceBeforeTheVerdict)
{
    SetCommunication();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceAccepted) == 1; }));
    ASSERT_TRUE(Settles(12));
    const ULONG first = self->M().lastDeviceCheckTicket;
    ASSERT_NE(first, kNoDeviceCheck);
    GoOffline();
    ASSERT_TRUE(WorkerIdle());

    bool tried = false;
    OnRecordRequests([&](const ChannelRequest& request) {
        if (!tried && RequestAttribute(request.document, u"index") == u"26") {
            tried = true;
            const ULONG current = self->M().deviceCheckTicket;
            EXPECT_NE(current, first);
            EXPECT_TRUE(self->M().deviceCheckPending);
            const std::size_t requests = channel->Requests().size();
            const ScopedVariant tickets[] = {ScopedVariant(first), ScopedVariant(), ScopedVariant(ULONG{0}),
                                             ScopedVariant(current + 1), ScopedVariant(u"x")};
            for (const ScopedVariant& ticket : tickets) {
                ScopedVariant value;
                EXPECT_EQ(self->ReadForDeviceCheck(ticket.Get(), ScopedVariant(LONG{345}).Get(), value.Receive()), E_FAIL);
                EXPECT_EQ(value.type(), VT_EMPTY);
            }
            EXPECT_EQ(channel->Requests().size(), requests);
        }
        return device.AnswerTransaction(request);
    });
    Reconnect();
    ASSERT_TRUE(PumpUntil([&] { return VerdictsOf(kDeviceAccepted) == 2; }));
    EXPECT_TRUE(tried);
    EXPECT_TRUE(Settles(12));
    EXPECT_EQ(self->M().deviceCheckTicket, kNoDeviceCheck);  // the verdict ends it
}

TEST_F(Identification, OfflineNothingIsReadAndNothingDecided)
{
    Device(u"002B", "K99");
    SetState(9);
    ASSERT_EQ(self->M().worker.SendWorkerEvent(kEventIdentifyDevice, ScopedVariant()), S_OK);
    GoOffline();  // a later queued event: the identification has run before it
    EXPECT_TRUE(channel->RequestsOf("TransactionRequest").empty());
    EXPECT_FALSE(Verdict());
    EXPECT_EQ(State(), 9);
}

TEST_F(Identification, AForeignDeviceFoundWhileATransferIsHeldGoesOfflineRightAfterThatTransfer)
{
    Device(u"002B", "K71.40");
    // While the identification waits for its first read, the worker takes an upload request
    // (event 3 sent directly, as UploadRequest would); then the read is answered.
    bool hold = true;
    OnRecordRequests([&](const ChannelRequest& request) {
        ChannelReply reply = device.AnswerTransaction(request);
        if (hold && RequestAttribute(request.document, u"index") == u"26") {
            hold = false;
            reply.delivery = Delivery::Never;
            channel->Post([&] {
                WorkerRequestRecord upload(u"UP-1", u"");
                ScopedVariant data;
                ASSERT_EQ(SaveRecordToVariant(upload, data.Receive()), S_OK);
                EXPECT_EQ(self->M().worker.SendWorkerEvent(kEventUpload, data), S_OK);
                EXPECT_EQ(channel->DeliverHeld(0), S_OK);
            });
        }
        return reply;
    });
    SetCommunication();

    ASSERT_TRUE(PumpUntil([&] { return !log_->CallsOf("OnUploadFinished").empty(); }));
    EXPECT_TRUE(Settles(9));
    EXPECT_EQ(VerdictsOf(kDeviceForeign), 1u);
    EXPECT_TRUE(self->State().wrongDeviceFound);
    const auto offlineTold = [](const frame::RecordedCall& c) {
        return c.method == "OnOnlineStateChanged" && c.value == VARIANT_FALSE;
    };
    ASSERT_TRUE(PumpUntil([&] {
        const auto calls = log_->Calls();
        return std::any_of(calls.begin(), calls.end(), offlineTold);
    }));
    const auto calls = log_->Calls();
    const auto finished = std::find_if(calls.begin(), calls.end(),
                                       [](const frame::RecordedCall& c) { return c.method == "OnUploadFinished"; });
    EXPECT_LT(finished, std::find_if(calls.begin(), calls.end(), offlineTold));
    EXPECT_EQ(finished->value, VARIANT_FALSE);
}

}  // namespace
}  // namespace k7140::test
