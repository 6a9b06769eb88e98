// Each online transfer of the DTM against the simulated K71.40 keeps its own purpose and its
// own result, whatever other transfers run inside its waits; nothing of the data set reaches
// a device the device check has not accepted; an online write sends exactly the record's
// bytes it is given.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/online_module.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "interfaces/IOnlineParameterAccess.h"
#include "lib/dpv1_documents.h"
#include "lib/reentrant_frame.h"
#include "platform/com/call_wait_hook.h"
#include "platform/system/messages.h"

namespace k7140::test {
namespace {

constexpr ULONG kTag = 317;            // carried by its read record 318, written through 319
constexpr ULONG kTagReadRecord = 318;
constexpr ULONG kTagWriteRecord = 319;  // dwb(0,1)i(2)l(32)vs(317,32)
constexpr ULONG kDeviceIdRecord = 345;
constexpr DWORD kFlagDiffers = 0x02;

std::u16string TextOf(const ScopedVariant& value)
{
    return value.type() == VT_BSTR ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : u"";
}

Bytes BytesOf(const ScopedVariant& value)
{
    Bytes bytes;
    if (value.type() != (VT_ARRAY | VT_UI1) || value.Get().parray == nullptr)
        return bytes;
    const SAFEARRAY* array = value.Get().parray;
    const auto* data = static_cast<const BYTE*>(array->pvData);
    bytes.assign(data, data + array->rgsabound[0].cElements);
    return bytes;
}

// Work for the frame's thread, run by a thread timer the next time it dispatches (as the
// frame's answers come): a step that is to run inside a wait of the DTM.
std::function<void()>& PostedStep()
{
    static std::function<void()> step;
    return step;
}
void RunPostedStep(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    std::function<void()> step = std::move(PostedStep());
    PostedStep() = nullptr;
    if (step)
        step();
}
void PostStep(std::function<void()> step)
{
    PostedStep() = std::move(step);
    SetTimer(nullptr, 0, 0, &RunPostedStep);
}

// Online with the tag edited offline and not yet downloaded (0x02), the DTM's own object.
class OnlineTransfers : public OnlineModule {
protected:
    void SetUp() override
    {
        Start(u"planningEngineer", {}, true);
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(access_->WriteDeviceParameter(kTag, ScopedVariant(u"Edited offline"), &done), S_OK);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(PumpUntil([&] { return State() == 12; }));
        ASSERT_TRUE(Checked());
        online_ = configured_->As<IOnlineParameterAccess>();
        tagFlags_ = StateFlags(kTag);
        ASSERT_NE(tagFlags_ & kFlagDiffers, 0u);
        // The device's tag and device id differ from anything the data set holds.
        Device().SetRecordBytes(Place(kTagReadRecord).first, Place(kTagReadRecord).second, Bytes(32, 'D'));
    }
    void TearDown() override
    {
        if (frame_ != nullptr)
            Channel().SetReentrancy(nullptr);
        PostedStep() = nullptr;
        online_.Reset();
        OnlineModule::TearDown();
    }
    // A step of the test at the channel's requests (in the request call, before its answer).
    void AtRequests(std::function<void()> step)
    {
        frame_ = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
        frame_->atCallback = [step = std::move(step)](frame::Callback kind, unsigned) {
            if (kind == frame::Callback::Communication)
                step();
        };
        Channel().SetReentrancy(frame_);
    }
    void ExpectTheEditAsItWas()
    {
        EXPECT_EQ(TextOf(Value(kTag)), u"Edited offline");
        EXPECT_EQ(StateFlags(kTag), tagFlags_);
        EXPECT_EQ(StateFlags(kTagReadRecord) & 0x200u, 0u);
    }

