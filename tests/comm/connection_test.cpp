// Connecting and disconnecting through the frame's channel, and the frame's abort: every
// outcome of the answers, inline and posted, what the DTM keeps and which state it takes.
#include "comm/comm_test_dtm.h"

namespace k7140::test {
namespace {

const std::u16string kStart =
    u"<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";

using Connections = CommunicationTest;

struct AnswerRow {
    const char* what;
    std::u16string answer;
    HRESULT atFrame;     // what the DTM's callback answered
    LONG state;          // afterwards
    bool connected;      // a reference kept
    const char16_t* hookText;
};

TEST_F(Connections, ConnectAnswersTakeTheDtmOnlineOrLeaveItOffline)
{
    const std::u16string reference = device.reference;
    const AnswerRow rows[] = {
        {"success", ConnectResponseDocument(reference, 0, 126), S_OK, 12, true, u""},
        {"an error code of zeros", ConnectResponseDocument(reference, 0, 126, u"000000"), S_OK, 12, true, u""},
        // Kept as it comes; a GUID's 32 digits without hyphens never compare as the same later.
        {"a reference of another length", ConnectResponseDocument(u"6F1C2E3A0B4D4E5F8A9B0C1D2E3F4A5B"), S_OK, 12, true,
         u""},
        {"a communication error", CommunicationErrorDocument(u"0A", u"Timeout"), S_OK, 9, false,
         u"ERROR: errorCode = 0A descr = Timeout"},
        {"a DP-V1 error", ConnectResponseDocument(reference, 0, 126, u"80B600"), S_OK, 9, false,
         u"ErrorCode 80B600 received! Access denied (ConnectRequest)"},
        {"no errorCode",
         kStart + u"<ConnectResponse communicationReference=\"" + reference + u"\" api=\"0\" busAddress=\"1\"/></FDT>",
         E_FAIL, 9, false, u"Error retrieving xml parameter \"errorCode\""},
        {"no api",
         kStart + u"<ConnectResponse errorCode=\"\" communicationReference=\"" + reference + u"\" busAddress=\"1\"/></FDT>",
         E_FAIL, 9, false, u"XML Error!"},
        // The schema types the reference as a GUID: an empty one fails the validating load.
        {"an empty reference", ConnectResponseDocument(u""), E_FAIL, 9, false, u"Error loading ConnectResponse Xml Document"},
        {"not a document", u"<FDT", E_FAIL, 9, false, u"Error loading ConnectResponse Xml Document"},
        {"not valid", kStart + u"<ConnectResponse colour=\"red\"/></FDT>", E_FAIL, 9, false,
         u"Error loading ConnectResponse Xml Document"},
    };
    for (Delivery delivery : {Delivery::Inline, Delivery::Posted}) {
        for (const AnswerRow& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (delivery == Delivery::Inline ? " inline" : " posted"));
            Comm().reference.Reset();
            self->connectsFinished.clear();
            self->identifications = 0;
            const std::size_t delivered = channel->Delivered().size();
            channel->onConnect = [&](const ChannelRequest&) {
                return ChannelReply{S_OK, VARIANT_TRUE, delivery, {row.answer}};
            };
            SetState(10);
            VARIANT_BOOL started = VARIANT_FALSE;
            ASSERT_EQ(Connection()->ConnectDevice(&started), S_OK);
            EXPECT_EQ(started, VARIANT_TRUE);
            ASSERT_TRUE(PumpUntil([&] { return channel->Delivered().size() > delivered; }));
            EXPECT_EQ(channel->Delivered().back().result, row.atFrame);
            EXPECT_EQ(State(), row.state);
            EXPECT_EQ(Comm().reference.Length() != 0, row.connected);
            ASSERT_EQ(self->connectsFinished.size(), 1u);
            EXPECT_EQ(self->connectsFinished[0].succeeded, row.connected);
            EXPECT_EQ(self->connectsFinished[0].text, row.hookText);
            EXPECT_EQ(self->identifications, 1);  // after every connect answer
            EXPECT_EQ(Comm().pending.Count(), 0u);
        }
    }
}

TEST_F(Connections, TheConnectRequestNamesTheProtocolAndTheStation)
{
    Access()->SetParameterValue(3u, ScopedVariant(static_cast<LONG>(45)));
    GoOnline();
    const auto connects = channel->RequestsOf("ConnectRequest");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].protocolId, u"036D1499-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(RequestAttribute(connects[0].document, u"busAddress"), u"45");
    EXPECT_EQ(connects[0].invokeId.size(), 36u);
    EXPECT_EQ(self->connectsFinished.back().busAddress, 126);  // as the answer gave it
}

