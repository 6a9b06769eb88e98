// Read and write transactions through the channel: one transaction on the whole record, the
// flags of the request forms, answers that come in any order, twice, late or never, nested
// synchronous transactions, and the direct read of the block directory.
#include "comm/comm_test_dtm.h"
#include "comm/request_info.h"
#include "platform/system/system.h"

namespace k7140::test {
namespace {

using Transactions = CommunicationTest;

TEST_F(Transactions, AReadIsOneTransactionOnItsRecord)
{
    // Online without reading the directory, so this read first reads the directory and then sends
    // the record's transaction.
    GoOnline();
    VARIANT_BOOL sent = VARIANT_FALSE;
    ASSERT_EQ(Requests()->ReadRequest(302, &sent), S_OK);  // "vr(303)": carried by record 303
    EXPECT_EQ(sent, VARIANT_TRUE);
    const auto requests = channel->RequestsOf("TransactionRequest");
    ASSERT_EQ(requests.size(), 3u);  // the directory's header and entries, then the record
    EXPECT_EQ(RequestAttribute(requests[0].document, u"slot"), u"1");
    EXPECT_EQ(RequestAttribute(requests[0].document, u"index"), u"0");
    // The second and third requests together: entries after the header, then the record at slot 2,
    // index 16.
    EXPECT_EQ(RequestAttribute(requests[2].document, u"slot"), u"2");
    EXPECT_EQ(RequestAttribute(requests[2].document, u"index"), u"16");
    EXPECT_EQ(RequestAttribute(requests[2].document, u"communicationReference"), device.reference);
    // The device lacks that record: the answer reports for record 303 where it lives.
    const auto reports = self->ReportsOf(303);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].ok);
    EXPECT_EQ(reports[0].text, u"ErrorCode 80B000 received! Invalid index, ReadRequest Parameter 2.16");
    // The error answer still ends the transaction.
    EXPECT_EQ(Comm().pending.Count(), 0u);
}

// Each row fixes the channel's reply and checks the HRESULT, the sent or done flag, how many
// transactions stay pending and what is reported for record 324.
TEST_F(Transactions, FlagsTellWhatHappened)
{
    GoOnline();
    ReadDirectory();
    const std::u16string reference = device.reference;
    const struct {
        const char* what;
        bool wait;
        ChannelReply reply;
        HRESULT answer;
        VARIANT_BOOL sent;
        std::size_t pending;
        const char16_t* report;  // the record's failure report; null for none or a success
    } rows[] = {
        {"taken", false, {S_OK, VARIANT_TRUE, Delivery::Never, {}}, S_OK, VARIANT_TRUE, 1, nullptr},
        {"declined", false, {S_OK, VARIANT_FALSE, Delivery::Never, {}}, S_OK, VARIANT_FALSE, 0, nullptr},
        {"failed", false, {E_ACCESSDENIED, VARIANT_TRUE, Delivery::Never, {}}, E_ACCESSDENIED, VARIANT_FALSE, 0, nullptr},
        {"answered", true, {S_OK, VARIANT_TRUE, Delivery::Posted, {ReadResponseDocument(reference, u"07")}}, S_OK,
         VARIANT_TRUE, 0, nullptr},
        {"answered with a DP-V1 error", true,
         {S_OK, VARIANT_TRUE, Delivery::Posted, {ReadResponseDocument(reference, u"", u"80A000")}}, S_OK, VARIANT_FALSE,
         0, u"ErrorCode 80A000 received! Read error, ReadRequest Parameter 2.20"},
        {"answered with a communication error", true,
         {S_OK, VARIANT_TRUE, Delivery::Inline, {CommunicationErrorDocument(u"", u"Bus down")}}, S_OK, VARIANT_FALSE, 0,
         u"ERROR: descr = Bus down"},
        {"answered with no document", true, {S_OK, VARIANT_TRUE, Delivery::Posted, {u"<FDT"}}, E_FAIL, VARIANT_FALSE, 0,
         u"LoadXMLDocument failed!"},
        {"declined, waiting", true, {S_OK, VARIANT_FALSE, Delivery::Never, {}}, S_OK, VARIANT_FALSE, 0, nullptr},
        {"failed, waiting", true, {E_ACCESSDENIED, VARIANT_TRUE, Delivery::Never, {}}, E_ACCESSDENIED, VARIANT_FALSE, 0,
         nullptr},
        {"never answered", true, {S_OK, VARIANT_TRUE, Delivery::Never, {}}, E_ABORT, VARIANT_FALSE, 1,
         u"Transaction timed out!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        self->reports.clear();
        // Drops what earlier rows left pending, such as the "taken" row's unanswered transaction.
        Comm().pending.TakeTransactions();
        OnRecordRequests([&](const ChannelRequest&) { return row.reply; });
        // The unloadable answer must wake its waiter long before this deadline.
        Comm().transactionTimeoutMs = row.report != nullptr && row.answer == E_ABORT ? kShortTimeoutMs : kAnswerTimeoutMs;
        // sent starts as the opposite of the expected value, so each check shows the call wrote
        // it.
        VARIANT_BOOL sent = row.sent == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
        // Rows that wait use the synchronous read, which also reports the answer's outcome through
        // sent.
        const HRESULT hr = row.wait ? Requests()->ReadRequestAndWait(324, &sent) : Requests()->ReadRequest(324, &sent);
        EXPECT_EQ(hr, row.answer);
        EXPECT_EQ(sent, row.sent);
        // Only a taken request with no answer stays pending: "taken" without waiting, and "never
        // answered" after its time-out.
        EXPECT_EQ(Comm().pending.Count(), row.pending);
        const auto reports = self->ReportsOf(324);
        if (row.report != nullptr) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_FALSE(reports[0].ok);
            EXPECT_EQ(reports[0].text, row.report);
        } else {
            // Rows without a failure text report nothing or end with a success.
            EXPECT_TRUE(reports.empty() || reports.back().ok);
        }
        // A refused transaction is no successful transfer.
        if (row.reply.taken != VARIANT_TRUE || FAILED(row.reply.hr)) {
            // A declined or failing channel call must not leave the last transfer marked
            // successful.
            EXPECT_FALSE(self->LastTransfer().succeeded);
        }
    }
}

