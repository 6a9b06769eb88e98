// Upload and download of the data set through the built module, the frame's DP-V1 channel and
// the simulated K71.40: the frame's requests, the records transferred, the progress the frame
// sees, the question after a failed record, a cancel and a lost connection.
#include <algorithm>
#include <optional>

#include "integration/online_module.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IServiceCommand.h"
#include "lib/reentrant_frame.h"

namespace k7140::test {
namespace {

constexpr ULONG kTablePointCount = 623;
// trans1_LIN_TYPE_1: 1 puts the custom linearization table in use, whose records are then
// available for a download.
constexpr ULONG kLinearizationType1 = 432;
constexpr BYTE kTableLinearization = 1;
constexpr ULONG kTag = 317;
constexpr ULONG kReadTag = 318;
// The first read record of each optional table point (12 to 50) and its write record.
ULONG PointReadRecord(ULONG point) { return 671 + 4 * (point - 12); }
ULONG PointWriteRecord(ULONG point) { return 672 + 4 * (point - 12); }

class DataSetTransfer : public OnlineModule {
protected:
    std::optional<bool> Transfer(bool upload, const std::u16string& invokeId)
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        if (Request(upload, invokeId, &accepted) != S_OK || accepted != VARIANT_TRUE)
            return std::nullopt;
        const std::optional<LONG> success = Finished(upload, invokeId);
        if (!success)
            return std::nullopt;
        return *success != 0;
    }
    // Reads (or writes) of the optional table points' records since request `from`.
    std::size_t PointTransfers(bool upload, std::size_t from)
    {
        std::size_t count = 0;
        for (ULONG point = 12; point <= 50; ++point)
            count += Requests(upload ? PointReadRecord(point) : PointWriteRecord(point), from).size();
        return count;
    }
    std::vector<frame::RecordedCall> Progress() const { return Log()->CallsOf("OnProgress"); }
    void Set(ULONG id, ScopedVariant value) { ASSERT_EQ(access_->SetParameterValue(ScopedVariant(id), value), S_OK); }
};

TEST_F(DataSetTransfer, AnUploadReadsTheWholeListOnceAndLeavesTheDataSetAsTheDeviceHoldsIt)
{
    StartOnline();
    ASSERT_TRUE(Device().SetElementUnsigned(kTablePointCount, 50));
    ASSERT_TRUE(Device().SetElementText(kTag, "TT-4711 uploaded"));
    const std::size_t from = Channel().Requests().size();
    std::vector<std::size_t> readsAtSave;
    Log()->onCall = [&](const frame::RecordedCall& call) {
        if (call.method == "SaveRequest")
            readsAtSave.push_back(TransactionCount(frame::Dpv1Element::ReadRequest, from));
    };
    EXPECT_EQ(Transfer(true, u"UP-1"), std::optional<bool>(true));
    Log()->onCall = nullptr;

    // The read list's 227 entries, every table point among them.
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 227u);
    EXPECT_EQ(PointTransfers(true, from), 39u);
    EXPECT_EQ(Requests(851, from).size(), 2u);  // func1's target mode stands in the list twice
    // The changes were saved once the last record was in.
    ASSERT_FALSE(readsAtSave.empty());
    for (std::size_t reads : readsAtSave)
        EXPECT_EQ(reads, 227u);
    EXPECT_EQ(Value(kTag).Get().vt, VT_BSTR);
    EXPECT_EQ(std::u16string(Value(kTag).Get().bstrVal).substr(0, 16), u"TT-4711 uploaded");
    for (ULONG record : {kReadTag, 327u, 421u, 624u, 627u, 823u, 883u, 1001u})
        EXPECT_EQ(DataSetBytes(record), DeviceBytes(record)) << record;

    // The frame's display: opened at 0 %, then at most every 5 % (1, 6, 11 ...), then closed.
    ASSERT_TRUE(PumpUntil([&] { return Progress().back().text.empty(); }));
    const auto progress = Progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front().text, u"Upload");
    EXPECT_EQ(progress.front().value, 0);
    EXPECT_EQ(progress.front().arguments[3], "FALSE");
    EXPECT_EQ(progress.back().text, u"");
    EXPECT_EQ(progress.back().arguments[3], "FALSE");
    LONG last = 0;
    for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i].text, u"Upload");
        EXPECT_EQ(progress[i].arguments[3], "TRUE");
        EXPECT_EQ(progress[i].value % 5, 1);
        EXPECT_GT(progress[i].value, last);
        last = progress[i].value;
    }
    EXPECT_EQ(Log()->OffThreadCalls(), 0u);
}