TEST_F(Connections, ConnectingNeedsStateTenAByteStationAndNoConnection)
{
    VARIANT_BOOL started = VARIANT_TRUE;
    SetState(9);
    EXPECT_EQ(Connection()->ConnectDevice(&started), E_FAIL);
    EXPECT_TRUE(channel->Requests().empty());

    SetState(10);
    ParameterRecord* api = FindRecord(self->ParameterData(), 2);
    ScopedVariant kept(api->value);
    VariantClear(&api->value);
    api->value = ScopedVariant(u"0").Release();
    EXPECT_EQ(Connection()->ConnectDevice(&started), E_FAIL);
    EXPECT_TRUE(channel->Requests().empty());
    VariantClear(&api->value);
    api->value = kept.Release();

    GoOnline();
    EXPECT_EQ(Device()->StartConnect(&started), S_FALSE);  // connected already: nothing sent
    EXPECT_EQ(started, VARIANT_FALSE);
    EXPECT_EQ(Requests()->Connect(0, 1, &started), S_OK);
    EXPECT_EQ(channel->RequestsOf("ConnectRequest").size(), 1u);
    EXPECT_EQ(Reference(), device.reference);
    EXPECT_EQ(Device()->StartConnect(nullptr), E_POINTER);
}

TEST_F(Connections, DeclinedAndFailedConnectsLeaveNothingPending)
{
    const struct {
        HRESULT hr;
        VARIANT_BOOL taken;
        HRESULT answer;
    } rows[] = {{S_OK, VARIANT_FALSE, S_FALSE}, {E_OUTOFMEMORY, VARIANT_FALSE, E_OUTOFMEMORY}, {E_FAIL, VARIANT_TRUE, E_FAIL}};
    for (const auto& row : rows) {
        channel->onConnect = [&](const ChannelRequest&) { return ChannelReply{row.hr, row.taken, Delivery::Never, {}}; };
        SetState(10);
        VARIANT_BOOL started = VARIANT_TRUE;
        EXPECT_EQ(Connection()->ConnectDevice(&started), row.answer);
        EXPECT_EQ(started, VARIANT_FALSE);
        EXPECT_EQ(Comm().pending.Count(), 0u);
    }
    // Without the frame's channel nothing can be sent.
    Device()->SetCommunication(nullptr);
    VARIANT_BOOL started = VARIANT_TRUE;
    EXPECT_EQ(Connection()->ConnectDevice(&started), E_UNEXPECTED);
    // A partner that is no DP-V1 channel is refused.
    EXPECT_EQ(Device()->SetCommunication(static_cast<IStateControl*>(self)), E_NOINTERFACE);
}

TEST_F(Connections, AConnectAnswerOutsideGoingOnlineIsGivenBack)
{
    channel->onConnect = [&](const ChannelRequest&) {
        return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Never, {ConnectResponseDocument(u"11111111-2222-3333-4444-555555555555")}};
    };
    SetState(10);
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(Connection()->ConnectDevice(&started), S_OK);
    SetState(9);  // the worker gave the connect up meanwhile
    EXPECT_EQ(channel->DeliverHeld(0), S_OK);
    EXPECT_EQ(State(), 9);
    EXPECT_EQ(Comm().reference.Length(), 0u);
    const auto aborts = channel->RequestsOf("Abort");
    ASSERT_EQ(aborts.size(), 1u);
    EXPECT_EQ(aborts[0].invokeId, u"11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(self->identifications, 1);  // the hook still runs
    // The next connect starts afresh.
    device.Serve(*channel);
    GoOnline();
    EXPECT_EQ(Reference(), device.reference);
}

