// The frame's DP-V1 channel alone, driven by hand-written requests with a recording callback
// and a small transmitter behind it: connections, refusals, answers and their delivery, and
// every fault the channel can be told to make.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "frame/channel_test_support.h"
#include "lib/dpv1_channel.h"
#include "platform/com/com_init.h"
#include "support/pump_until.h"

namespace frame {
namespace {

using test::RecordingCallback;
using Bytes = std::vector<BYTE>;

constexpr char16_t kNoConnection[] = u"0B5F81B6-6C1E-4D5A-9E3B-27A1D0C4E912";

class Dpv1ChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        transmitter_ = std::make_shared<SimulatedTransmitter>();
        transmitter_->PutRecord(0, 18, Bytes(32, ' '), true);
        transmitter_->PutRecord(0, 26, {0x00, 0x2A}, false);
        transmitter_->PutRecord(3, 16, {1, 2, 3}, true);
        transmitter_->PutDirectory(kK7140Blocks);
        ASSERT_EQ(S_OK, CreateDpv1Channel(transmitter_, &channel_));
        ComObject<RecordingCallback>* callback = nullptr;
        ASSERT_EQ(S_OK, ComObject<RecordingCallback>::CreateInstance(&callback));
        callback_.Attach(callback);
    }
    void TearDown() override
    {
        channel_->CloseAll();
        channel_.Reset();
        callback_.Reset();
        CoUninitialize();
    }

    std::u16string NewId()
    {
        char text[40];
        std::snprintf(text, sizeof(text), "6F1D2C3B-0000-4000-8000-%012X", ++invokes_);
        return std::u16string(text, text + 36);
    }

    bool AnswersReach(std::size_t count)
    {
        return k7140::test::PumpUntil([&] { return callback_->calls.size() >= count; });
    }

    // Lets every scheduled answer arrive.
    void Settle()
    {
        EXPECT_TRUE(k7140::test::PumpUntil([&] { return channel_->ScheduledAnswers() == 0; }));
    }

    HRESULT Connect(std::u16string_view document, VARIANT_BOOL* started, std::u16string_view protocol = kProfibusDpv1ProtocolId,
                    IFdtCommunicationEvents* callback = nullptr)
    {
        return channel_->ConnectRequest(callback != nullptr ? callback : callback_.Get(), ScopedBstr(NewId()).Get(),
                                        ScopedBstr(protocol).Get(), ScopedBstr(document).Get(), started);
    }

    // Connects to the transmitter and waits for the answer; the connection's reference.
    std::u16string Open()
    {
        VARIANT_BOOL started = VARIANT_FALSE;
        EXPECT_EQ(S_OK, Connect(test::ConnectDocument(0, 12), &started));
        EXPECT_EQ(VARIANT_TRUE, started);
        const std::size_t before = callback_->calls.size();
        EXPECT_TRUE(AnswersReach(before + 1));
        return SelectText(callback_->calls.back().document, u"FDT/ConnectResponse/@communicationReference").value_or(u"");
    }

    VARIANT_BOOL Transaction(std::u16string_view document, HRESULT expected = S_OK, std::u16string id = {})
    {
        VARIANT_BOOL sent = VARIANT_TRUE;
        EXPECT_EQ(expected, channel_->TransactionRequest(ScopedBstr(id.empty() ? NewId() : id).Get(),
                                                         ScopedBstr(document).Get(), &sent));
        return sent;
    }

    const RecordingCallback::Call& Last() const { return callback_->calls.back(); }

    std::shared_ptr<SimulatedTransmitter> transmitter_;
    ComPtr<ComObject<Dpv1Channel>> channel_;
    ComPtr<ComObject<RecordingCallback>> callback_;
    unsigned invokes_ = 0;
};