TEST_F(DataSetTransfer, TablePointsTravelAsFarAsTheNumberInUse)
{
    StartOnline();
    for (BYTE points : {BYTE{11}, BYTE{12}, BYTE{50}}) {
        SCOPED_TRACE(int(points));
        ASSERT_TRUE(Device().SetElementUnsigned(kTablePointCount, points));
        std::size_t from = Channel().Requests().size();
        ASSERT_EQ(Transfer(true, u"UP-" + std::u16string(1, u'0' + points % 10)), std::optional<bool>(true));
        const std::size_t expected = points < 12 ? 0 : points - 11u;
        EXPECT_EQ(PointTransfers(true, from), expected);
        // The download goes by the data set's number, which the upload brought, once the
        // table is in use (the device's rules keep its own linearization).
        Set(kLinearizationType1, ScopedVariant(kTableLinearization));
        from = Channel().Requests().size();
        ASSERT_EQ(Transfer(false, u"DOWN-" + std::u16string(1, u'0' + points % 10)), std::optional<bool>(true));
        EXPECT_EQ(PointTransfers(false, from), expected);
    }
}

TEST_F(DataSetTransfer, ADownloadLeavesTheDeviceHoldingTheDataSetsValues)
{
    StartOnline();
    Set(kTag, ScopedVariant(u"TT-4711 downloaded"));
    Set(kLinearizationType1, ScopedVariant(kTableLinearization));
    Set(kTablePointCount, ScopedVariant(BYTE{20}));
    const std::size_t from = Channel().Requests().size();
    ASSERT_EQ(Transfer(false, u"DOWN-1"), std::optional<bool>(true));
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 0u);
    for (ULONG record : {319u, 407u, 422u, 437u, 625u, 628u, PointWriteRecord(20), 843u, 961u}) {
        ASSERT_FALSE(Requests(record, from).empty()) << record;
        EXPECT_EQ(DeviceBytes(record), DataSetBytes(record)) << record;
    }
    EXPECT_EQ(Requests(PointWriteRecord(21), from).size(), 0u);
}

TEST_F(DataSetTransfer, TheAnalogInputsScalingLinearizationAndChannelAreWrittenInTheirTargetModes)
{
    StartOnline();
    struct Row {
        BYTE mode;
        bool scaling;
        bool linearizationAndChannel;
    };
    for (const Row& row : {Row{0x08, false, false}, Row{0x10, true, false}, Row{0x80, true, true}}) {
        SCOPED_TRACE(int(row.mode));
        Set(850, ScopedVariant(row.mode));
        Set(968, ScopedVariant(row.mode));
        const std::size_t from = Channel().Requests().size();
        ASSERT_EQ(Transfer(false, u"DOWN-" + std::u16string(1, u'A' + row.mode % 26)), std::optional<bool>(true));
        for (ULONG record : {1072u, 1073u, 1075u, 1076u})
            EXPECT_EQ(Requests(record, from).size(), row.scaling ? 1u : 0u) << record;
        for (ULONG record : {881u, 1074u, 999u, 1077u})
            EXPECT_EQ(Requests(record, from).size(), row.linearizationAndChannel ? 1u : 0u) << record;
        EXPECT_EQ(Requests(852, from).size(), 1u);  // the target mode itself comes first
    }
}

TEST_F(DataSetTransfer, TheFramesRequestsAreRefusedForAnObserverAForeignDeviceAndASecondRequest)
{
    {
        SCOPED_TRACE("observer");
        Start(u"observer");
        VARIANT_BOOL accepted = VARIANT_TRUE;
        EXPECT_EQ(Request(true, u"UP-1", &accepted), S_FALSE);
        EXPECT_EQ(accepted, VARIANT_FALSE);
        EXPECT_EQ(Request(false, u"DOWN-1", &accepted), S_FALSE);
        EXPECT_TRUE(Channel().Requests().empty());  // not even connected for it
        EXPECT_EQ(Request(true, u"UP-1", nullptr), E_POINTER);
    }
}

TEST_F(DataSetTransfer, ASecondRequestWhileOneIsPendingIsRefusedAndOnlyTheFirstIsReported)
{
    StartOnline();
    VARIANT_BOOL first = VARIANT_FALSE;
    VARIANT_BOOL second = VARIANT_TRUE;
    ASSERT_EQ(Request(true, u"UP-1", &first), S_OK);
    EXPECT_EQ(first, VARIANT_TRUE);
    EXPECT_EQ(Request(false, u"DOWN-2", &second), S_FALSE);
    EXPECT_EQ(second, VARIANT_FALSE);
    EXPECT_EQ(Finished(true, u"UP-1"), std::optional<LONG>(VARIANT_TRUE));
    EXPECT_TRUE(Log()->CallsOf("OnDownloadFinished").empty());
    // Once reported, the next request is taken.
    EXPECT_EQ(Transfer(false, u"DOWN-3"), std::optional<bool>(true));
}

