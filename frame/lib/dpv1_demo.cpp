#include "lib/dpv1_demo.h"

#include <algorithm>
#include <cstdio>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/record_address.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"

namespace frame {
namespace {

constexpr char16_t kSystemTag[] = u"TT 4711";
constexpr char16_t kNewTag[] = u"TT-4712 boiler outlet";
constexpr char16_t kRefusedTag[] = u"TT-4713 spare";
// The records read online, as an upload reads them: manufacturer, device id, tag, primary value.
constexpr ULONG kRecordsRead[] = {343, 345, 318, 418};
constexpr ULONG kStateFlagsField = 0x4000;
constexpr ULONG kDiffersFromDevice = 0x02;
constexpr BYTE kTagSlot = 0;
constexpr BYTE kTagIndex = 18;
// How many quiet spells the frame waits for the DTM's leave to release its channel.
constexpr int kReleaseRounds = 100;

const char* BlockName(BYTE blockClass)
{
    switch (blockClass) {
    case 0: return "physical block";
    case 1: return "transducer block";
    default: return "analog input block";
    }
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%0*X", digits, value);
    return text;
}

std::string Utf8(std::u16string_view text)
{
    return WideToUtf8(text);
}

std::string TrimmedText(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A value as the demo shows it: texts quoted without their padding, numbers as numbers.
std::string ValueText(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return "\"" + TrimmedText(Utf8(value.bstrVal == nullptr ? u"" : value.bstrVal)) + "\"";
    if (value.vt == (VT_ARRAY | VT_UI1) && value.parray != nullptr) {
        std::string text;
        const auto* bytes = static_cast<const BYTE*>(value.parray->pvData);
        for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i)
            text += Hex(bytes[i], 2);
        return text;
    }
    ScopedVariant shown;
    if (SUCCEEDED(VariantChangeType(shown.Receive(), &value, 0, VT_BSTR)) && shown.type() == VT_BSTR)
        return Utf8(shown.Get().bstrVal);
    return "(no value)";
}

class DemoDtm {
public:
    explicit DemoDtm(const ConfiguredDtm& configured) : configured_(configured)
    {
        IUnknown* dtm = configured.Dtm();
        dtm->QueryInterface(IID_PPV_ARGS(fdt_.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(access_.GetAddressOf()));
        dtm->QueryInterface(IID_PPV_ARGS(attributes_.GetAddressOf()));
    }

    bool Usable() const { return fdt_ && access_ && attributes_; }
    IDtm* Fdt() const { return fdt_.Get(); }
    IParameterAccess2* Access() const { return access_.Get(); }
    LONG State() const { return configured_.State(); }

    std::string Name(ULONG id) const
    {
        ScopedBstr name;
        access_->GetParameterInfo(ScopedVariant(id).Get(), nullptr, name.Receive(), nullptr, nullptr, nullptr, nullptr,
                                  nullptr);
        return std::to_string(id) + " " + Utf8(name.View());
    }

    std::string Value(ULONG id) const
    {
        ScopedVariant value;
        if (FAILED(access_->GetParameterValue(ScopedVariant(id).Get(), value.Receive())))
            return "(unreadable)";
        return ValueText(value.Get());
    }

    ULONG StateFlags(ULONG id) const
    {
        ScopedVariant flags;
        ScopedVariant word;
        if (FAILED(attributes_->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(kStateFlagsField).Get(),
                                                      flags.Receive())) ||
            FAILED(VariantChangeType(word.Receive(), flags.ptr(), 0, VT_UI4)))
            return 0;
        return word.Get().ulVal;
    }

    // The parameters the record carries, from its address.
    std::vector<ULONG> Elements(ULONG record) const
    {
        ScopedVariant address;
        std::vector<ULONG> ids;
        if (FAILED(access_->GetParameterAddress(ScopedVariant(record).Get(), address.Receive())) ||
            address.type() != VT_BSTR)
            return ids;
        const auto read = ReadRecordAddress(address.Get().bstrVal);
        if (read)
            for (const RecordElement& element : read->elements)
                ids.push_back(element.id);
        return ids;
    }

private:
    const ConfiguredDtm& configured_;
    ComPtr<IDtm> fdt_;
    ComPtr<IParameterAccess2> access_;
    ComPtr<IParameterAttributes> attributes_;
};

// Tells the DP-V1 documents the channel saw since it last told, one line each.
class Traffic {
public:
    explicit Traffic(Dpv1Channel& channel) : channel_(channel) {}