TEST_F(Dpv1ChannelTest, AConnectOpensAConnectionAnsweredLaterOnTheFramesThread)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Connect(test::ConnectDocument(3, 12), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    EXPECT_TRUE(callback_->calls.empty()) << "answered inside the request call";
    ASSERT_TRUE(AnswersReach(1));

    const auto& answer = Last();
    EXPECT_EQ("OnConnectResponse", answer.method);
    EXPECT_EQ(channel_->Requests()[0].invokeId, answer.id);
    EXPECT_EQ(std::this_thread::get_id(), answer.thread);
    EXPECT_EQ(u"000000", SelectText(answer.document, u"FDT/ConnectResponse/@errorCode"));
    EXPECT_EQ(u"3", SelectText(answer.document, u"FDT/ConnectResponse/@api"));
    EXPECT_EQ(u"12", SelectText(answer.document, u"FDT/ConnectResponse/@busAddress"));
    const std::u16string reference = SelectText(answer.document, u"FDT/ConnectResponse/@communicationReference").value_or(u"");
    ASSERT_EQ(36u, reference.size());
    for (char16_t c : reference)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u'-');
    EXPECT_EQ(std::vector<std::u16string>{reference}, channel_->OpenConnections());

    const auto requests = channel_->Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(requests[0].taken);
    EXPECT_TRUE(requests[0].documentError.empty());
    ASSERT_TRUE(requests[0].fields);
    EXPECT_EQ(Dpv1Element::ConnectRequest, requests[0].fields->element);
    EXPECT_EQ(12, requests[0].fields->busAddress);
    EXPECT_EQ(Delivery::Posted, requests[0].delivery);
    const auto answers = channel_->Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_TRUE(answers[0].documentError.empty()) << answers[0].documentError;
    EXPECT_EQ(S_OK, answers[0].callbackResult);

    // A second connect gets a connection of its own.
    EXPECT_NE(reference, Open());
    EXPECT_EQ(2u, channel_->OpenConnections().size());

    ScopedBstr protocols;
    ASSERT_EQ(S_OK, channel_->GetSupportedProtocols(protocols.Receive()));
    EXPECT_EQ(std::u16string_view(kProfibusDpv1ProtocolId), protocols.View());
}

TEST_F(Dpv1ChannelTest, ReadsAndWritesReachTheDevicesMemory)
{
    const std::u16string reference = Open();
    struct Case {
        const char* what;
        std::u16string request;
        const char16_t* element;
        const char16_t* errorCode;
        std::optional<std::u16string> data;  // the read's byteArray
    };
    const Case cases[] = {
        {"read", test::ReadDocument(0, 26, reference), u"ReadResponse", u"000000", u"002A"},
        {"write", test::WriteDocument(3, 16, reference, u"0A0b0C"), u"WriteResponse", u"000000", std::nullopt},
        {"read back", test::ReadDocument(3, 16, reference), u"ReadResponse", u"000000", u"0A0B0C"},
        {"write to a read-only record", test::WriteDocument(0, 26, reference, u"0000"), u"WriteResponse", u"80B600",
         std::nullopt},
        {"write of the wrong length", test::WriteDocument(3, 16, reference, u"01"), u"WriteResponse", u"80B100",
         std::nullopt},
        {"read of an unknown index", test::ReadDocument(0, 27, reference), u"ReadResponse", u"80B000", u""},
        {"read of an unknown slot", test::ReadDocument(9, 27, reference), u"ReadResponse", u"80B200", u""},
        {"the directory", test::ReadDocument(1, 0, reference), u"ReadResponse", u"000000", u"000000010001000800010003"},
    };
    for (const Case& c : cases) {
        const std::size_t before = callback_->calls.size();
        EXPECT_EQ(VARIANT_TRUE, Transaction(c.request)) << c.what;
        ASSERT_TRUE(AnswersReach(before + 1)) << c.what;
        const std::u16string element = u"FDT/" + std::u16string(c.element);
        EXPECT_EQ("OnTransactionResponse", Last().method) << c.what;
        EXPECT_EQ(c.errorCode, SelectText(Last().document, element + u"/@errorCode")) << c.what;
        EXPECT_EQ(reference, SelectText(Last().document, element + u"/@communicationReference")) << c.what;
        EXPECT_EQ(c.data, SelectText(Last().document, element + u"/fdt:CommunicationData/@byteArray")) << c.what;
    }
    EXPECT_EQ(Bytes({0x0A, 0x0B, 0x0C}), transmitter_->RecordBytes(3, 16));
    EXPECT_EQ(Bytes({0x00, 0x2A}), transmitter_->RecordBytes(0, 26));
    for (const ChannelAnswer& answer : channel_->Answers())
        EXPECT_TRUE(answer.documentError.empty()) << answer.documentError;
}

