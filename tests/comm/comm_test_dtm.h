// The DTM under test for the communication: the real device class, with its transfer reports,
// its decodings and its connect hook in reach, talking to the scriptable channel and device.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/comm_documents.h"
#include "comm/comm_values.h"
#include "dataset/parameter_context.h"
#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IStateControl.h"
#include "support/pump_until.h"
#include "support/test_channel.h"
#include "support/test_device.h"

namespace k7140::test {

// One result handed to IParameterAccess::SetTransferResult.
struct TransferReport {
    bool ok = false;
    ULONG id = 0;
    ScopedVariant value;
    std::u16string text;
};

class CommTestDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }
    HRESULT InitSchemas()
    {
        M().schemaFolder = SchemaFolder();
        return InitializeSchemaCache();
    }

    std::vector<TransferReport> reports;
    using Quortex_6620_Revision_2::SetTransferResult;
    HRESULT SetTransferResult(VARIANT_BOOL ok, ULONG id, VARIANT value, BSTR text) override
    {
        reports.push_back({ok != VARIANT_FALSE, id, ScopedVariant(value), TextOf(text)});
        return Quortex_6620_Revision_2::SetTransferResult(ok, id, value, text);
    }

    // The records whose online value's read came back to its reader, in order.
    std::vector<ULONG> onlineResults;
    HRESULT SendReadAndWait(ULONG id, DeviceTransfer* transfer) override
    {
        const HRESULT hr = Quortex_6620_Revision_2::SendReadAndWait(id, transfer);
        if (transfer->Online())
            onlineResults.push_back(id);
        return hr;
    }
    std::size_t OnlineResultsOf(ULONG id) const
    {
        return static_cast<std::size_t>(std::count(onlineResults.begin(), onlineResults.end(), id));
    }

    std::vector<std::pair<std::u16string, VARTYPE>> decoded;  // every decoding asked for
    HRESULT DecodeValueBytes(BSTR hex, VARTYPE type, VARIANT* value) override
    {
        decoded.emplace_back(TextOf(hex), type);
        return Quortex_6620_Revision_2::DecodeValueBytes(hex, type, value);
    }

    // What each connect answer told the finishing hook.
    struct Finished {
        bool succeeded;
        BYTE api;
        BYTE busAddress;
        std::u16string text;
    };
    std::vector<Finished> connectsFinished;
    std::vector<Finished> disconnectsFinished;
    int identifications = 0;
    std::vector<ULONG> commands;  // every service command's code, in order
    HRESULT OnConnectFinished(VARIANT info, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override
    {
        connectsFinished.push_back({succeeded != VARIANT_FALSE, api, busAddress, TextOf(text)});
        return Quortex_6620_Revision_2::OnConnectFinished(info, succeeded, api, busAddress, text);
    }
    HRESULT OnDisconnectFinished(VARIANT info, VARIANT_BOOL succeeded, BYTE api, BYTE busAddress, BSTR text) override
    {
        disconnectsFinished.push_back({succeeded != VARIANT_FALSE, api, busAddress, TextOf(text)});
        return Quortex_6620_Revision_2::OnDisconnectFinished(info, succeeded, api, busAddress, text);
    }
    // Every verdict the device check gave, and whether the DTM took it (S_OK).
    std::vector<std::pair<ULONG, HRESULT>> verdicts;
    HRESULT GiveDeviceCheckVerdict(VARIANT ticket, VARIANT verdict, VARIANT deviceText) override
    {
        const HRESULT hr = Quortex_6620_Revision_2::GiveDeviceCheckVerdict(ticket, verdict, deviceText);
        verdicts.emplace_back(verdict.vt == VT_UI4 ? verdict.ulVal : ~ULONG{0}, hr);
        return hr;
    }
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override
    {
        identifications += command.vt == VT_UI4 && command.ulVal == 26 ? 1 : 0;
        commands.push_back(command.vt == VT_UI4 ? command.ulVal : command.vt == VT_I4 ? static_cast<ULONG>(command.lVal) : 0);
        return Quortex_6620_Revision_2::ExecuteCommand(command, data);
    }

    DWORD Flags(ULONG id) { return FindRecord(ParameterData(), id)->stateFlags; }
    std::vector<TransferReport> ReportsOf(ULONG id) const
    {
        std::vector<TransferReport> of;
        for (const TransferReport& report : reports)
            if (report.id == id)
                of.push_back({report.ok, report.id, ScopedVariant(report.value.Get()), report.text});
        return of;
    }
};

