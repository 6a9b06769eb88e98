// The answers of record transactions: each element's bytes and then the record's reach the
// data set, errors reach it as texts for the record, and malformed answers store nothing.
#include "comm/comm_test_dtm.h"
#include "comm/request_info.h"
#include "dataset/state_flags.h"
#include "interfaces/IParameterAttributes.h"

namespace k7140::test {
namespace {

constexpr ULONG kOutValueRecord = 869;  // drb(2,1)i(10)l(5)vs(868,4,870,1): slot 5, index 26
constexpr ULONG kTagRecord = 318;       // drb(0,1)i(2)l(32)vs(317,32): slot 2, index 18
constexpr ULONG kTagWriteRecord = 319;  // dwb(0,1)i(2)l(32)vs(317,32)
constexpr ULONG kTag = 317;             // vr(318)w(319), a text of 32 bytes

// Builds the text by appending it `times` times; zero or a negative count gives an empty string.
// The tests use it to pad a written text with blank bytes up to the record's length.
std::u16string Repeat(const std::u16string& text, int times)
{
    std::u16string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Each test starts online with the block directory already read, so a record read sends one
// transaction for the record alone; AnswersLeaveAnUnreadDirectoryUnread clears the directory on
// purpose.
class Responses : public CommunicationTest {
protected:
    void SetUp() override
    {
        CommunicationTest::SetUp();
        GoOnline();
        ReadDirectory();
    }
    // Returns a copy of the (hex bytes, VARTYPE) pairs collected so far, so the test compares a
    // snapshot that later reads cannot change.
    std::vector<std::pair<std::u16string, VARTYPE>> Decoded() const { return self->decoded; }
    // Clears the decodings and the reports before the synchronous read, so that each row of a
    // table sees only the entries of its own read and the indexes into reports start at the first
    // element.
    HRESULT ReadSync(ULONG id, VARIANT_BOOL* done)
    {
        self->decoded.clear();
        self->reports.clear();
        return Requests()->ReadRequestAndWait(id, done);
    }
    // The result carried by the newest answer the channel delivered; it needs at least one
    // delivered answer, since back() of an empty list is undefined.
    HRESULT LastAnswerAtFrame() const { return channel->Delivered().back().result; }
    // Replaces a parameter's flag word through IParameterAttributes, with the attribute key 0x4000
    // used as given; a test clears kFlagDiffersFromDevice this way so that only the write under
    // test can set it again.
    void SetFlags(ULONG id, DWORD flags)
    {
        ScopedVariant value(static_cast<ULONG>(flags));
        static_cast<IParameterAttributes*>(self)->SetParameterAttribute(ScopedVariant(id), ScopedVariant(0x4000u), value);
    }
};

// Per row, a read of the output value record either reports every element in address order and
// then the record itself, or, on a malformed answer, reports only the record as a failure and
// stores nothing.
TEST_F(Responses, EachElementThenTheRecordThenItsHook)
{
    const struct {
        const char* what;
        std::u16string data;
        HRESULT answer;
        std::vector<ULONG> reported;  // in order; the last a failure when the answer failed
    } rows[] = {
        {"the record's bytes", u"4248000080", S_OK, {868, 870, kOutValueRecord}},
        {"more bytes than the elements take", u"424800008001", S_OK, {868, 870, kOutValueRecord}},
        {"fewer bytes than the elements take", u"4248", E_INVALIDARG, {kOutValueRecord}},
        {"no bytes", u"", E_INVALIDARG, {kOutValueRecord}},
    };
    // Every row reuses the same record and device slot, so ReadSync must clear what the previous
    // row left behind.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts the row's bytes in the simulated device's record at slot 5, index 26, where the
        // read will fetch them.
        device.Record(5, 26) = row.data;
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(ReadSync(kOutValueRecord, &done), row.answer);
        // done is set only when the answer could be unpacked, so it mirrors the read's HRESULT.
        EXPECT_EQ(done, SUCCEEDED(row.answer) ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(LastAnswerAtFrame(), row.answer);
        // ASSERT rather than EXPECT, since the loop below indexes reports by the expected count.
        ASSERT_EQ(self->reports.size(), row.reported.size());
        for (std::size_t i = 0; i < row.reported.size(); ++i)
            EXPECT_EQ(self->reports[i].id, row.reported[i]);
        // A short answer fails as a whole: "4248" has two bytes where the float and the byte
        // element need 4 + 1 = 5, so even the float's part of it is not stored.
        if (FAILED(row.answer)) {
            EXPECT_FALSE(self->reports.back().ok);
            EXPECT_EQ(self->reports.back().text, u"invalid response data");
            // The failure report keeps the raw bytes of the answer, whatever their length,
            // including none.
            EXPECT_EQ(HexOf(self->reports.back().value.Get()), row.data);
            continue;
        }
        // On success all three reports are successes: 868, then 870, then the record.
        for (const TransferReport& report : self->reports)
            EXPECT_TRUE(report.ok);
        EXPECT_EQ(self->reports[0].value.Get().fltVal, 50.0f);
        EXPECT_EQ(self->reports[1].value.Get().bVal, 128);
        // With six bytes the extra one is kept in the record's value but given to no element.
        EXPECT_EQ(HexOf(self->reports[2].value.Get()), row.data);  // the record holds all its bytes
        const std::vector<std::pair<std::u16string, VARTYPE>> decodings = {
            {u"42480000", VT_R4}, {u"80", VT_UI1}, {row.data, VT_ARRAY | VT_UI1}};
        // Decoding runs element by element in address order and ends with the whole record as a
        // byte array.
        EXPECT_EQ(Decoded(), decodings);
        ScopedVariant stored;
        // The float must also be in the data set, not only in the report.
        Access()->GetParameterValue(868u, stored.Receive());
        EXPECT_EQ(stored.Get().fltVal, 50.0f);
    }
}

// Bit lists (vb) of the output value record, masks in decimal (read as signed 32-bit numbers):
// 870 is one byte, 868 a float. Nothing outside the record's bytes is read, whatever the
// masks say; before, the masks wholly above their element took the offset before the record.
TEST_F(Responses, BitListElementsStayInsideTheRecord)
{
    // Each row gives the record a bit list instead of a plain element list; both masks of a row
    // must fall inside the bytes the answer holds.
    const struct {
        const char* what;
        const char16_t* list;
        std::u16string data;
        HRESULT answer;
        std::vector<ULONG> reported;  // in order; the last a failure when the answer failed
    } rows[] = {
        {"a mask within the element", u"vb(870,1,15,868,4,4294967295)", u"A542480000", S_OK, {870, 868, kOutValueRecord}},
        {"a mask over the element and beyond", u"vb(870,2,16776960,868,4,4294967295)", u"A542480000", S_OK,
         {870, 868, kOutValueRecord}},
        {"a mask wholly above the element", u"vb(870,2,2130706432,868,4,2147418112)", u"A542480000", E_INVALIDARG,
         {kOutValueRecord}},
        {"a mask wholly above after a whole byte", u"vb(870,1,255,868,2,2130706432)", u"A542480000", E_INVALIDARG,
         {870, kOutValueRecord}},
        {"fewer bytes than the elements take", u"vb(870,1,15,868,4,4294967295)", u"A54248", E_INVALIDARG,
         {870, kOutValueRecord}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The address is replaced for each row, keeping the record's own slot and index and
        // changing only the element list.
        const std::u16string address = std::u16string(u"drb(2,1)i(10)l(5)") + row.list;
        ASSERT_EQ(Access()->SetParameterAddress(ScopedVariant(kOutValueRecord).Get(), ScopedVariant(address).Get()),
                  S_OK);
        device.Record(5, 26) = row.data;
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(ReadSync(kOutValueRecord, &done), row.answer);
        // A failing row still reports the elements decoded before the bad mask; in "after a whole
        // byte" 870 is reported before 868's mask fails.
        ASSERT_EQ(self->reports.size(), row.reported.size());
        for (std::size_t i = 0; i < row.reported.size(); ++i)
            EXPECT_EQ(self->reports[i].id, row.reported[i]);
        if (FAILED(row.answer)) {
            EXPECT_FALSE(self->reports.back().ok);
            EXPECT_EQ(self->reports.back().text, u"invalid response data");
            continue;
        }
        // With "A542480000" the one-byte field takes A5, so the float is read from the next four
        // bytes and gives 50.0.
        EXPECT_EQ(self->reports[1].value.Get().fltVal, 50.0f);  // the float starts after the field's byte
    }
}

TEST_F(Responses, ATextElementIsDecodedFromItsBytes)
{
    device.Record(2, 18) = u"4142004301";  // fewer than its 32 bytes
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(ReadSync(kTagRecord, &done), S_OK);
    // The text element is first decoded as VT_BSTR from exactly the bytes received, not padded to
    // 32.
    EXPECT_EQ(Decoded()[0], std::make_pair(std::u16string(u"4142004301"), static_cast<VARTYPE>(VT_BSTR)));
    ScopedVariant tag;
    Access()->GetParameterValue(kTag, tag.Receive());
    // The stored tag is the text the test expects from those five bytes.
    EXPECT_EQ(TextOf(tag.Get().bstrVal), u"ABC ");
}

// A read for the Online purpose hands the record's bytes to its DeviceTransfer and bypasses the
// data set and the reports.
TEST_F(Responses, AnOnlineReadGetsTheWholeRecordAndNothingEntersTheDataSet)
{
    device.Record(5, 26) = u"4248000080";
    // Read before the transfer so the comparison after it shows that no stored value changed.
    ScopedVariant before;
    Access()->GetParameterValue(868u, before.Receive());
    // Cleared by hand because this read does not go through ReadSync.
    self->reports.clear();
    DeviceTransfer online(TransferPurpose::Online);
    ASSERT_EQ(self->ReadAndWait(kOutValueRecord, &online), S_OK);
    EXPECT_TRUE(online.succeeded);
    EXPECT_TRUE(self->reports.empty());  // neither the elements nor the record are stored
    EXPECT_EQ(HexOf(online.value.Get()), u"4248000080");
    ScopedVariant after;
    Access()->GetParameterValue(868u, after.Receive());
    EXPECT_EQ(after.Get().fltVal, before.Get().fltVal);

    // Online was that read's purpose alone: the next read of the record is stored again.
    VARIANT_BOOL done = VARIANT_FALSE;
    // ReadSync uses an ordinary read, which shows the Online purpose did not stick to the record.
    ASSERT_EQ(ReadSync(kOutValueRecord, &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    // Three reports, as in EachElementThenTheRecordThenItsHook: 868, 870 and the record.
    EXPECT_EQ(self->reports.size(), 3u);
}

// The online value's answer after its reader gave up reaches nothing at all, while an
// ordinary read's late answer is still stored.
TEST_F(Responses, AnOnlineReadsLateAnswerIsDroppedAndAnOrdinaryOneStored)
{
    // The same loop runs an Online read and then a Store read; only what happens to each late
    // answer differs.
    Comm().transactionTimeoutMs = kShortTimeoutMs;  // no answer comes while the reads wait
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        // Different bytes per pass let the Store pass's value (100.0) be told apart from what the
        // Online pass would have stored (50.0).
        device.Record(5, 26) = online ? u"4248000080" : u"42C8000081";
        // The device's genuine answer is built but held back by the channel until DeliverHeld
        // releases it.
        OnRecordRequests([&](const ChannelRequest& request) {
            ChannelReply reply = device.AnswerTransaction(request);
            reply.delivery = Delivery::Never;
            return reply;
        });
        // Without this the Online pass could see a success left by an earlier transfer.
        self->ClearLastTransferSucceeded();
        self->reports.clear();
        DeviceTransfer read(online ? TransferPurpose::Online : TransferPurpose::Store);
        EXPECT_EQ(self->ReadAndWait(kOutValueRecord, &read), E_ABORT);
        EXPECT_FALSE(read.succeeded);
        // The time-out is the reader's result; only an ordinary read tells the user.
        EXPECT_EQ(self->reports.size(), online ? 0u : 1u);
        EXPECT_EQ(read.errorText, u"Transaction timed out!");
        // The newest held answer belongs to this pass, so held - 1 delivers it even if an older
        // one is still held.
        const std::size_t held = channel->HeldCount();
        ASSERT_GE(held, 1u);
        EXPECT_EQ(channel->DeliverHeld(held - 1), S_OK);
        // The late answer still finds its pending transaction and removes it.
        EXPECT_EQ(Comm().pending.Count(), 0u);
        ScopedVariant value;
        Access()->GetParameterValue(868u, value.Receive());
        if (online) {
            EXPECT_TRUE(self->reports.empty());
            EXPECT_FALSE(self->LastTransfer().succeeded);
            // The Online answer was dropped: the float did not take the 50.0 it carried.
            EXPECT_NE(value.Get().fltVal, 50.0f);
        } else {
            // Four reports: the time-out failure, then 868, 870 and the record from the late
            // answer.
            EXPECT_EQ(self->reports.size(), 4u);
            EXPECT_EQ(value.Get().fltVal, 100.0f);
        }
    }
}

// Every kind of bad or failing answer is reported once, as a failure of the record that carried
// the request, with the text given per row; no element is reported or stored.
TEST_F(Responses, ErrorsOfTheAnswerAreReportedForTheRecordAndStoreNothing)
{
    const std::u16string reference = device.reference;
    // Opening of a response document, used to build by hand answers that lack an attribute or
    // carry a bad value.
    const std::u16string start =
        u"<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
    const struct {
        const char* what;
        bool write;
        std::u16string answer;
        HRESULT atFrame;
        std::u16string text;
    } rows[] = {
        {"a communication error", false, CommunicationErrorDocument(u"0A", u"Timeout"), S_OK,
         u"ERROR: errorCode = 0A descr = Timeout"},
        {"a DP-V1 error of a read", false, ReadResponseDocument(reference, u"", u"80B600"), S_OK,
         u"ErrorCode 80B600 received! Access denied, ReadRequest Parameter 5.26"},
        {"a DP-V1 error of a write", true, WriteResponseDocument(reference, u"80B600"), S_OK,
         u"ErrorCode 80B600 received! Access denied, WriteRequest Parameter 2.18"},
        {"a write answer to a read", false, WriteResponseDocument(reference), E_FAIL, u"invalid response document"},
        {"a read answer to a write", true, ReadResponseDocument(reference, u"00"), E_FAIL, u"invalid response document"},
        {"another connection's answer", false, ReadResponseDocument(u"11111111-2222-3333-4444-555555555555", u"4248000080"),
         E_FAIL, u"Invalid Communication reference obtained!"},
        {"a read answer without errorCode", false,
         start + u"<ReadResponse communicationReference=\"" + reference +
             u"\"><fdt:CommunicationData byteArray=\"4248000080\"/></ReadResponse></FDT>",
         E_FAIL, u"DPV1_UnpackTransactionDoc failed!"},
        {"a read answer without data", false,
         start + u"<ReadResponse errorCode=\"\" communicationReference=\"" + reference + u"\"/></FDT>", E_FAIL,
         u"DPV1_UnpackTransactionDoc failed!"},
        {"no document", false, u"<FDT><ReadResponse", E_FAIL, u"LoadXMLDocument failed!"},
        {"an invalid document", false, start + u"<ReadResponse errorCode=\"zz\"/></FDT>", E_FAIL,
         u"LoadXMLDocument failed!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Reset per row, so the check at the end sees only what this row's answer left.
        self->M().lastCommunicationError.reset();
        // Every record request is answered with the row's document, posted rather than returned
        // inline.
        OnRecordRequests([&](const ChannelRequest&) { return ChannelReply{S_OK, VARIANT_TRUE, Delivery::Posted, {row.answer}}; });
        self->reports.clear();
        // Starts as TRUE so that the check below shows the call wrote FALSE.
        VARIANT_BOOL done = VARIANT_TRUE;
        const HRESULT hr = row.write ? Requests()->WriteRequestAndWait(kTag, ScopedVariant(u"NEW"), &done)
                                     : Requests()->ReadRequestAndWait(kOutValueRecord, &done);
        EXPECT_EQ(hr, row.atFrame);
        EXPECT_EQ(done, VARIANT_FALSE);
        EXPECT_EQ(LastAnswerAtFrame(), row.atFrame);
        // A write is reported under the write record 319; a read under the record 869 itself.
        const ULONG record = row.write ? kTagWriteRecord : kOutValueRecord;
        ASSERT_EQ(self->reports.size(), 1u);
        EXPECT_EQ(self->reports[0].id, record);
        EXPECT_FALSE(self->reports[0].ok);
        EXPECT_EQ(self->reports[0].text, row.text);
        if (row.write) {
            // "NEW" is 3 bytes, padded with 29 blank bytes to the tag's 32.
            EXPECT_EQ(HexOf(self->reports[0].value.Get()), u"4E4557" + Repeat(u"20", 29));  // what was written
        }
        // Only the communication error row records a last communication error; DP-V1 errors and
        // bad documents do not.
        EXPECT_EQ(self->M().lastCommunicationError.has_value(), row.answer.find(u"CommunicationError") != std::u16string::npos);
    }
}

TEST_F(Responses, AWriteConfirmsWhatWasWrittenAndClearsTheMarks)
{
    // 6 bytes of text plus 26 blanks fill the tag's 32 bytes.
    const std::u16string written = u"4E4557205441" + Repeat(u"20", 26);  // "NEW TA" and blanks
    DWORD flagsWhenSent = 0;
    // Samples the tag's flags at the moment the transaction request goes out, before any answer
    // arrives.
    OnRecordRequests([&](const ChannelRequest& request) {
        flagsWhenSent = self->Flags(kTag);
        return device.AnswerTransaction(request);
    });
    VARIANT_BOOL done = VARIANT_FALSE;
    self->reports.clear();
    ASSERT_EQ(Requests()->WriteRequestAndWait(kTag, ScopedVariant(u"NEW TA"), &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    const auto writes = channel->RequestsOf("TransactionRequest");
    EXPECT_EQ(RequestAttribute(writes.back().document, u"slot"), u"2");
    EXPECT_EQ(RequestAttribute(writes.back().document, u"index"), u"18");
    EXPECT_EQ(RequestAttribute(writes.back().document, u"byteArray"), written);
    EXPECT_NE(flagsWhenSent & kFlagDiffersFromDevice, 0u);  // stored and marked before it went out
    // The confirmed answer clears the mark on both the tag and its write record.
    EXPECT_EQ(self->Flags(kTag) & kFlagDiffersFromDevice, 0u);
    EXPECT_EQ(self->Flags(kTagWriteRecord) & kFlagDiffersFromDevice, 0u);
    // Two reports, in order: the tag, then the write record with the bytes sent.
    ASSERT_EQ(self->reports.size(), 2u);
    EXPECT_EQ(self->reports[0].id, kTag);
    EXPECT_EQ(self->reports[1].id, kTagWriteRecord);
    EXPECT_EQ(HexOf(self->reports[1].value.Get()), written);

    // The record written asynchronously: its bytes come from the data set, exactly, and its
    // success is reported too.
    self->reports.clear();
    VARIANT_BOOL sent = VARIANT_FALSE;
    // An empty value asks for the write record to be sent as it is in the data set.
    ASSERT_EQ(Requests()->WriteRequest(kTagWriteRecord, ScopedVariant(), &sent), S_OK);
    EXPECT_EQ(sent, VARIANT_TRUE);
    ASSERT_EQ(self->reports.size(), 2u);
    EXPECT_TRUE(self->reports[1].ok);
    EXPECT_EQ(self->reports[1].id, kTagWriteRecord);
}

// When a carried write is refused, declined or left unanswered, the new value stays stored and
// stays marked as differing from the device, so it remains to be downloaded.
TEST_F(Responses, ACarriedWriteTheDeviceDidNotTakeStaysToBeDownloaded)
{
    const struct {
        const char* what;
        ChannelReply reply;
        HRESULT answer;
    } rows[] = {
        {"refused by the device", {S_OK, VARIANT_TRUE, Delivery::Posted, {WriteResponseDocument(device.reference, u"80B600")}},
         S_OK},
        {"declined by the frame", {S_OK, VARIANT_FALSE, Delivery::Never, {}}, S_OK},
        {"never answered", {S_OK, VARIANT_TRUE, Delivery::Never, {}}, E_ABORT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the mark first so that the check at the end shows this row's write set it.
        SetFlags(kTag, self->Flags(kTag) & ~kFlagDiffersFromDevice);
        OnRecordRequests([&](const ChannelRequest&) { return row.reply; });
        // Only the answer that never comes meets the short deadline.
        Comm().transactionTimeoutMs = row.answer == E_ABORT ? kShortTimeoutMs : kAnswerTimeoutMs;
        // Starts as TRUE so that the check below shows the call wrote FALSE.
        VARIANT_BOOL done = VARIANT_TRUE;
        EXPECT_EQ(Requests()->WriteRequestAndWait(kTag, ScopedVariant(u"KEPT"), &done), row.answer);
        EXPECT_EQ(done, VARIANT_FALSE);
        ScopedVariant tag;
        Access()->GetParameterValue(kTag, tag.Receive());
        // The value is stored before sending, so it stays even though the device never took it.
        EXPECT_EQ(TextOf(tag.Get().bstrVal), u"KEPT");
        EXPECT_NE(self->Flags(kTag) & kFlagDiffersFromDevice, 0u);
    }
}

// The data set's online writes answer with the flag of the device write itself.
TEST_F(Responses, OnlineWritesOfTheDataSetPassOnTheWritesFlag)
{
    // Both calls return S_OK; the outcome of the device write reaches the caller only through
    // done.
    const struct {
        const char* what;
        bool apply;  // the Apply of a page (synchronous), else WriteDeviceParameter
        ChannelReply reply;
        VARIANT_BOOL done;
    } rows[] = {
        {"applied and confirmed", true, {S_OK, VARIANT_TRUE, Delivery::Inline, {WriteResponseDocument(device.reference)}},
         VARIANT_TRUE},
        {"applied and refused by the device", true,
         {S_OK, VARIANT_TRUE, Delivery::Inline, {WriteResponseDocument(device.reference, u"80B600")}}, VARIANT_FALSE},
        {"applied and declined by the frame", true, {S_OK, VARIANT_FALSE, Delivery::Never, {}}, VARIANT_FALSE},
        {"written and taken", false, {S_OK, VARIANT_TRUE, Delivery::Never, {}}, VARIANT_TRUE},
        {"written and declined", false, {S_OK, VARIANT_FALSE, Delivery::Never, {}}, VARIANT_FALSE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OnRecordRequests([&](const ChannelRequest&) { return row.reply; });
        // done starts as the opposite of the expected flag, so the check shows it was written.
        VARIANT_BOOL done = row.done == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
        ScopedVariant key(static_cast<BYTE>(5));
        const HRESULT hr = row.apply ? Access()->ApplyParameterValue(323u, key, &done)  // alert key, 0x20
                                     : Access()->WriteDeviceParameter(323u, key, &done);
        // Refused and declined writes still return S_OK here; only done tells them apart.
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(done, row.done);
    }
}

// An answer never reads the directory: while it is unread, the texts go without the suffix
// and the addresses are checked for their form only.
TEST_F(Responses, AnswersLeaveAnUnreadDirectoryUnread)
{
    // With the directory cleared, an answer's handling must neither read it nor need it.
    Comm().directory.Clear();
    // The count lets the end of the test show that handling the answers sent no request.
    const std::size_t requests = channel->Requests().size();
    ComPtr<IXMLDOMDocument2> refused = LoadValidated(*self->M().xmlHandler, WriteResponseDocument(device.reference, u"80B600"));
    ASSERT_NE(refused, nullptr);
    self->reports.clear();
    // Calls the write handler directly with two written bytes and the refusing document.
    EXPECT_EQ(Requests()->HandleWriteResponse(kTagWriteRecord, Bytes({1, 2}), refused.Get()), S_OK);
    ASSERT_EQ(self->reports.size(), 1u);
    // Without the directory the text lacks the ", WriteRequest Parameter slot.index" suffix seen
    // in ErrorsOfTheAnswerAreReportedForTheRecordAndStoreNothing.
    EXPECT_EQ(self->reports[0].text, u"ErrorCode 80B600 received! Access denied");

    ComPtr<IXMLDOMDocument2> read = LoadValidated(*self->M().xmlHandler, ReadResponseDocument(device.reference, u"4248000080"));
    EXPECT_EQ(Requests()->HandleReadResponse(kOutValueRecord, read.Get()), S_FALSE);  // no after-read hook
    EXPECT_TRUE(self->reports.back().ok);
    // Neither answer triggered a directory read.
    EXPECT_FALSE(Comm().directory.IsRead());
    EXPECT_EQ(channel->Requests().size(), requests);
}

// HandleTransactionResponse rejects request infos that name no request it sent, each with its own
// HRESULT, and reports nothing for any of them.
TEST_F(Responses, TheDispatcherKnowsItsRequests)
{
    ComPtr<IXMLDOMDocument2> write = LoadValidated(*self->M().xmlHandler, WriteResponseDocument(device.reference));
    ScopedVariant info;
    // Packs valid request info for the record with kind 3, which the dispatcher answers with
    // E_UNEXPECTED.
    ASSERT_EQ(PackRequestInfo(kOutValueRecord, ScopedVariant(), ScopedVariant(static_cast<LONG>(3)), info.Receive()), S_OK);
    EXPECT_EQ(Device()->HandleTransactionResponse(info.Get(), write.Get()), E_UNEXPECTED);
    // A plain text is not request info at all.
    EXPECT_EQ(Device()->HandleTransactionResponse(ScopedVariant(u"another text").Get(), write.Get()), E_INVALIDARG);
    // A direct read marker given a write document fails with E_FAIL.
    EXPECT_EQ(Device()->HandleTransactionResponse(ScopedVariant(kDirectReadRequest).Get(), write.Get()), E_FAIL);
    // An empty variant is treated like an unknown kind.
    EXPECT_EQ(Device()->HandleTransactionResponse(ScopedVariant().Get(), write.Get()), E_UNEXPECTED);
    EXPECT_TRUE(self->reports.empty());
    // An answer for nothing pending changes nothing.
    EXPECT_EQ(Events()->OnTransactionResponse(ScopedBstr(u"11111111-2222-3333-4444-555555555555").Get(),
                                              ScopedBstr(WriteResponseDocument(device.reference)).Get()),
              E_FAIL);
}

}  // namespace
}  // namespace k7140::test
