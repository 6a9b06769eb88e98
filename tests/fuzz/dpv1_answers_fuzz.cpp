// The frame's DP-V1 answer documents (UTF-8 text): one DTM takes the text as the answer to
// its connect request, then, online, as the answers to a record read and a record write, and
// as the answer to its disconnect request. Whatever the text, the DTM neither crashes nor
// keeps a request pending once its answer came, and a wait never outlasts its deadline.
#include "dtm/quortex_6620_revision_2.h"
#include "fuzz_support.h"
#include "interfaces/ICommunicationRequests.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IDeviceCommunication.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "support/test_channel.h"
#include "support/test_device.h"

using namespace k7140;
using namespace k7140::fuzz;
using k7140::test::ChannelReply;
using k7140::test::ChannelRequest;
using k7140::test::Delivery;
using k7140::test::TestChannel;
using k7140::test::TestDevice;

namespace {

constexpr ULONG kTag = 317;       // a text of 32 bytes in record 318 (slot 2, index 18)
constexpr ULONG kTagRead = 318;   // its read record
constexpr DWORD kShortTimeoutMs = 50;

class FuzzDtm : public Quortex_6620_Revision_2 {
public:
    HRESULT PrepareSchemas()
    {
        Members().schemaFolder = Utf8ToWide(K7140_SCHEMA_DIR);
        return InitializeSchemaCache();
    }
    void ShortenWaits()
    {
        CommunicationState().transactionTimeoutMs = kShortTimeoutMs;
        CommunicationState().disconnectTimeoutMs = kShortTimeoutMs;
    }
    bool NothingPending() { return CommunicationState().pending.Count() == 0; }
    // The device check's verdict, which this harness has no worker to give.
    void AcceptDevice() { Members().deviceCheckPending = false; }
    LONG State() { return Members().state; }
};

// The text as the answer to the request, handed back inside the request.
ChannelReply AnswerWith(const std::u16string& text)
{
    ChannelReply reply;
    reply.delivery = Delivery::Inline;
    reply.answers = {text};
    return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const std::u16string text = Utf8Text(data, size);

    ComObject<FuzzDtm>* object = nullptr;
    Require(ComObject<FuzzDtm>::CreateInstance(&object) == S_OK, "a DTM object can be made");
    ComPtr<IStateControl> dtm;
    dtm.Attach(static_cast<IStateControl*>(object));
    Require(object->PrepareSchemas() == S_OK, "the DTM takes the frame's schemas");
    object->ShortenWaits();

    TestChannel* channel = nullptr;
    ComPtr<IFdtCommunication> channelObject = TestChannel::Create(&channel);
    TestDevice device;
    device.Record(2, 20) = u"07";
    device.Record(2, 18) = u"54542031202020202020202020202020202020202020202020202020202020";
    device.Serve(*channel);
    auto* communication = static_cast<IDeviceCommunication*>(object);
    auto* connection = static_cast<IConnectionControl*>(object);
    auto* requests = static_cast<ICommunicationRequests*>(object);
    Require(communication->SetCommunication(channelObject.Get()) == S_OK, "the DTM takes the channel");

    // The connect answer; a connection it makes ends through the device.
    channel->onConnect = [&text](const ChannelRequest&) { return AnswerWith(text); };
    channel->onDisconnect = [&device](const ChannelRequest& request) { return device.AnswerDisconnect(request); };
    dtm->SetState(10);
    VARIANT_BOOL started = VARIANT_FALSE;
    connection->ConnectDevice(&started);
    Require(object->NothingPending(), "an answered connect request is no longer pending");
    if (object->State() == 12) {
        VARIANT_BOOL done = VARIANT_FALSE;
        connection->DisconnectDevice(&done);
    }

    // Online through the device's own answers, then the record answers.
    channel->onConnect = [&device](const ChannelRequest& request) { return device.AnswerConnect(request); };
    dtm->SetState(10);
    started = VARIANT_FALSE;
    connection->ConnectDevice(&started);
    if (object->State() == 12) {
        object->AcceptDevice();
        VARIANT_BOOL done = VARIANT_FALSE;
        requests->ReadRequestAndWait(324, &done);  // the directory, as the device answers it
        channel->onTransaction = [&text, &device](const ChannelRequest& request) {
            if (k7140::test::RequestAttribute(request.document, u"slot") == u"1")
                return device.AnswerTransaction(request);
            return AnswerWith(text);
        };
        requests->ReadRequestAndWait(kTagRead, &done);
        Require(object->NothingPending(), "an answered read is no longer pending");
        requests->WriteRequestAndWait(kTag, ScopedVariant(u"TT 2").Get(), &done);
        Require(object->NothingPending(), "an answered write is no longer pending");
        channel->onDisconnect = [&text](const ChannelRequest&) { return AnswerWith(text); };
        connection->DisconnectDevice(&done);
        Require(object->NothingPending(), "an answered disconnect is no longer pending");
    }

    channel->Forget();
    communication->SetCommunication(nullptr);
    return 0;
}