    void Show()
    {
        const auto requests = channel_.Requests();
        const auto answers = channel_.Answers();
        shown_.resize(answers.size(), false);
        for (; requestsShown_ < requests.size(); ++requestsShown_) {
            ShowRequest(requests[requestsShown_]);
            for (std::size_t at = 0; at < answers.size(); ++at)
                if (!shown_[at] && answers[at].request == requestsShown_)
                    ShowAnswer(answers[at], requests, at);
        }
        for (std::size_t at = 0; at < answers.size(); ++at)
            if (!shown_[at])
                ShowAnswer(answers[at], requests, at);
    }

private:
    static std::string Place(const Dpv1Request& fields)
    {
        return " slot " + std::to_string(fields.slot) + ", index " + std::to_string(fields.index);
    }

    void ShowRequest(const ChannelRequest& request)
    {
        if (request.method == "Abort") {
            DemoLine("      -> Abort " + Utf8(request.document));
            return;
        }
        std::string text = "      -> ";
        if (!request.fields) {
            text += request.method + " with a document the frame could not read";
        } else {
            const Dpv1Request& fields = *request.fields;
            text += ElementName(fields.element);
            if (fields.element == Dpv1Element::ConnectRequest || fields.element == Dpv1Element::DisconnectRequest)
                text += " api " + std::to_string(fields.api) + ", busAddress " + std::to_string(fields.busAddress);
            else
                text += Place(fields);
            if (fields.element == Dpv1Element::WriteRequest)
                text += ", " + std::to_string(fields.data.size()) + " bytes";
        }
        if (!request.documentError.empty())
            text += " - INVALID: " + request.documentError;
        if (!request.taken)
            text += " - refused: " + request.refusal;
        DemoLine(text);
    }

    void ShowAnswer(const ChannelAnswer& answer, const std::vector<ChannelRequest>& requests, std::size_t at)
    {
        shown_[at] = true;
        const ChannelRequest* request = answer.request < requests.size() ? &requests[answer.request] : nullptr;
        if (answer.method == "OnAbort") {
            DemoLine("      <- OnAbort " + Utf8(answer.invokeId));
            return;
        }
        std::string text = "      <- ";
        text += answer.element ? ElementName(*answer.element) : "a text that is no XML";
        if (answer.element) {
            const std::u16string path = u"FDT/" + Utf8ToWide(ElementName(*answer.element));
            const bool transaction =
                *answer.element == Dpv1Element::ReadResponse || *answer.element == Dpv1Element::WriteResponse;
            if (transaction && request != nullptr && request->fields)
                text += Place(*request->fields);
            if (const auto code = SelectText(answer.document, path + u"/@errorCode"))
                text += ": errorCode " + Utf8(*code);
            if (const auto data = SelectText(answer.document, path + u"/fdt:CommunicationData/@byteArray"))
                text += ", " + std::to_string(data->size() / 2) + " bytes";
            if (*answer.element == Dpv1Element::ConnectResponse)
                text += ", reference " + Utf8(SelectText(answer.document, path + u"/@communicationReference").value_or(u""));
            if (*answer.element == Dpv1Element::CommunicationError)
                text += ": " + Utf8(SelectText(answer.document, path + u"/@descriptor").value_or(u""));
        }
        if (!answer.documentError.empty())
            text += " - INVALID: " + answer.documentError;
        DemoLine(text);
    }