TEST_F(DataSetTransfer, ARequestInStateNineConnectsFirstAndIsRefusedWhenTheConnectFails)
{
    StartOnline();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));

    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Call(frame::CallOutcome::Refused));
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(Request(true, u"UP-1", &accepted), S_FALSE);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(State(), 9);

    EXPECT_EQ(Request(true, u"UP-2", &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(State(), 12);
    EXPECT_EQ(Finished(true, u"UP-2"), std::optional<LONG>(VARIANT_TRUE));
}

TEST_F(DataSetTransfer, AForeignDeviceIsNeverTransferred)
{
    StartOnline();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&done), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); }));
    frame::PutDeviceValues(Device(), true);
    const std::size_t from = Channel().Requests().size();

    // Accepted before the check has found the device out: the upload reads nothing, reports
    // FALSE, and the DTM goes offline right after it.
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(Request(true, u"UP-1", &accepted), S_OK);
    EXPECT_EQ(Finished(true, u"UP-1"), std::optional<LONG>(VARIANT_FALSE));
    ASSERT_TRUE(PumpUntil([&] { return State() == 9; }));
    // Besides the device's directory, only the check's two records.
    EXPECT_EQ(Requests(343, from).size() + Requests(345, from).size(), 2u);
    std::size_t records = 0;
    for (const frame::ChannelRequest& request : Channel().Requests())
        records += request.fields && request.fields->element == frame::Dpv1Element::ReadRequest &&
                   !IsDirectory(*request.fields);
    EXPECT_EQ(records, 2u + 2u);  // the first connection's check and this one's
    EXPECT_EQ(Log()->CallsOf("UserDialog").size(), 1u);

    // Now known: refused at once.
    EXPECT_EQ(Request(false, u"DOWN-2", &accepted), S_FALSE);
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::WriteRequest, from), 0u);
}

TEST_F(DataSetTransfer, AFailedRecordIsReportedAndTheUserDecidesWhetherTheTransferGoesOn)
{
    StartOnline();
    struct Row {
        const char* name;
        std::u16string answer;  // the user's button; empty: the frame shows no dialog
        bool goesOn;
    };
    const Row rows[] = {{"No goes on", u"buttonNo", true}, {"Yes stops", u"buttonYes", false},
                        {"no dialog stops", u"", false}};
    ASSERT_TRUE(Device().SetElementUnsigned(kTablePointCount, 50));
    const auto [slot, index] = Place(kReadTag);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).At(slot, index).AnswerError({0x80, 0xB6, 0x00}));
        Frame().dialogScript = {row.answer};
        const std::size_t from = Channel().Requests().size();
        const std::size_t messages = Log()->CallsOf("OnErrorMessage").size();
        const std::size_t dialogs = Log()->CallsOf("UserDialog").size();
        VARIANT_BOOL ok = VARIANT_TRUE;
        // Called as the worker calls it, so that its result is seen.
        EXPECT_EQ(access_->UploadDataSet(ScopedBstr(u"").Get(), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_FALSE);
        const std::size_t reads = TransactionCount(frame::Dpv1Element::ReadRequest, from);
        if (row.goesOn)
            EXPECT_EQ(reads, 227u);
        else
            EXPECT_LT(reads, 20u);
        // "<record name>:<error text>", beside the failed read's own report.
        EXPECT_TRUE(PumpUntil([&] {
            const auto told = Log()->CallsOf("OnErrorMessage");
            return std::any_of(told.begin() + static_cast<std::ptrdiff_t>(messages), told.end(),
                               [](const frame::RecordedCall& call) {
                                   return call.text.starts_with(u"___R_read_phys_TAG_DESCRIPTION:") &&
                                          call.text.size() > 31;
                               });
        }));
        const auto asked = Log()->CallsOf("UserDialog");
        ASSERT_EQ(asked.size(), dialogs + 1);
        EXPECT_NE(asked.back().text.find(u"title=\"Upload Parameters\""), std::u16string::npos);
        EXPECT_NE(asked.back().text.find(u"buttonsYesNo"), std::u16string::npos);
        EXPECT_NE(asked.back().text.find(u"Do you want to stop upload?"), std::u16string::npos);
        ASSERT_TRUE(PumpUntil([&] { return Progress().back().text.empty(); }));  // display closed
    }
    EXPECT_TRUE(Log()->InvalidDocuments().empty());
}