// A DTM with its schemas and the test channel, the device behind it answering inline. Its
// waits end long after any answer that comes (a deadline that only catches a hang); a test
// of a deadline sets the short one, for the wait whose answer never comes.
class CommunicationTest : public ::testing::Test {
protected:
    static constexpr DWORD kShortTimeoutMs = 150;
    static constexpr DWORD kAnswerTimeoutMs = 20000;

    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ComObject<CommTestDtm>* object = nullptr;
        ASSERT_EQ(ComObject<CommTestDtm>::CreateInstance(&object), S_OK);
        dtm_.Attach(static_cast<IStateControl*>(object));
        self = object;
        ASSERT_EQ(self->InitSchemas(), S_OK);
        channelObject_ = TestChannel::Create(&channel);
        device.Serve(*channel);
        ASSERT_EQ(Device()->SetCommunication(channelObject_.Get()), S_OK);
        self->CommunicationState().transactionTimeoutMs = kAnswerTimeoutMs;
        self->CommunicationState().disconnectTimeoutMs = kAnswerTimeoutMs;
    }
    void TearDown() override
    {
        channel->Forget();
        channelObject_.Reset();
        Device()->SetCommunication(nullptr);
        dtm_.Reset();
        CoUninitialize();
    }

    ICommunicationRequests* Requests() { return static_cast<ICommunicationRequests*>(self); }
    IDeviceCommunication* Device() { return static_cast<IDeviceCommunication*>(self); }
    ISyncDeviceCommunication* Sync() { return static_cast<ISyncDeviceCommunication*>(self); }
    IConnectionControl* Connection() { return static_cast<IConnectionControl*>(self); }
    IFdtCommunicationEvents* Events() { return static_cast<IFdtCommunicationEvents*>(self); }
    IParameterAccess2* Access() { return static_cast<IParameterAccess2*>(self); }
    CommunicationMembers& Comm() { return self->CommunicationState(); }

    LONG State() { return self->M().state; }
    void SetState(LONG state) { dtm_->SetState(static_cast<ULONG>(state)); }

    // Connected through the device's inline answer: state 12 with its reference, and the
    // device accepted as the device check's verdict leaves it (there is no worker to check).
    void GoOnline()
    {
        SetState(10);
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(Connection()->ConnectDevice(&started), S_OK);
        ASSERT_EQ(started, VARIANT_TRUE);
        ASSERT_EQ(State(), 12);
        self->M().deviceCheckPending = false;
        self->reports.clear();
    }
    std::u16string Reference() { return std::u16string(Comm().reference.View()); }

    // The device's record 324 (alert key, one byte at slot 2, index 20) holds 7.
    void AlertKeyIsSeven() { device.Record(2, 20) = u"07"; }
    // The directory is read (by a first read of record 324), so that later requests are records only.
    void ReadDirectory()
    {
        AlertKeyIsSeven();
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(Requests()->ReadRequestAndWait(324, &done), S_OK);
        ASSERT_TRUE(Comm().directory.IsRead());
        self->reports.clear();
    }
    // A responder for the record requests (slot other than 1); the directory's are answered
    // by the device.
    void OnRecordRequests(std::function<ChannelReply(const ChannelRequest&)> responder)
    {
        channel->onTransaction = [this, responder](const ChannelRequest& request) {
            if (RequestAttribute(request.document, u"slot") == u"1")
                return device.AnswerTransaction(request);
            return responder(request);
        };
    }

    IFdtCommunication* ChannelObject() const { return channelObject_.Get(); }

    CommTestDtm* self = nullptr;
    TestChannel* channel = nullptr;
    TestDevice device;

private:
    ComPtr<IStateControl> dtm_;
    ComPtr<IFdtCommunication> channelObject_;
};

}  // namespace k7140::test