    ComPtr<IOnlineParameterAccess> online_;
    std::shared_ptr<frame::ReentrantFrame> frame_;
    ULONG tagFlags_ = 0;
};

// The first block-addressed read of every connection reads the device's directory first, and
// that read dispatches: an online read made there is another transfer, and the outer read
// stays online.
TEST_F(OnlineTransfers, AnOnlineReadInsideAnotherOnesDirectoryReadLeavesTheEditedTag)
{
    self_->CommunicationState().directory.MarkUnread();
    const std::size_t from = Channel().Requests().size();
    bool inner = false;
    HRESULT innerResult = E_PENDING;
    ScopedVariant innerValue;
    AtRequests([&] {
        if (!std::exchange(inner, true))
            innerResult = online_->ReadOnlineValue(ScopedVariant(kDeviceIdRecord).Get(), innerValue.Receive());
    });
    ScopedVariant outerValue;
    EXPECT_EQ(online_->ReadOnlineValue(ScopedVariant(kTagReadRecord).Get(), outerValue.Receive()), S_OK);
    ASSERT_TRUE(inner);
    // The inner read came at the outer one's first request, a read of the directory.
    const auto requests = Channel().Requests();
    ASSERT_GT(requests.size(), from);
    ASSERT_TRUE(requests[from].fields);
    EXPECT_TRUE(IsDirectory(*requests[from].fields));
    EXPECT_EQ(innerResult, S_OK);
    EXPECT_EQ(BytesOf(innerValue), DeviceBytes(kDeviceIdRecord));
    EXPECT_EQ(BytesOf(outerValue), Bytes(32, 'D'));
    ExpectTheEditAsItWas();
}

// An online read started inside another one's wait, the outer one's answer arriving while the
// inner one waits: each read answers with its own record's bytes, on the same record and on
// another.
struct NestedReads {
    const char* name;
    ULONG inner;
};

class NestedOnlineReads : public OnlineTransfers, public ::testing::WithParamInterface<NestedReads> {};

TEST_P(NestedOnlineReads, EachGetsItsOwnValue)
{
    const ULONG innerRecord = GetParam().inner;
    const std::size_t from = Channel().Requests().size();
    bool posted = false;
    HRESULT innerResult = E_PENDING;
    ScopedVariant innerValue;
    // Posted at the outer request, ahead of its answer: the inner read starts inside the outer
    // one's wait, and the outer answer comes inside the inner one's.
    AtRequests([&] {
        if (!std::exchange(posted, true))
            PostStep([&] { innerResult = online_->ReadOnlineValue(ScopedVariant(innerRecord).Get(), innerValue.Receive()); });
    });
    ScopedVariant outerValue;
    EXPECT_EQ(online_->ReadOnlineValue(ScopedVariant(kTagReadRecord).Get(), outerValue.Receive()), S_OK);
    EXPECT_EQ(innerResult, S_OK);
    EXPECT_EQ(BytesOf(outerValue), Bytes(32, 'D'));
    EXPECT_EQ(BytesOf(innerValue), DeviceBytes(innerRecord));
    ExpectTheEditAsItWas();
    // The premise: the inner request went out before the outer answer came.
    const auto answers = Channel().Answers();
    ASSERT_GE(answers.size(), 2u);
    EXPECT_EQ(answers[answers.size() - 2].request, from);
    EXPECT_EQ(answers.back().request, from + 1);
}

INSTANTIATE_TEST_SUITE_P(Records, NestedOnlineReads,
                         ::testing::Values(NestedReads{"SameRecord", kTagReadRecord},
                                           NestedReads{"AnotherRecord", kDeviceIdRecord}),
                         [](const ::testing::TestParamInfo<NestedReads>& info) { return std::string(info.param.name); });

// The DTM's own readers judge each record by their own read: an online read of another record
// runs inside the first one's wait and is answered with the frame's communication error after
// the reader's own answer came; neither the compare, nor the device status, nor the data-set
// upload takes that failure for its own.
enum class Reader { Compare, DeviceStatus, Upload };

struct OwnReadCase {
    const char* name;
    Reader reader;
};

class ReadersJudgeTheirOwnRead : public OnlineTransfers, public ::testing::WithParamInterface<OwnReadCase> {};

TEST_P(ReadersJudgeTheirOwnRead, WhateverIsAnsweredInsideTheirWait)
{
    const auto [slot, index] = Place(kDeviceIdRecord);
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).At(slot, index).Answer(frame::AnswerChange::CommunicationError));
    bool posted = false;
    HRESULT innerResult = E_PENDING;
    AtRequests([&] {
        if (std::exchange(posted, true))
            return;
        PostStep([&] {
            ScopedVariant value;
            innerResult = online_->ReadOnlineValue(ScopedVariant(kDeviceIdRecord).Get(), value.Receive());
            VARIANT_BOOL stopped = VARIANT_FALSE;
            if (GetParam().reader == Reader::Upload)
                access_->CancelTransfer(&stopped);  // one record is enough
        });
    });
    const std::size_t dialogs = Log()->CallsOf("UserDialog").size();
    ScopedBstr document;
    auto* diagnosis = static_cast<IDtmOnlineDiagnosis*>(self_);
    switch (GetParam().reader) {
    case Reader::Compare:
        ASSERT_EQ(diagnosis->Compare(document.Receive()), S_OK);
        EXPECT_EQ(std::u16string(document.View()).find(u"CommunicationError"), std::u16string::npos);
        EXPECT_TRUE(frame::SelectText(document.View(), u"FDT/CompareResult/@statusFlag").has_value());
        break;
    case Reader::DeviceStatus:
        ASSERT_EQ(diagnosis->GetDeviceStatus(document.Receive()), S_OK);
        EXPECT_EQ(frame::SelectText(document.View(), u"FDT/DtmDeviceStatus/@fdt:statusFlag").value_or(u""), u"ok");
        break;
    case Reader::Upload: {
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(access_->UploadDataSet(ScopedBstr(u"").Get(), &ok), E_ABORT);  // stopped after its first record
        break;
    }
    }
    EXPECT_TRUE(posted);
    EXPECT_EQ(innerResult, E_FAIL);  // the inner read's own failure
    EXPECT_EQ(Log()->CallsOf("UserDialog").size(), dialogs);  // no record failed: nobody was asked
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadersJudgeTheirOwnRead,
                         ::testing::Values(OwnReadCase{"Compare", Reader::Compare},
                                           OwnReadCase{"DeviceStatus", Reader::DeviceStatus},
                                           OwnReadCase{"Upload", Reader::Upload}),
                         [](const ::testing::TestParamInfo<OwnReadCase>& info) { return std::string(info.param.name); });