// Before GoOnline there is no connection: reads and writes send nothing and say so through sent
// rather than by failing.
TEST_F(Transactions, NothingGoesOutWithoutAConnection)
{
    VARIANT_BOOL sent = VARIANT_TRUE;
    // Returns S_OK with sent FALSE: no connection is not an error of the call.
    EXPECT_EQ(Requests()->ReadRequest(324, &sent), S_OK);
    EXPECT_EQ(sent, VARIANT_FALSE);
    ScopedVariant before;
    Access()->GetParameterValue(317u, before.Receive());
    // The write is not even stored: the data set keeps the old text.
    EXPECT_EQ(Requests()->WriteRequestAndWait(317, ScopedVariant(u"NEW"), &sent), S_OK);
    EXPECT_EQ(sent, VARIANT_FALSE);
    ScopedVariant after;
    Access()->GetParameterValue(317u, after.Receive());
    EXPECT_EQ(TextOf(after.Get().bstrVal), TextOf(before.Get().bstrVal));
    EXPECT_TRUE(channel->Requests().empty());
    // A null flag pointer is rejected before anything else.
    EXPECT_EQ(Requests()->ReadRequest(324, nullptr), E_POINTER);
    ScopedVariant text(u"x");
    // A text where a parameter number belongs fails its type check.
    EXPECT_EQ(Device()->ReadParameterAsync(text.Get(), &sent), DISP_E_TYPEMISMATCH);
}