    Dpv1Channel& channel_;
    std::size_t requestsShown_ = 0;
    std::vector<bool> shown_;  // by answer
};

bool Outcome(const std::string& what, HRESULT hr, VARIANT_BOOL result, bool expected, LONG state)
{
    const bool asExpected = SUCCEEDED(hr) && (result == VARIANT_TRUE) == expected;
    DemoLine(std::string(asExpected ? "  ok    " : "  WRONG ") + what + ": " + HresultText(hr) +
             (result == VARIANT_TRUE ? ", TRUE" : ", FALSE") + ", state " + std::to_string(state));
    return asExpected;
}

void ShowLayout(const SimulatedTransmitter& transmitter)
{
    DemoLine("  the frame lays a simulated K71.40 out from the DTM's record parameters: " +
             std::to_string(transmitter.RecordCount()) + " records at bus address " +
             std::to_string(transmitter.StationAddress()));
    for (const BlockPlacement& block : kK7140Blocks)
        DemoLine("    " + std::string(BlockName(block.blockClass)) + " b(" + std::to_string(block.blockClass) + "," +
                 std::to_string(block.instance) + "): slot " + std::to_string(block.slot) + ", indexes " +
                 std::to_string(block.firstIndex) + " to " + std::to_string(block.firstIndex + block.parameterCount - 1));
    DemoLine("    the PA directory: slot 1, index 0 (header) and index 1 (entries)");
}

// The values of a record and of the parameters it carries.
void ShowValues(const DemoDtm& dtm, ULONG record)
{
    for (ULONG id : dtm.Elements(record))
        DemoLine("      " + dtm.Name(id) + " = " + dtm.Value(id));
}

std::string MemoryText(const SimulatedTransmitter& transmitter, BYTE slot, BYTE index)
{
    const auto bytes = transmitter.RecordBytes(slot, index);
    return bytes ? "\"" + TrimmedText(std::string(bytes->begin(), bytes->end())) + "\"" : "(no record)";
}

// The channel's documents for the closing summary of the demonstration.
void Summarize(const Dpv1Channel& channel, std::vector<RecordedCall>* calls)
{
    auto add = [&](const char* itf, const std::string& method, const std::string& error, std::thread::id thread) {
        RecordedCall call;
        call.interfaceName = itf;
        call.thread = thread;
        call.method = method;
        call.carriesDocument = true;
        call.documentError = error;
        call.documentSchema = error.empty() ? Utf8(kDpv1Namespace) : "";
        calls->push_back(std::move(call));
    };
    for (const ChannelRequest& request : channel.Requests())
        if (request.method != "Abort")
            add("IFdtCommunication", request.method, request.documentError, request.thread);
    for (const ChannelAnswer& answer : channel.Answers())
        if (answer.method != "OnAbort")
            add("IFdtCommunicationEvents", answer.method, answer.documentError, answer.thread);
}

bool RunOnline(const ConfiguredDtm& configured, const DemoDtm& dtm, Dpv1Channel& channel)
{
    Traffic traffic(channel);
    bool agrees = true;
    VARIANT_BOOL result = VARIANT_FALSE;
    HRESULT hr = GiveStationAddress(configured.Dtm(), channel.Transmitter().StationAddress());
    agrees = Outcome("station address 12 in a bus-information document (IBusInformation::SetBusInformation)", hr,
                     SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE, true, dtm.State()) && agrees;

    hr = dtm.Fdt()->SetCommunication(static_cast<IFdtCommunication*>(&channel), &result);
    DispatchUntilQuiet();
    const bool online = Outcome("IDtm::SetCommunication(the frame's DP-V1 channel)", hr, result, true, dtm.State()) &&
                        dtm.State() == 12;
    traffic.Show();
    if (!online)
        return false;

    for (ULONG record : kRecordsRead) {
        hr = dtm.Access()->ReadDeviceParameterAndWait(ScopedVariant(record).Get(), &result);
        DispatchUntilQuiet();
        agrees = Outcome("read " + dtm.Name(record) + " (ReadDeviceParameterAndWait)", hr, result, true, dtm.State()) &&
                 agrees;
        traffic.Show();
        ShowValues(dtm, record);
    }

    constexpr ULONG kTag = 317;
    hr = dtm.Access()->ApplyParameterValue(ScopedVariant(kTag).Get(), ScopedVariant(kNewTag).Get(), &result);
    DispatchUntilQuiet();
    agrees = Outcome("apply " + dtm.Name(kTag) + " = \"" + Utf8(kNewTag) + "\" online (ApplyParameterValue)", hr,
                     result, true, dtm.State()) &&
             agrees;
    traffic.Show();
    const std::string memory = MemoryText(channel.Transmitter(), kTagSlot, kTagIndex);
    DemoLine("      the device's memory at slot 0, index 18: " + memory);
    agrees = agrees && memory == "\"" + Utf8(kNewTag) + "\"";

    DemoLine("  the frame's channel is told to answer the next write with the DP-V1 error 80 B6 00");
    channel.AddFault(ChannelFault(RequestKind::Write).AnswerError({0x80, 0xB6, 0x00}));
    const std::size_t messagesBefore = configured.Log()->CallsOf("OnErrorMessage").size();
    hr = dtm.Access()->ApplyParameterValue(ScopedVariant(kTag).Get(), ScopedVariant(kRefusedTag).Get(), &result);
    DispatchUntilQuiet();
    agrees = Outcome("apply " + dtm.Name(kTag) + " = \"" + Utf8(kRefusedTag) + "\" online, refused by the device", hr,
                     result, false, dtm.State()) &&
             agrees;
    traffic.Show();
    const auto messages = configured.Log()->CallsOf("OnErrorMessage");
    for (std::size_t at = messagesBefore; at < messages.size(); ++at)
        DemoLine("      the DTM told the frame: \"" + Utf8(messages[at].text) + "\"");
    if (messages.size() == messagesBefore)
        DemoLine("      the DTM told the frame no error message (its reports reach the frame through its service "
                 "commands, which it does not carry out yet)");
    const ULONG flags = dtm.StateFlags(kTag);
    DemoLine("      the device's memory still holds " + MemoryText(channel.Transmitter(), kTagSlot, kTagIndex));
    DemoLine("      " + dtm.Name(kTag) + " = " + dtm.Value(kTag) + ", state flags 0x" + Hex(flags, 2) +
             ((flags & kDiffersFromDevice) != 0 ? ": marked 0x02, it differs from the device" : ": NOT marked 0x02"));
    agrees = agrees && (flags & kDiffersFromDevice) != 0 &&
             MemoryText(channel.Transmitter(), kTagSlot, kTagIndex) == "\"" + Utf8(kNewTag) + "\"";

    hr = dtm.Fdt()->PrepareToReleaseCommunication(&result);
    // The frame releases the channel once the DTM has told it that it may.
    for (int round = 0; round < kReleaseRounds && configured.Log()->CallsOf("OnPreparedToReleaseCommunication").empty();
         ++round)
        DispatchUntilQuiet();
    agrees = Outcome("offline (IDtm::PrepareToReleaseCommunication)", hr, result, true, dtm.State()) &&
             dtm.State() == 9 && agrees;
    traffic.Show();
    hr = dtm.Fdt()->ReleaseCommunication(&result);
    DispatchUntilQuiet();
    agrees = Outcome("channel released (IDtm::ReleaseCommunication)", hr, result, true, dtm.State()) && agrees;
    traffic.Show();
    return agrees;
}

}  // namespace

bool ShowDeviceCommunication(DemoContext& context)
{
    FrameSession& session = context.session;
    ConfiguredDtm configured(kSystemTag, u"planningEngineer", FrameSession::DefaultSettings());
    DemoLine(std::string(SUCCEEDED(configured.Configured()) ? "  ok    " : "  FAILED ") +
             "DTM created and configured as planningEngineer: " + HresultText(configured.Configured()) + ", state " +
             std::to_string(configured.State()));
    if (FAILED(configured.Configured()))
        return false;
    DemoDtm dtm(configured);
    std::vector<std::string> problems;
    const HRESULT hr = session.MakeChannel({}, configured.Dtm(), &problems);
    if (FAILED(hr) || !dtm.Usable()) {
        DemoLine("  FAILED the frame could not lay the transmitter out: " + HresultText(hr));
        return false;
    }
    ShowLayout(*session.Transmitter());
    for (const std::string& problem : problems)
        DemoLine("    left out: " + problem);

    const bool agrees = RunOnline(configured, dtm, *session.Channel());
    Summarize(*session.Channel(), &context.recordedElsewhere);
    const auto told = configured.Log()->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), told.begin(), told.end());
    // The channel holds the DTM's callback until it is closed.
    session.Channel()->CloseAll();
    return agrees && problems.empty();
}

}  // namespace frame