TEST_F(Dpv1ChannelTest, RequestsItCannotTakeAreRefusedWithFalse)
{
    const std::u16string reference = Open();
    const std::u16string pendingId = NewId();
    ASSERT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference), S_OK, pendingId));

    struct Case {
        const char* what;
        std::u16string document;
        std::u16string invokeId;
        const char* refusal;
    };
    const Case cases[] = {
        {"document missing a required attribute", test::Dpv1Document(u"<ReadRequest index=\"16\" communicationReference=\"" + reference + u"\"/>"),
         {}, "invalid"},
        {"reference that is no GUID", test::ReadDocument(0, 26, u"ref-1"), {}, "invalid"},
        {"no XML", u"ReadRequest slot=0", {}, "invalid"},
        {"no schema named", u"<FDT><ReadRequest slot=\"0\" index=\"26\" communicationReference=\"" + reference + u"\"/></FDT>",
         {}, "not a ReadRequest"},
        {"an answer", test::Dpv1Document(u"<WriteResponse errorCode=\"000000\" communicationReference=\"" + reference + u"\"/>"),
         {}, "not a ReadRequest"},
        {"a connect", test::ConnectDocument(0, 12), {}, "not a ReadRequest"},
        {"invokeId still pending", test::ReadDocument(0, 26, reference), pendingId, "pending"},
        {"invokeId pending in other case", test::ReadDocument(0, 26, reference), test::Lower(pendingId), "pending"},
        {"reference of no connection", test::ReadDocument(0, 26, kNoConnection), {}, "no open connection"},
    };
    for (const Case& c : cases) {
        const std::size_t seen = channel_->Requests().size();
        EXPECT_EQ(VARIANT_FALSE, Transaction(c.document, S_OK, c.invokeId)) << c.what;
        const ChannelRequest request = channel_->Requests()[seen];
        EXPECT_FALSE(request.taken) << c.what;
        EXPECT_NE(std::string::npos, request.refusal.find(c.refusal)) << c.what << ": " << request.refusal;
    }

    VARIANT_BOOL started = VARIANT_TRUE;
    EXPECT_EQ(S_OK, Connect(test::ConnectDocument(0, 12), &started, u"036D1485-387B-11D4-86E1-00E0987270B9"));
    EXPECT_EQ(VARIANT_FALSE, started);
    EXPECT_NE(std::string::npos, channel_->Requests().back().refusal.find("protocol"));
    EXPECT_EQ(S_OK, channel_->ConnectRequest(nullptr, ScopedBstr(NewId()).Get(), ScopedBstr(kProfibusDpv1ProtocolId).Get(),
                                             ScopedBstr(test::ConnectDocument(0, 12)).Get(), &started));
    EXPECT_EQ(VARIANT_FALSE, started);
    EXPECT_EQ(S_OK, channel_->DisconnectRequest(ScopedBstr(NewId()).Get(),
                                                ScopedBstr(test::ReadDocument(0, 26, reference)).Get(), &started));
    EXPECT_EQ(VARIANT_FALSE, started);
    EXPECT_EQ(S_OK, channel_->TransactionRequest(nullptr, ScopedBstr(test::ReadDocument(0, 26, reference)).Get(), &started));
    EXPECT_EQ(VARIANT_FALSE, started);
    EXPECT_EQ(E_POINTER, channel_->TransactionRequest(ScopedBstr(NewId()).Get(),
                                                      ScopedBstr(test::ReadDocument(0, 26, reference)).Get(), nullptr));

    // Only the one read taken is answered; the protocol id's letter case does not matter.
    Settle();
    EXPECT_EQ(2u, callback_->calls.size());
    EXPECT_EQ(S_OK, Connect(test::ConnectDocument(0, 12), &started, test::Lower(kProfibusDpv1ProtocolId)));
    EXPECT_EQ(VARIANT_TRUE, started);
}