TEST_F(Connections, DisconnectAnswersAndTheirDeadline)
{
    std::u16string upper = device.reference;
    std::u16string lower = upper;
    for (char16_t& c : lower)
        c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    const struct {
        const char* what;
        Delivery delivery;
        std::u16string answer;  // none: never answered
        HRESULT result;
        VARIANT_BOOL done;
        LONG state;
        bool connected;
        const char16_t* hookText;
    } rows[] = {
        {"success inline", Delivery::Inline, DisconnectResponseDocument(upper), S_OK, VARIANT_TRUE, 9, false, u""},
        {"success posted", Delivery::Posted, DisconnectResponseDocument(upper), S_OK, VARIANT_TRUE, 9, false, u""},
        {"a reference in other letter case", Delivery::Posted, DisconnectResponseDocument(lower), S_OK, VARIANT_TRUE, 9,
         false, u""},
        {"a DP-V1 error", Delivery::Posted, DisconnectResponseDocument(upper, 0, 126, u"80B500"), E_FAIL, VARIANT_FALSE,
         12, true, u"ErrorCode 80B500 received! State conflict (DisconnectRequest)"},
        {"a reference of 35 characters", Delivery::Inline, DisconnectResponseDocument(upper.substr(0, 8) + upper.substr(9)), E_FAIL,
         VARIANT_FALSE, 12, true, u"Invalid Communication reference obtained!"},
        // The connection is given back: the DTM is offline.
        {"no answer by the deadline", Delivery::Never, DisconnectResponseDocument(upper), S_OK, VARIANT_TRUE, 9, false,
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        GoOnline();
        self->disconnectsFinished.clear();
        channel->onDisconnect = [&](const ChannelRequest&) {
            return ChannelReply{S_OK, VARIANT_TRUE, row.delivery, {row.answer}};
        };
        // An answer that comes wakes the wait long before this deadline; one that never comes
        // meets the short one.
        Comm().disconnectTimeoutMs = row.delivery == Delivery::Never ? kShortTimeoutMs : kAnswerTimeoutMs;
        SetState(11);
        VARIANT_BOOL done = VARIANT_TRUE;
        EXPECT_EQ(Connection()->DisconnectDevice(&done), row.result);
        EXPECT_EQ(done, row.done);
        EXPECT_EQ(State(), row.state);
        EXPECT_EQ(Comm().reference.Length() != 0, row.connected);
        EXPECT_EQ(Comm().pending.Count(), 0u);
        EXPECT_EQ(Comm().disconnectWait, nullptr);
        if (row.hookText != nullptr) {
            ASSERT_EQ(self->disconnectsFinished.size(), 1u);
            EXPECT_EQ(self->disconnectsFinished[0].text, row.hookText);
        } else {
            // Given up: the request withdrawn, the connection given back to the frame.
            EXPECT_EQ(channel->RequestsOf("Abort").back().invokeId, device.reference);
            EXPECT_TRUE(self->disconnectsFinished.empty());
            // A late answer finds no request and changes nothing.
            EXPECT_EQ(channel->DeliverHeld(0), E_FAIL);
            EXPECT_EQ(State(), 9);
        }
        // The worker's state 9 (12 after a failure) allows the next connect.
        SetState(row.state == 12 ? 12 : 9);
        if (row.connected) {
            SetState(11);
            channel->onDisconnect = [&](const ChannelRequest& request) { return device.AnswerDisconnect(request); };
            ASSERT_EQ(Connection()->DisconnectDevice(&done), S_OK);
        }
        ASSERT_EQ(State(), 9);
        device.Serve(*channel);
    }
}

// The frame closes the connection whenever its disconnect answer succeeds: in any state the
// DTM then holds no reference, ends what was in flight on it, and one online goes offline.
TEST_F(Connections, ASuccessfulDisconnectAnswerOutsideGoingOfflineEndsTheConnection)
{
    for (const LONG state : {12L, 10L}) {
        SCOPED_TRACE(state);
        GoOnline();
        self->disconnectsFinished.clear();
        OnRecordRequests([](const ChannelRequest&) { return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Never, {}}; });
        VARIANT_BOOL sent = VARIANT_FALSE;
        ASSERT_EQ(Requests()->ReadRequest(324, &sent), S_OK);  // online: a request in flight
        ASSERT_EQ(sent, VARIANT_TRUE);
        SetState(static_cast<ULONG>(state));
        channel->onDisconnect = [&](const ChannelRequest& request) { return device.AnswerDisconnect(request); };
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(Requests()->Disconnect(0, 126, &started), S_OK);
        ASSERT_TRUE(PumpUntil([&] { return !self->disconnectsFinished.empty(); }));
        EXPECT_TRUE(self->disconnectsFinished[0].succeeded);
        EXPECT_EQ(Comm().reference.Length(), 0u);
        EXPECT_EQ(Comm().pending.Count(), 0u);
        EXPECT_EQ(State(), state == 12 ? 9 : state);
        ASSERT_FALSE(self->ReportsOf(324).empty());
        EXPECT_EQ(self->ReportsOf(324).back().text, u"Connection closed!");
        SetState(9);
        device.Serve(*channel);
    }
    GoOnline();  // the next connect works
}

