#include "lib/device_check_demo.h"

#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmActiveXControl.h"
#include "lib/configured_dtm.h"
#include "lib/dpv1_documents.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/k7140_transmitter.h"
#include "lib/stand_in_user_interface.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/system/system.h"

namespace frame {
namespace {

constexpr char16_t kSystemTag[] = u"TT 4720";
constexpr char16_t kProbePageId[] = u"5B0E9C3A-7D41-4E26-B8F3-2A6C1D9E0F47";
// The record the probe page reads: trans1 PRIMARY_VALUE, which carries 417 and its status.
constexpr ULONG kProbeRecord = 418;
constexpr ULONG kProbePeriodMs = 2000;
constexpr DWORD kWatchMs = 5000;

std::string Utf8(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

// Dispatches the frame's messages for a while: the DTM's worker reads on its own.
void DispatchFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The lines of the user message as the frame's dialog shows them.
std::vector<std::string> DialogLines(const std::u16string& document)
{
    std::vector<std::string> lines;
    const std::string text = Utf8(SelectText(document, u"FDT/FDTUserMessage/TextLine/@fdt:string").value_or(u""));
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); ; at = text.find('\n', from)) {
        const std::string line = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!line.empty())
            lines.push_back(line);
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    return lines;
}

class Probe {
public:
    bool Open(IUnknown* dtm)
    {
        StandInSettings settings;
        settings.registrationFlags = 1;  // a page inside a view
        settings.cyclicReads = {{kProbeRecord, kProbePeriodMs}};
        if (FAILED(StandInUserInterface::Create(settings, page_.GetAddressOf())) || FAILED(page_.As(&control_)))
            return false;
        ComPtr<IDtm> fdt;
        dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()));
        VARIANT_BOOL registered = VARIANT_FALSE;
        return control_->Init(ScopedBstr(kProbePageId).Get(), ScopedBstr(u"").Get(), fdt.Get(), &registered) == S_OK;
    }
    void Close()
    {
        if (control_ == nullptr)
            return;
        VARIANT_BOOL released = VARIANT_FALSE;
        control_->PrepareToRelease(&released);
        control_.Reset();
        page_.Reset();
    }
    const std::vector<HeardCall>& Heard() const { return static_cast<StandInUserInterface*>(control_.Get())->Heard(); }

private:
    ComPtr<IUnknown> page_;
    ComPtr<IDtmActiveXControl> control_;
};

}  // namespace

bool ShowDeviceCheckAndCyclicReads(DemoContext& context)
{
    FrameSession& session = context.session;
    FrameSettings settings = FrameSession::DefaultSettings();
    settings.dialogButton = u"buttonOk";
    ConfiguredDtm configured(kSystemTag, u"planningEngineer", settings);
    if (!DemoCheck(SUCCEEDED(configured.Configured()),
                   "DTM created and configured: " + HresultText(configured.Configured())) ||
        !DemoCheck(SUCCEEDED(session.MakeChannel({}, configured.Dtm())), "the frame lays a simulated K71.40 out for it"))
        return false;
    auto fdt = configured.As<IDtm>();
    GiveStationAddress(configured.Dtm(), kTransmitterStationAddress);
    auto* channel = static_cast<IFdtCommunication*>(session.Channel());
    const auto dialogs = [&] { return configured.Log()->CallsOf("UserDialog").size(); };
    bool agrees = true;

    VARIANT_BOOL result = VARIANT_FALSE;
    fdt->SetCommunication(channel, &result);
    DispatchUntil([&] { return configured.State() == 12 && session.Channel()->Requests().size() >= 4; });
    DispatchUntilQuiet();
    agrees = DemoCheck(configured.State() == 12 && dialogs() == 0,
                  "connected to a K71.40 (manufacturer 00 2A, device id \"" + std::string(kK7140DeviceId) +
                      "\"): the DTM read both and accepted it without a warning, state " +
                      std::to_string(configured.State())) &&
             agrees;

    Probe probe;
    agrees = DemoCheck(probe.Open(configured.Dtm()), "a probe page registers (flags 1) and reads record " +
                                                     std::to_string(kProbeRecord) + " every " +
                                                     std::to_string(kProbePeriodMs) + " ms") &&
             agrees;
    const DWORD start = GetTickCount();
    std::size_t heard = 0;
    int refreshes = 0;
    while (GetTickCount() - start < kWatchMs) {
        DispatchFor(50);
        const auto& calls = probe.Heard();
        for (; heard < calls.size(); ++heard) {
            if (calls[heard].method != "HostNotify" || calls[heard].code != 9986)
                continue;
            const std::u16string& text = calls[heard].text;
            const std::size_t comma = text.find(u", ");
            ++refreshes;
            DemoLine("      after " + std::to_string(GetTickCount() - start) +
                     " ms the page was told IPageFramework::HostNotify(9986, " + Utf8(text.substr(0, comma)) +
                     ") with the value " + Utf8(comma == std::u16string::npos ? u"" : text.substr(comma + 2)));
        }
    }
    agrees = DemoCheck(refreshes >= 2,
                       std::to_string(refreshes) + " refreshes in " + std::to_string(kWatchMs) + " ms") &&
             agrees;
    probe.Close();

    fdt->PrepareToReleaseCommunication(&result);
    DispatchUntil([&] { return !configured.Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); });
    fdt->ReleaseCommunication(&result);
    DemoLine("  offline; the frame switches the transmitter to another device of the maker (device id \"" +
             std::string(kForeignDeviceId) + "\") and connects again");
    PutDeviceValues(*session.Transmitter(), true);
    fdt->SetCommunication(channel, &result);
    DispatchUntil([&] { return dialogs() > 0 && configured.State() == 9; });
    DispatchUntilQuiet();
    const auto shown = configured.Log()->CallsOf("UserDialog");
    if (!shown.empty()) {
        DemoLine("      the frame's dialog \"" +
                 Utf8(SelectText(shown[0].text, u"FDT/FDTUserMessage/@title").value_or(u"")) + "\" shows:");
        for (const std::string& line : DialogLines(shown[0].text))
            DemoLine("        " + line);
    }
    agrees = DemoCheck(!shown.empty() && configured.State() == 9,
                  "the DTM warned and went offline, state " + std::to_string(configured.State())) &&
             agrees;

    fdt->ReleaseCommunication(&result);
    DemoLine("  the frame's channel is told never to answer the next connect; the frame connects again");
    session.Channel()->AddFault(ChannelFault(RequestKind::Connect).Deliver(Delivery::Never));
    fdt->SetCommunication(channel, &result);
    DispatchUntilQuiet();
    const LONG connecting = configured.State();
    fdt->PrepareToReleaseCommunication(&result);
    agrees = DemoCheck(connecting == 10 && configured.State() == 9,
                       "still going online (state " + std::to_string(connecting) +
                           "), IDtm::PrepareToReleaseCommunication gives the connect up at once: state " +
                           std::to_string(configured.State())) &&
             agrees;
    DispatchUntil([&] { return configured.Log()->CallsOf("OnPreparedToReleaseCommunication").size() > 1; });
    fdt->ReleaseCommunication(&result);
    agrees = DemoCheck(result == VARIANT_TRUE && configured.State() == 8,
                       "IDtm::ReleaseCommunication takes it to state " + std::to_string(configured.State())) &&
             agrees;
    const auto told = configured.Log()->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), told.begin(), told.end());
    session.Channel()->CloseAll();
    return agrees;
}

}  // namespace frame