// An online write of a record with its own address: the caller's value is the record's
// bytes, exactly as long as the record; they are what goes on the wire, and nothing of them
// enters the data set. Any other value is refused before anything is sent.
TEST_F(OnlineTransfers, AnOnlineWriteSendsExactlyTheRecordsBytesItIsGiven)
{
    const Bytes written(32, 'Z');
    std::size_t from = Channel().Requests().size();
    EXPECT_EQ(online_->WriteOnlineValue(ScopedVariant(kTagWriteRecord).Get(), ByteArray(written).Get()), S_OK);
    const auto writes = Requests(kTagWriteRecord, from);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].fields->data, written);
    EXPECT_EQ(DeviceBytes(kTagWriteRecord), written);
    ExpectTheEditAsItWas();
    // An array counted from 1, as Basic callers make them, holds the same 32 bytes.
    const Bytes fromOne(32, 'Y');
    from = Channel().Requests().size();
    EXPECT_EQ(online_->WriteOnlineValue(ScopedVariant(kTagWriteRecord).Get(), ByteArray(fromOne, 1).Get()), S_OK);
    ASSERT_EQ(Requests(kTagWriteRecord, from).size(), 1u);
    EXPECT_EQ(Requests(kTagWriteRecord, from)[0].fields->data, fromOne);
    EXPECT_EQ(DeviceBytes(kTagWriteRecord), fromOne);

    const struct {
        const char* what;
        std::function<ScopedVariant()> value;
    } refused[] = {
        {"31 bytes", [] { return ByteArray(Bytes(31, 'Z')); }},
        {"33 bytes", [] { return ByteArray(Bytes(33, 'Z')); }},
        {"no bytes", [] { return ByteArray(Bytes()); }},
        {"a text of 32 characters", [] { return ScopedVariant(std::u16string(32, u'Z')); }},
        {"a number", [] { return ScopedVariant(LONG{5}); }},
        {"nothing", [] { return ScopedVariant(); }},
    };
    from = Channel().Requests().size();
    for (const auto& row : refused) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(online_->WriteOnlineValue(ScopedVariant(kTagWriteRecord).Get(), row.value().Get()), E_INVALIDARG);
    }
    EXPECT_EQ(Channel().Requests().size(), from);
    EXPECT_EQ(DeviceBytes(kTagWriteRecord), fromOne);
    ExpectTheEditAsItWas();
}