TEST_F(Dpv1ChannelTest, AConnectToAnotherAddressIsAnsweredWithACommunicationError)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Connect(test::ConnectDocument(0, 7), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    ASSERT_TRUE(AnswersReach(1));
    EXPECT_EQ("OnConnectResponse", Last().method);
    EXPECT_FALSE(SelectText(Last().document, u"FDT/ConnectResponse"));
    EXPECT_EQ(u"01", SelectText(Last().document, u"FDT/fdt:CommunicationError/@errorCode"));
    EXPECT_EQ(u"No device answers at bus address 7", SelectText(Last().document, u"FDT/fdt:CommunicationError/@descriptor"));
    EXPECT_TRUE(channel_->Answers()[0].documentError.empty());
    EXPECT_TRUE(channel_->OpenConnections().empty());
}

TEST_F(Dpv1ChannelTest, ADisconnectIsAnsweredAndThenTheConnectionCloses)
{
    const std::u16string reference = Open();
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, channel_->DisconnectRequest(ScopedBstr(NewId()).Get(),
                                                ScopedBstr(test::DisconnectDocument(0, 12, reference)).Get(), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    EXPECT_EQ(1u, channel_->OpenConnections().size()) << "closed before it answered";
    ASSERT_TRUE(AnswersReach(2));
    EXPECT_EQ("OnDisconnectResponse", Last().method);
    EXPECT_EQ(u"000000", SelectText(Last().document, u"FDT/DisconnectResponse/@errorCode"));
    EXPECT_EQ(reference, SelectText(Last().document, u"FDT/DisconnectResponse/@communicationReference"));
    EXPECT_EQ(u"12", SelectText(Last().document, u"FDT/DisconnectResponse/@busAddress"));
    EXPECT_TRUE(channel_->OpenConnections().empty());
    EXPECT_EQ(VARIANT_FALSE, Transaction(test::ReadDocument(0, 26, reference)));

    // A new connection has a new reference.
    EXPECT_NE(reference, Open());
}

TEST_F(Dpv1ChannelTest, AbortClosesAConnectionWithoutAWord)
{
    const std::u16string reference = Open();
    ASSERT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Held));
    ASSERT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    EXPECT_EQ(S_OK, channel_->Abort(ScopedBstr(test::Lower(reference)).Get()));
    EXPECT_TRUE(channel_->OpenConnections().empty());
    EXPECT_EQ(0u, channel_->ScheduledAnswers()) << "the read's answer outlived its connection";
    EXPECT_EQ(0u, channel_->HeldAnswers()) << "the held answer outlived its connection";
    EXPECT_EQ(0u, channel_->PendingInvokeIds());
    EXPECT_EQ(VARIANT_FALSE, Transaction(test::ReadDocument(0, 26, reference)));
    Settle();
    EXPECT_EQ(1u, callback_->calls.size());
    EXPECT_EQ(S_OK, channel_->Abort(ScopedBstr(kNoConnection).Get()));
    EXPECT_FALSE(channel_->Requests().back().taken);
}