TEST_F(DataSetTransfer, ACancelLetsTheReadInFlightFinishThenStopsWithoutAFinishedEvent)
{
    StartOnline();
    const std::size_t from = Channel().Requests().size();
    bool cancelled = false;
    // The frame cancels as the channel takes the upload's second read: that read is in flight.
    const auto frame = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
    frame->atCallback = [&](frame::Callback kind, unsigned) {
        if (kind == frame::Callback::Communication && !cancelled && Channel().Requests().size() == from + 2) {
            cancelled = true;
            VARIANT_BOOL taken = VARIANT_FALSE;
            online_->CancelAction(ScopedBstr(u"UP-1").Get(), &taken);
        }
    };
    Channel().SetReentrancy(frame);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(Request(true, u"UP-1", &accepted), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return cancelled && Progress().size() >= 2 && Progress().back().text.empty(); }));
    Channel().SetReentrancy(nullptr);
    ASSERT_TRUE(WorkerToldAll());  // the upload's work has ended, and with it its report if any
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 2u);
    EXPECT_TRUE(Log()->CallsOf("OnUploadFinished").empty());
    // The next request runs in full: the worker clears the stop when it takes it.
    EXPECT_EQ(Transfer(true, u"UP-2"), std::optional<bool>(true));
}

TEST_F(DataSetTransfer, ALostConnectionEndsTheTransferBeforeItsNextRecord)
{
    StartOnline();
    const auto [slot, index] = Place(303);
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).At(slot, index).DropConnection());
    const std::size_t from = Channel().Requests().size();
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(access_->UploadDataSet(ScopedBstr(u"").Get(), &ok), E_FAIL);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_NE(State(), 12);
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 6u);  // the five target modes, then 303
    ASSERT_TRUE(PumpUntil([&] { return Progress().back().text.empty(); }));
}

TEST_F(DataSetTransfer, TheOnlineUploadReadsItsSixtyEntriesAndReportsEachFromTheFramesThread)
{
    StartOnline();
    auto dtm = configured_->As<IQuortex_6620_Revision_2>();
    auto commands = configured_->As<IServiceCommand>();
    // A stop asked for while no online upload runs is not kept.
    ASSERT_EQ(dtm->StopOnlineParamUpload(), S_OK);
    std::size_t from = Channel().Requests().size();
    const auto RunOnlineUpload = [&] {
        const std::size_t before = Progress().size();
        EXPECT_EQ(commands->ExecuteCommand(ScopedVariant(LONG{25}), ScopedVariant()), S_OK);
        EXPECT_TRUE(PumpUntil([&] { return Progress().size() > before && Progress().back().text.empty(); }));
        const auto all = Progress();
        return std::vector<frame::RecordedCall>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    };
    auto reports = RunOnlineUpload();
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 60u);
    EXPECT_EQ(Requests(851, from).size(), 2u);
    EXPECT_EQ(Requests(969, from).size(), 2u);
    ASSERT_EQ(reports.size(), 61u);
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(reports[i].text, u"Upload");
        EXPECT_EQ(reports[i].value, static_cast<LONG>(i * 100 / 60));
        EXPECT_EQ(reports[i].arguments[3], "TRUE");
    }
    EXPECT_EQ(reports[60].value, 0);
    EXPECT_EQ(reports[60].arguments[3], "FALSE");

    // Stopped by the view after its fifth entry: no more reads, the display still closed.
    from = Channel().Requests().size();
    Log()->onCall = [&](const frame::RecordedCall& call) {
        if (call.method == "OnProgress" && call.value == 6)
            dtm->StopOnlineParamUpload();
    };
    reports = RunOnlineUpload();
    Log()->onCall = nullptr;
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 5u);
    EXPECT_EQ(reports.size(), 6u);

    // A stop asked for during a data-set upload does not reach the next online upload.
    Log()->onCall = [&](const frame::RecordedCall& call) {
        if (call.method == "OnProgress" && call.text == u"Upload")
            dtm->StopOnlineParamUpload();
    };
    ASSERT_EQ(Transfer(true, u"UP-1"), std::optional<bool>(true));
    ASSERT_TRUE(PumpUntil([&] { return Progress().back().text.empty(); }));
    Log()->onCall = nullptr;
    from = Channel().Requests().size();
    reports = RunOnlineUpload();
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::ReadRequest, from), 60u);
    EXPECT_EQ(Log()->OffThreadCalls(), 0u);
}

}  // namespace
}  // namespace k7140::test