// Record 1062 gets each row's address in turn; reads and writes fail with the row's HRESULT and
// send nothing, except the two reads that resolve to a record.
TEST_F(Transactions, AddressesThatLeadNowhere)
{
    GoOnline();
    ReadDirectory();
    const struct {
        const char* what;
        const char16_t* address;  // of record 1062; null for the number the internal ones carry
        HRESULT read;
        HRESULT write;
    } rows[] = {
        {"the internal parameters' number", nullptr, E_UNEXPECTED, E_UNEXPECTED},
        {"no address", u"", E_UNEXPECTED, E_UNEXPECTED},
        {"neither record nor carried", u"x(1)", E_UNEXPECTED, E_UNEXPECTED},
        {"a record address that does not parse", u"drb(0,1)", E_FAIL, E_FAIL},
        {"carried without a write record", u"vr(324)", S_OK, E_FAIL},
        {"carried by a carried one", u"vr(323)w(323)", E_UNEXPECTED, E_UNEXPECTED},
        {"a block class the device lacks", u"drb(5,1)i(0)l(1)vs(323,1)", E_INVALIDARG, E_FAIL},
        {"an instance the directory lacks", u"drb(0,2)i(0)l(1)vs(323,1)", E_POINTER, E_FAIL},
        {"past the block's last parameter", u"drb(0,1)i(80)l(1)vs(323,1)", E_UNEXPECTED, E_FAIL},
        {"the block's last parameter", u"drb(0,1)i(79)l(1)vs(323,1)", S_OK, E_FAIL},
        {"a write record whose value does not fit", u"dwb(0,1)i(4)l(2)vs(323,2)", E_FAIL, E_UNEXPECTED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A null address stands for 0xFFFFFFFF, the number the internal parameters carry.
        ScopedVariant address(row.address == nullptr ? ScopedVariant(0xFFFFFFFFu) : ScopedVariant(row.address));
        ASSERT_EQ(Access()->SetParameterAddress(1062u, address), S_OK);
        const std::size_t before = channel->Requests().size();
        VARIANT_BOOL sent = VARIANT_FALSE;
        EXPECT_EQ(Requests()->ReadRequest(1062, &sent), row.read);
        EXPECT_EQ(Requests()->WriteRequest(1062, ScopedVariant(static_cast<BYTE>(1)), &sent), row.write);
        // Only the reads that succeed send a request; no write of these rows sends one.
        EXPECT_EQ(channel->Requests().size() - before, row.read == S_OK ? 1u : 0u);
    }
}

// Two reads are held unanswered, then answered in reverse order: each answer is matched by its
// invokeId, once.
TEST_F(Transactions, AnswersFindTheirOwnRequestInAnyOrderAndOnlyOnce)
{
    GoOnline();
    ReadDirectory();
    device.Record(3, 24) = u"4248000080";  // record 418
    // Answers are built by the simulated device but held until delivered by hand.
    OnRecordRequests([&](const ChannelRequest& request) {
        ChannelReply reply = device.AnswerTransaction(request);
        reply.delivery = Delivery::Never;
        return reply;
    });
    VARIANT_BOOL sent = VARIANT_FALSE;
    ASSERT_EQ(Requests()->ReadRequest(324, &sent), S_OK);
    ASSERT_EQ(Requests()->ReadRequest(418, &sent), S_OK);
    // Both reads went out and neither is answered yet.
    ASSERT_EQ(channel->HeldCount(), 2u);
    const auto requests = channel->RequestsOf("TransactionRequest");
    // The two newest transaction requests are those of 324 and 418, in that order.
    const std::u16string first = requests[requests.size() - 2].invokeId;
    const std::u16string second = requests.back().invokeId;
    // The second first; its invokeId in lower case still names it.
    std::u16string lower = second;
    for (char16_t& c : lower)
        c = static_cast<char16_t>(c >= u'A' && c <= u'F' ? c - u'A' + u'a' : c);
    const std::u16string answer418 = ReadResponseDocument(device.reference, u"4248000080");
    EXPECT_EQ(channel->Deliver("TransactionRequest", u"{" + second + u"}", answer418), E_FAIL);  // braced: 38
    // The lower-case id still finds 418's transaction.
    EXPECT_EQ(channel->Deliver("TransactionRequest", lower, answer418), S_OK);
    // Only 324's transaction is still pending.
    EXPECT_EQ(Comm().pending.InvokeIds(), std::vector<std::u16string>{first});
    // The first held reply is 324's genuine answer.
    EXPECT_EQ(channel->DeliverHeld(0), S_OK);
    EXPECT_EQ(Comm().pending.Count(), 0u);
    // 324 is carried by its record, so its answer reports the alert key 323 and the record 324.
    EXPECT_EQ(self->ReportsOf(323).size(), 1u);  // the alert key
    EXPECT_EQ(self->ReportsOf(324).size(), 1u);  // and its record
    // Twice: the second finds nothing and changes nothing.
    EXPECT_EQ(channel->Deliver("TransactionRequest", lower, answer418), E_FAIL);
    // The repeated answer added no second report for 418.
    EXPECT_EQ(self->ReportsOf(418).size(), 1u);
}

// A synchronous read times out, its transaction stays pending, and the answer that comes later is
// still stored though no one waits for it.
TEST_F(Transactions, ALateAnswerIsStillStoredAndWakesNobody)
{
    GoOnline();
    ReadDirectory();
    device.Record(2, 20) = u"09";
    OnRecordRequests([&](const ChannelRequest& request) {
        ChannelReply reply = device.AnswerTransaction(request);
        reply.delivery = Delivery::Never;
        return reply;
    });
    Comm().transactionTimeoutMs = kShortTimeoutMs;  // the answer comes only once the wait has ended
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(Requests()->ReadRequestAndWait(324, &done), E_ABORT);
    EXPECT_EQ(done, VARIANT_FALSE);
    // The time-out is reported once for the record before any answer arrives.
    ASSERT_EQ(self->ReportsOf(324).size(), 1u);
    EXPECT_EQ(self->ReportsOf(324)[0].text, u"Transaction timed out!");
    // Timing out does not remove the pending transaction, which lets the late answer find it.
    EXPECT_EQ(Comm().pending.Count(), 1u);
    EXPECT_EQ(channel->DeliverHeld(0), S_OK);
    EXPECT_EQ(Comm().pending.Count(), 0u);
    // The late answer adds a second, successful report.
    ASSERT_EQ(self->ReportsOf(324).size(), 2u);
    EXPECT_TRUE(self->ReportsOf(324)[1].ok);
    ScopedVariant key;
    Access()->GetParameterValue(323u, key.Receive());
    // The alert key took the byte the late answer carried.
    EXPECT_EQ(key.Get().bVal, 9);
}

// A synchronous read started while another waits: the outer read's answer arrives while the
// inner one waits, and each still gets its own outcome.
TEST_F(Transactions, NestedSynchronousReadsKeepTheirResultsApart)
{
    GoOnline();
    ReadDirectory();
    // E_PENDING marks an inner read that never ran.
    HRESULT innerResult = E_PENDING;
    VARIANT_BOOL innerDone = VARIANT_FALSE;
    OnRecordRequests([&](const ChannelRequest& request) {
        if (RequestAttribute(request.document, u"index") == u"20") {  // the outer read, of 324
            // Queues the inner read to run on the channel while the outer read is still waiting
            // for its answer.
            channel->Post([&] { innerResult = Requests()->ReadRequestAndWait(418, &innerDone); });
            // The outer read is answered with a DP-V1 error, posted after the inner read.
            return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Posted,
                                {ReadResponseDocument(device.reference, u"", u"80B600")}};
        }
        ChannelReply reply = device.AnswerTransaction(request);  // the inner read, of 418
        // The inner read gets the device's answer, also posted.
        reply.delivery = Delivery::Posted;
        return reply;
    });
    device.Record(3, 24) = u"4248000080";
    VARIANT_BOOL outerDone = VARIANT_TRUE;
    // The outer read returns S_OK; its DP-V1 error shows only in its done flag.
    EXPECT_EQ(Requests()->ReadRequestAndWait(324, &outerDone), S_OK);
    EXPECT_EQ(outerDone, VARIANT_FALSE);  // its DP-V1 error
    EXPECT_EQ(innerResult, S_OK);
    EXPECT_EQ(innerDone, VARIANT_TRUE);  // its success
    // Both transactions are closed, none left pending.
    EXPECT_EQ(Comm().pending.Count(), 0u);
}