TEST_F(Dpv1ChannelTest, AnswersComeWhenTheDeliveryModeSays)
{
    const std::u16string reference = Open();
    // Inline: inside the request call.
    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Inline));
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    EXPECT_EQ(2u, callback_->calls.size());

    // Never: the invokeId stays pending while later answers arrive.
    const std::u16string lost = NewId();
    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Never));
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference), S_OK, lost));
    // Late: no sooner than its delay after the request.
    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Late, 200));
    const std::u16string late = NewId();
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference), S_OK, late));
    const DWORD asked = channel_->Requests().back().tick;
    EXPECT_EQ(2u, callback_->calls.size());
    ASSERT_TRUE(AnswersReach(3));
    EXPECT_EQ(late, callback_->calls[2].id);
    EXPECT_GE(callback_->calls[2].tick - asked, 200u);

    // Held: kept while later answers arrive, until the channel lets it go.
    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Held));
    const std::u16string held = NewId();
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference), S_OK, held));
    const std::u16string posted = NewId();
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference), S_OK, posted));
    ASSERT_TRUE(AnswersReach(4));
    EXPECT_EQ(posted, callback_->calls[3].id);
    EXPECT_EQ(1u, channel_->HeldAnswers());
    EXPECT_EQ(2u, channel_->PendingInvokeIds());  // the lost one and the held one
    EXPECT_EQ(1u, channel_->LetHeldAnswersGo());
    ASSERT_TRUE(AnswersReach(5));
    EXPECT_EQ(held, callback_->calls[4].id);
    EXPECT_EQ(0u, channel_->HeldAnswers());
    EXPECT_EQ(1u, channel_->PendingInvokeIds());
    EXPECT_EQ(VARIANT_FALSE, Transaction(test::ReadDocument(0, 26, reference), S_OK, lost));

    // Twice: the same answer once more.
    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Twice));
    const std::u16string twice = NewId();
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference), S_OK, twice));
    ASSERT_TRUE(AnswersReach(7));
    EXPECT_EQ(twice, callback_->calls[5].id);
    EXPECT_EQ(twice, callback_->calls[6].id);
    EXPECT_EQ(callback_->calls[5].document, callback_->calls[6].document);
    for (const auto& call : callback_->calls)
        EXPECT_EQ(std::this_thread::get_id(), call.thread);
}

TEST_F(Dpv1ChannelTest, ACallbackMaySendItsNextRequestFromInsideAnAnswer)
{
    const std::u16string reference = Open();
    channel_->AddFault(ChannelFault(RequestKind::Read).Times(2).Deliver(Delivery::Inline));
    callback_->onCall = [&](const RecordingCallback::Call&) {
        if (callback_->calls.size() == 2) {  // the first read's answer asks for the next record
            EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(3, 16, reference)));
        }
    };
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    ASSERT_EQ(3u, callback_->calls.size());
    EXPECT_EQ(u"010203", SelectText(callback_->calls[2].document, u"FDT/ReadResponse/fdt:CommunicationData/@byteArray"));
}

// A frame that leaves its served calls out counts only its own work as points: what a posted
// answer brings (a callback, the next request) comes whenever the bus answers, while an inline
// answer is part of the request that the frame's own work made.
TEST_F(Dpv1ChannelTest, WhatAPostedAnswerBringsIsNoPointOfAFrameThatLeavesServedCallsOut)
{
    const std::u16string reference = Open();
    auto frame = std::make_shared<ReentrantFrame>(FrameMode::Dispatching);
    frame->LeaveServedCallsOut();
    std::vector<Callback> points;
    frame->atCallback = [&](Callback kind, unsigned) { points.push_back(kind); };
    channel_->SetReentrancy(frame);
    bool nextRead = true;
    callback_->onCall = [&](const RecordingCallback::Call&) {
        frame->Enter(Callback::ChangeEvent);
        if (std::exchange(nextRead, false)) {
            EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(3, 16, reference)));
        }
    };

    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    ASSERT_TRUE(AnswersReach(3));  // the read's answer and that of the read it asked for
    Settle();
    EXPECT_EQ(std::vector<Callback>{Callback::Communication}, points);

    channel_->AddFault(ChannelFault(RequestKind::Read).Deliver(Delivery::Inline));
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    ASSERT_EQ(4u, callback_->calls.size());
    EXPECT_EQ((std::vector<Callback>{Callback::Communication, Callback::Communication, Callback::ChangeEvent}), points);
    channel_->SetReentrancy(nullptr);
}