// While the check of a connected device has no verdict yet, the frame's thread runs at moments
// when it serves a call of the worker's, with a frame that dispatches at each of the DTM's
// callbacks: at its send to the worker inside a connect the frame answers at once (the DTM is
// online); in the frame's notice that the DTM is online, which the worker sends before the
// check; inside the check's first read; and, for a foreign device whose check ends without a
// verdict while the worker holds an upload request (which keeps the DTM online with the check
// pending), in the "could not be identified" message. At each, the data set's reads and writes
// of the device and the online ones, and reads of the check's own interface with a ticket a
// caller could guess, send nothing and store nothing. The foreign device's DTM then goes
// offline with the data set as before; the K71.40's check reaches its verdict, and the DTM
// stays online and reads it.
class ADeviceWhoseCheckIsPending : public OnlineModule, public ::testing::WithParamInterface<bool> {};

TEST_P(ADeviceWhoseCheckIsPending, IsReachedByNothingButTheChecksOwnReads)
{
    const bool foreign = GetParam();
    frame::TransmitterOptions options;
    options.foreignDevice = foreign;
    Start(u"planningEngineer", options);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(access_->WriteDeviceParameter(kTag, ScopedVariant(u"Edited offline"), &done), S_OK);
    const DWORD tagFlags = StateFlags(kTag);
    const Bytes deviceTag = DeviceBytes(kTagReadRecord);
    const ComPtr<IOnlineParameterAccess> online = configured_->As<IOnlineParameterAccess>();
    const ComPtr<IDeviceCheckAccess> check = configured_->As<IDeviceCheckAccess>();
    Channel().AddFault(frame::ChannelFault(frame::RequestKind::Connect).Deliver(frame::Delivery::Inline));
    if (foreign) {
        const auto [slot, index] = Place(343);
        Channel().AddFault(frame::ChannelFault(frame::RequestKind::Read).At(slot, index).AnswerError({0x80, 0xB6, 0x00}));
    }
    const auto tryEveryWayToTheDevice = [&] {
        ASSERT_EQ(State(), 12);
        const std::size_t requests = Channel().Requests().size();
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(access_->ReadDeviceParameterAndWait(ScopedVariant(kTagReadRecord).Get(), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        result = VARIANT_TRUE;
        EXPECT_EQ(access_->ApplyParameterValue(ScopedVariant(kTag).Get(), ScopedVariant(u"Applied").Get(), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        result = VARIANT_TRUE;
        EXPECT_EQ(access_->WriteDeviceParameter(ScopedVariant(kTag).Get(), ScopedVariant(u"Written").Get(), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        result = VARIANT_TRUE;
        EXPECT_EQ(access_->ReadDeviceParameter(ScopedVariant(kTagReadRecord).Get(), &result), S_OK);
        EXPECT_EQ(result, VARIANT_FALSE);
        ScopedVariant read;
        EXPECT_EQ(online->ReadOnlineValue(ScopedVariant(kTagReadRecord).Get(), read.Receive()), E_FAIL);
        EXPECT_EQ(read.type(), VT_EMPTY);
        EXPECT_EQ(online->WriteOnlineValue(ScopedVariant(kTagWriteRecord).Get(), ByteArray(Bytes(32, 'Z')).Get()), E_FAIL);
        // The check's own interface with the tickets anyone could guess: a DTM's first checks.
        for (ULONG guess = 1; guess <= 4; ++guess) {
            ScopedVariant guessed;
            EXPECT_EQ(check->ReadForDeviceCheck(ScopedVariant(guess).Get(), ScopedVariant(kTagReadRecord).Get(),
                                                guessed.Receive()),
                      E_FAIL)
                << "ticket " << guess;
            EXPECT_EQ(guessed.type(), VT_EMPTY);
        }
        EXPECT_EQ(Channel().Requests().size(), requests);
        EXPECT_EQ(TextOf(Value(kTag)), u"Edited offline");
        EXPECT_EQ(StateFlags(kTag), tagFlags);
    };
    std::vector<std::string> tried;
    const auto at = [&](const char* moment) {
        if (std::find(tried.begin(), tried.end(), moment) != tried.end())
            return false;
        tried.push_back(moment);
        SCOPED_TRACE(moment);
        tryEveryWayToTheDevice();
        return true;
    };
    auto frame = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Dispatching);
    frame->atCallback = [&](frame::Callback kind, unsigned) {
        if (kind == frame::Callback::ChangeEvent) {
            const auto calls = Log()->Calls();
            if (calls.back().method == "OnOnlineStateChanged" && calls.back().value != VARIANT_FALSE)
                at("the notice that the DTM is online");
        } else if (kind == frame::Callback::Communication && Channel().Requests().back().method == "TransactionRequest") {
            if (at("the check's first read") && foreign) {
                // The worker takes the request and holds it behind the check.
                VARIANT_BOOL accepted = VARIANT_FALSE;
                EXPECT_EQ(Request(true, u"UP-1", &accepted), S_OK);
                EXPECT_EQ(accepted, VARIANT_TRUE);
            }
        } else if (kind == frame::Callback::Dialog) {
            at("the message that the device could not be identified");
        }
    };
    // The frame thread's sends to the worker: the page's read is made as the send is on its way,
    // and the call's own wait then serves the worker's calls. Left out of the frame's points: a
    // dispatch there would hide the sends nested in it from this watch.
    const DWORD frameThread = GetCurrentThreadId();
    com_apartment::SetCallInFlightHook([&, frameThread](DWORD called) {
        if (GetCurrentThreadId() == frameThread && called != frameThread && State() == 12)
            at("the send in a connect answered at once");
    });
    Frame().reentrancy = frame;
    Channel().SetReentrancy(frame);
    ASSERT_TRUE(Connect());
    if (foreign) {
        ASSERT_TRUE(PumpUntil([&] {
            return State() == 9 && !Log()->CallsOf("UserDialog").empty() && !Log()->CallsOf("OnUploadFinished").empty() &&
                   Channel().PendingInvokeIds() == 0;
        }));
    } else {
        ASSERT_TRUE(Checked());
    }
    com_apartment::SetCallInFlightHook(nullptr);
    Frame().reentrancy.reset();
    Channel().SetReentrancy(nullptr);
    std::vector<std::string> moments = {"the send in a connect answered at once", "the notice that the DTM is online",
                                        "the check's first read"};
    if (foreign)
        moments.push_back("the message that the device could not be identified");
    EXPECT_EQ(tried, moments);
    EXPECT_EQ(TextOf(Value(kTag)), u"Edited offline");
    EXPECT_EQ(StateFlags(kTag), tagFlags);
    EXPECT_EQ(TransactionCount(frame::Dpv1Element::WriteRequest), 0u);
    if (foreign) {
        EXPECT_EQ(DeviceBytes(kTagReadRecord), deviceTag);
        return;
    }
    // Accepted: the DTM stays online and an online read reaches the device.
    EXPECT_EQ(State(), 12);
    ScopedVariant read;
    EXPECT_EQ(online->ReadOnlineValue(ScopedVariant(kTagReadRecord).Get(), read.Receive()), S_OK);
    EXPECT_EQ(BytesOf(read), deviceTag);
    EXPECT_TRUE(GoOffline());
}

INSTANTIATE_TEST_SUITE_P(Devices, ADeviceWhoseCheckIsPending, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Foreign" : "K7140";
                         });

}  // namespace
}  // namespace k7140::test