// Posted work that keeps coming stands for the cyclic reads of an online DTM: a read whose
// answer never comes still ends at its deadline, while the flood goes on. The flood lasts as
// long as the read waits; only a wait that never ends meets its limit of 20 s.
TEST_F(Transactions, AFloodOfMessagesDoesNotStretchTheWait)
{
    GoOnline();
    ReadDirectory();
    OnRecordRequests([](const ChannelRequest&) { return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Never, {}}; });
    // Start time for the 20 s limit the flood checks.
    const DWORD start = GetTickCount();
    bool waiting = true;
    bool outlasted = false;  // the flood reached its limit while the read still waited
    bool ended = false;
    // Re-posts itself as long as the read waits and the limit is not reached; otherwise it stops
    // and sets ended.
    std::function<void()> flood = [&] {
        outlasted = outlasted || (waiting && GetTickCount() - start > 20000);
        if (waiting && !outlasted)
            channel->Post(flood);
        else
            ended = true;
    };
    channel->Post(flood);
    // A 50 ms deadline for a read that gets no answer.
    Comm().transactionTimeoutMs = 50;
    VARIANT_BOOL done = VARIANT_TRUE;
    EXPECT_EQ(Requests()->ReadRequestAndWait(324, &done), E_ABORT);
    // Stops the flood from re-posting once the read has returned.
    waiting = false;
    EXPECT_FALSE(outlasted) << "the wait went on as long as messages came";
    // Pumps until the flood has run its last time, since it refers to this test's locals.
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
}