TEST_F(Dpv1ChannelTest, AnswersCanBeChanged)
{
    const std::u16string reference = Open();
    struct Case {
        const char* what;
        ChannelFault fault;
        const char16_t* xpath;
        std::optional<std::u16string> expected;
    };
    const Case cases[] = {
        {"error code", ChannelFault(RequestKind::Read).AnswerError({0x80, 0xB6, 0x00}), u"FDT/ReadResponse/@errorCode", u"80B600"},
        {"error code keeps an empty byteArray", ChannelFault(RequestKind::Read).AnswerError({0x80, 0xA0, 0x00}),
         u"FDT/ReadResponse/fdt:CommunicationData/@byteArray", u""},
        {"record cut", ChannelFault(RequestKind::Read).ChangeLength(AnswerChange::CutRecord, 1),
         u"FDT/ReadResponse/fdt:CommunicationData/@byteArray", u"0102"},
        {"record cut to nothing", ChannelFault(RequestKind::Read).ChangeLength(AnswerChange::CutRecord, 9),
         u"FDT/ReadResponse/fdt:CommunicationData/@byteArray", u""},
        {"record lengthened", ChannelFault(RequestKind::Read).ChangeLength(AnswerChange::LengthenRecord, 2),
         u"FDT/ReadResponse/fdt:CommunicationData/@byteArray", u"010203EEEE"},
        {"communication error", ChannelFault(RequestKind::Read).Answer(AnswerChange::CommunicationError),
         u"FDT/fdt:CommunicationError/@descriptor", u"Timeout"},
        {"no response beside the communication error", ChannelFault(RequestKind::Read).Answer(AnswerChange::CommunicationError),
         u"FDT/ReadResponse", std::nullopt},
        {"reference in other case", ChannelFault(RequestKind::Read).Answer(AnswerChange::ReferenceOtherCase),
         u"FDT/ReadResponse/@communicationReference", test::Lower(reference)},
        {"other element", ChannelFault(RequestKind::Read).Answer(AnswerChange::OtherElement),
         u"FDT/WriteResponse/@errorCode", u"000000"},
        {"other element on a write", ChannelFault(RequestKind::Write).Answer(AnswerChange::OtherElement),
         u"FDT/ReadResponse/@errorCode", u"000000"},
        {"write answered with an error code", ChannelFault(RequestKind::Write).AnswerError({0x80, 0xB6, 0x00}),
         u"FDT/WriteResponse/@errorCode", u"80B600"},
    };
    for (const Case& c : cases) {
        channel_->AddFault(c.fault);
        const std::size_t before = callback_->calls.size();
        const bool write = c.fault.kind == RequestKind::Write;
        Transaction(write ? test::WriteDocument(3, 16, reference, u"0A0B0C") : test::ReadDocument(3, 16, reference));
        ASSERT_TRUE(AnswersReach(before + 1)) << c.what;
        EXPECT_EQ(c.expected, SelectText(Last().document, c.xpath)) << c.what;
        EXPECT_TRUE(channel_->Answers().back().documentError.empty()) << c.what << channel_->Answers().back().documentError;
    }
    // An answer with another element still came from the device; an error code did not.
    EXPECT_EQ(Bytes({0x0A, 0x0B, 0x0C}), transmitter_->RecordBytes(3, 16));
    channel_->AddFault(ChannelFault(RequestKind::Write).AnswerError({0x80, 0xB6, 0x00}));
    Transaction(test::WriteDocument(3, 16, reference, u"FFFFFF"));
    ASSERT_TRUE(AnswersReach(callback_->calls.size() + 1));
    EXPECT_EQ(Bytes({0x0A, 0x0B, 0x0C}), transmitter_->RecordBytes(3, 16));

    channel_->AddFault(ChannelFault(RequestKind::Read).Answer(AnswerChange::OtherReference));
    Transaction(test::ReadDocument(3, 16, reference));
    ASSERT_TRUE(AnswersReach(callback_->calls.size() + 1));
    const auto other = SelectText(Last().document, u"FDT/ReadResponse/@communicationReference");
    ASSERT_TRUE(other);
    EXPECT_EQ(36u, other->size());
    EXPECT_NE(reference, *other);

    channel_->AddFault(ChannelFault(RequestKind::Read).Answer(AnswerChange::NotXml));
    Transaction(test::ReadDocument(3, 16, reference));
    ASSERT_TRUE(AnswersReach(callback_->calls.size() + 1));
    EXPECT_FALSE(SelectText(Last().document, u"FDT"));
    EXPECT_FALSE(channel_->Answers().back().documentError.empty());
}