// A connection dropped while the DTM goes offline is gone as well: the frame's abort takes
// it to 9, and a disconnect waiting for its answer waits no more.
TEST_F(Connections, AnAbortWhileGoingOfflineEndsTheConnection)
{
    GoOnline();
    SetState(11);
    channel->onDisconnect = [&](const ChannelRequest&) {
        channel->Post([&] { Events()->OnAbort(ScopedBstr(device.reference).Get()); });
        return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Never, {DisconnectResponseDocument(device.reference)}};
    };
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(Connection()->DisconnectDevice(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(State(), 9);
    EXPECT_EQ(Comm().reference.Length(), 0u);
    device.Serve(*channel);
    GoOnline();
}

TEST_F(Connections, ADisconnectThatCannotBeSentLeavesTheDtmOnline)
{
    const struct {
        HRESULT hr;
        VARIANT_BOOL taken;
        HRESULT answer;
    } rows[] = {{S_OK, VARIANT_FALSE, E_FAIL}, {E_ACCESSDENIED, VARIANT_FALSE, E_ACCESSDENIED}};
    GoOnline();
    for (const auto& row : rows) {
        channel->onDisconnect = [&](const ChannelRequest&) { return ChannelReply{row.hr, row.taken, Delivery::Never, {}}; };
        SetState(11);
        VARIANT_BOOL done = VARIANT_TRUE;
        EXPECT_EQ(Connection()->DisconnectDevice(&done), row.answer);
        EXPECT_EQ(done, VARIANT_FALSE);
        EXPECT_EQ(State(), 12);
        EXPECT_EQ(Comm().pending.Count(), 0u);
        EXPECT_EQ(Reference(), device.reference);
    }
    VARIANT_BOOL done = VARIANT_TRUE;
    SetState(12);
    EXPECT_EQ(Connection()->DisconnectDevice(&done), E_FAIL);  // only in state 11
    Comm().reference.Reset();
    EXPECT_EQ(Device()->StartDisconnect(&done), E_UNEXPECTED);
}

TEST_F(Connections, TheFramesAbort)
{
    const struct {
        const char* what;
        LONG state;
        bool keptReference;
        const char16_t* given;
        HRESULT atFrame;
        bool accepted;
    } rows[] = {
        {"the connection's reference", 12, true, u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B", S_OK, true},
        {"its reference in other letter case", 12, true, u"6f1c2e3a-0b4d-4e5f-8a9b-0c1d2e3f4a5b", S_OK, false},
        {"another reference", 12, true, u"11111111-2222-3333-4444-555555555555", S_OK, false},
        {"none, and none kept", 12, false, nullptr, S_OK, true},
        {"none, but one kept", 12, true, nullptr, S_OK, false},
        {"offline", 9, true, u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B", E_FAIL, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        GoOnline();
        if (!row.keptReference)
            Comm().reference.Reset();
        SetState(row.state);
        ScopedBstr given(row.given);
        EXPECT_EQ(Events()->OnAbort(given.Get()), row.atFrame);
        EXPECT_EQ(State(), row.accepted ? 9 : row.state);
        EXPECT_EQ(Comm().reference.Length() == 0, row.accepted || !row.keptReference);
        SetState(9);
        Comm().reference.Reset();
    }
}

TEST_F(Connections, RequestsInFlightEndWithTheConnection)
{
    GoOnline();
    channel->onTransaction = [&](const ChannelRequest& request) {
        ChannelReply reply = device.AnswerTransaction(request);
        // The directory reads are answered; the record reads are left hanging.
        if (RequestAttribute(request.document, u"slot") != u"1")
            reply.delivery = Delivery::Never;
        return reply;
    };
    VARIANT_BOOL sent = VARIANT_FALSE;
    ASSERT_EQ(Requests()->ReadRequest(324, &sent), S_OK);
    ASSERT_EQ(sent, VARIANT_TRUE);
    // A synchronous read waits while the frame aborts the connection.
    channel->Post([&] { Events()->OnAbort(ScopedBstr(device.reference).Get()); });
    EXPECT_EQ(Requests()->ReadRequestAndWait(418, &sent), E_ABORT);
    EXPECT_EQ(sent, VARIANT_FALSE);
    EXPECT_EQ(State(), 9);
    EXPECT_EQ(Comm().pending.Count(), 0u);
    for (ULONG record : {324u, 418u}) {
        const auto reports = self->ReportsOf(record);
        ASSERT_EQ(reports.size(), 1u) << record;
        EXPECT_FALSE(reports[0].ok);
        EXPECT_EQ(reports[0].text, u"Connection closed!");
    }
    // Their answers come too late.
    EXPECT_EQ(channel->DeliverHeld(0), E_FAIL);
}

TEST_F(Connections, SplitVariantNumberGivesTheHigh16BitsAndTheLowByte)
{
    struct Row {
        LONG number;
        USHORT high;
        BYTE low;
    };
    const Row rows[] = {
        {0x12345678, 0x1234, 0x78},
        {0x00FF00AB, 0x00FF, 0xAB},
        {-2, 0xFFFF, 0xFE},
    };
    for (const Row& row : rows) {
        USHORT high = 0;
        BYTE low = 0;
        EXPECT_EQ(Requests()->SplitVariantNumber(ScopedVariant(row.number).Get(), &high, &low), S_OK) << row.number;
        EXPECT_EQ(high, row.high) << row.number;
        EXPECT_EQ(low, row.low) << row.number;
    }
    BYTE low = 0;
    EXPECT_EQ(Requests()->SplitVariantNumber(ScopedVariant(1).Get(), nullptr, &low), E_POINTER);
}

}  // namespace
}  // namespace k7140::test