// A direct read fills the caller's buffer when it fits, reports the needed length when it does
// not, and on any failure returns a length of 0 and reports nothing.
TEST_F(Transactions, DirectReadsDeliverWhatFitsAndFailWithoutData)
{
    GoOnline();
    // 24 hex digits make 12 bytes.
    device.Record(7, 3) = u"000102030405060708090A0B";
    BYTE buffer[255] = {};
    // length goes in as the buffer's capacity and comes back as the bytes received.
    BYTE length = 255;
    EXPECT_EQ(Requests()->ReadDirect(7, 3, &length, buffer), S_OK);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(buffer[11], 0x0B);
    length = 8;
    // 12 bytes do not fit in 8: the call fails and length tells the needed 12.
    EXPECT_EQ(Requests()->ReadDirect(7, 3, &length, buffer), E_INVALIDARG);
    EXPECT_EQ(length, 12);

    const struct {
        const char* what;
        ChannelReply reply;
        HRESULT answer;
    } rows[] = {
        {"declined", {S_OK, VARIANT_FALSE, Delivery::Never, {}}, E_FAIL},
        {"a DP-V1 error", {S_OK, VARIANT_TRUE, Delivery::Inline, {ReadResponseDocument(device.reference, u"", u"80B000")}},
         E_FAIL},
        {"a write answer", {S_OK, VARIANT_TRUE, Delivery::Inline, {WriteResponseDocument(device.reference)}}, E_FAIL},
        {"another connection's", {S_OK, VARIANT_TRUE, Delivery::Inline, {ReadResponseDocument(u"x", u"00")}}, E_FAIL},
        {"a communication error", {S_OK, VARIANT_TRUE, Delivery::Inline, {CommunicationErrorDocument(u"01", u"")}}, E_FAIL},
        {"never answered", {S_OK, VARIANT_TRUE, Delivery::Never, {}}, E_ABORT},
    };
    for (const auto& row : rows) {
        // Each row sets the channel's transaction reply directly.
        channel->onTransaction = [&](const ChannelRequest&) { return row.reply; };
        Comm().transactionTimeoutMs = row.answer == E_ABORT ? kShortTimeoutMs : kAnswerTimeoutMs;
        length = 255;
        EXPECT_EQ(Requests()->ReadDirect(7, 3, &length, buffer), row.answer) << row.what;
        // Every failure leaves length at 0.
        EXPECT_EQ(length, 0) << row.what;
    }
    EXPECT_TRUE(self->reports.empty());  // a direct read reports to nobody
    // A null length pointer is rejected.
    EXPECT_EQ(Requests()->ReadDirect(7, 3, nullptr, buffer), E_INVALIDARG);
}

TEST_F(Transactions, ARefusedDirectoryIsReadAgainByTheNextRequest)
{
    GoOnline();
    AlertKeyIsSeven();
    const std::u16string header = device.Record(1, 0);
    // A short header makes the directory read fail.
    device.Record(1, 0) = header.substr(0, 20);  // 10 bytes
    VARIANT_BOOL sent = VARIANT_TRUE;
    // The read fails and sends nothing, since the directory could not be read.
    EXPECT_EQ(Requests()->ReadRequest(324, &sent), E_FAIL);
    EXPECT_EQ(sent, VARIANT_FALSE);
    EXPECT_FALSE(Comm().directory.IsRead());
    // Restores the full header so the next request can read the directory.
    device.Record(1, 0) = header;
    EXPECT_EQ(Requests()->ReadRequest(324, &sent), S_OK);
    EXPECT_EQ(sent, VARIANT_TRUE);
    std::size_t headerReads = 0;
    for (const ChannelRequest& request : channel->RequestsOf("TransactionRequest"))
        headerReads += RequestAttribute(request.document, u"slot") == u"1" && RequestAttribute(request.document, u"index") == u"0";
    // The header was read twice: once when it was short, once again after it was restored.
    EXPECT_EQ(headerReads, 2u);
    // A connection's directory is read once.
    EXPECT_EQ(Requests()->ReadRequest(324, &sent), S_OK);
    // Five transactions in all: the short header, then header, entries and record, then the record
    // alone.
    EXPECT_EQ(channel->RequestsOf("TransactionRequest").size(), 5u);
}

}  // namespace
}  // namespace k7140::test