TEST_F(Dpv1ChannelTest, FaultsHitTheNextRequestsOfTheirKindAndPlace)
{
    const std::u16string reference = Open();
    channel_->AddFault(ChannelFault(RequestKind::Read).At(3, 16).Times(2).Call(CallOutcome::Refused));
    channel_->AddFault(ChannelFault(RequestKind::Transaction).Call(CallOutcome::Failed));

    EXPECT_EQ(VARIANT_FALSE, Transaction(test::ReadDocument(3, 16, reference)));
    EXPECT_EQ(VARIANT_FALSE, Transaction(test::ReadDocument(3, 16, reference)));
    EXPECT_EQ("refused as told", channel_->Requests().back().refusal);
    // Another place is not the first fault's; the second takes any transaction, a write too.
    Transaction(test::WriteDocument(0, 18, reference, std::u16string(64, u'4')), E_FAIL);
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(3, 16, reference)));
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::WriteDocument(0, 18, reference, std::u16string(64, u'4'))));
    Settle();
    EXPECT_EQ(3u, callback_->calls.size());
    EXPECT_EQ(Bytes(32, 0x44), transmitter_->RecordBytes(0, 18));

    // Connects and disconnects have faults of their own.
    channel_->AddFault(ChannelFault(RequestKind::Connect).Call(CallOutcome::Failed));
    VARIANT_BOOL started = VARIANT_TRUE;
    EXPECT_EQ(E_FAIL, Connect(test::ConnectDocument(0, 12), &started));
    channel_->AddFault(ChannelFault(RequestKind::Disconnect).Deliver(Delivery::Never));
    EXPECT_EQ(S_OK, channel_->DisconnectRequest(ScopedBstr(NewId()).Get(),
                                                ScopedBstr(test::DisconnectDocument(0, 12, reference)).Get(), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    Settle();
    EXPECT_EQ(3u, callback_->calls.size());
    EXPECT_EQ(1u, channel_->OpenConnections().size()) << "an unanswered disconnect closed its connection";
}

TEST_F(Dpv1ChannelTest, ADroppedConnectionIsReportedThroughOnAbort)
{
    const std::u16string reference = Open();
    channel_->AddFault(ChannelFault(RequestKind::Read).DropConnection());
    EXPECT_EQ(VARIANT_TRUE, Transaction(test::ReadDocument(0, 26, reference)));
    EXPECT_EQ(1u, callback_->calls.size()) << "told inside the request call";
    ASSERT_TRUE(AnswersReach(2));
    EXPECT_EQ("OnAbort", Last().method);
    EXPECT_EQ(reference, Last().id);
    EXPECT_TRUE(channel_->Requests().back().dropped);
    EXPECT_EQ(VARIANT_FALSE, Transaction(test::ReadDocument(0, 26, reference)));

    // The frame can drop every connection at once.
    const std::u16string second = Open();
    channel_->DropConnections();
    ASSERT_TRUE(AnswersReach(4));
    EXPECT_EQ("OnAbort", Last().method);
    EXPECT_EQ(second, Last().id);
    EXPECT_TRUE(channel_->OpenConnections().empty());
}

}  // namespace
}  // namespace frame
