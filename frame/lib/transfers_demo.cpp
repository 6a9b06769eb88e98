#include "lib/transfers_demo.h"

#include <optional>
#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IServiceCommand.h"
#include "lib/configured_dtm.h"
#include "lib/dtm_online.h"
#include "lib/frame_session.h"
#include "lib/k7140_transmitter.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"

namespace frame {
namespace {

constexpr char16_t kSystemTag[] = u"TT 4730";
constexpr char kTagInTheDevice[] = "TT-4730 found in the device";
constexpr char16_t kTagTheUserTypes[] = u"TT-4730 set by the user";
// trans1_LIN_TYPE_1 (1: the custom table) and TAB_ACTUAL_NUMBER, the table points in use.
constexpr ULONG kLinearizationType = 432;
constexpr BYTE kTableLinearization = 1;
constexpr ULONG kTablePointCount = 623;
constexpr BYTE kTablePoints = 20;
// The short online upload the parameterization view asks for as it opens.
constexpr LONG kOnlineUploadCommand = 25;
constexpr int kTransferRounds = 1000;

// A text element as the device holds it: ANSI, padded with blanks.
std::string DeviceText(const std::vector<BYTE>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ValueText(IParameterAccess2* access, ULONG id)
{
    ScopedVariant value;
    ScopedVariant text;
    if (FAILED(access->GetParameterValue(ScopedVariant(id).Get(), value.Receive())) ||
        FAILED(VariantChangeType(text.Receive(), value.ptr(), 0, VT_BSTR)))
        return "(none)";
    std::string shown = WideToUtf8(text.Get().bstrVal);
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

// Until the frame's progress display is closed again, then how the DTM reported since `from`.
void ShowProgress(ConfiguredDtm& configured, std::size_t from)
{
    const auto closed = [&] {
        const auto progress = configured.Log()->CallsOf("OnProgress");
        return progress.size() > from && progress.back().text.empty();
    };
    DispatchUntil(closed, kTransferRounds);
    const auto progress = configured.Log()->CallsOf("OnProgress");
    std::string percents;
    for (std::size_t i = from; i < progress.size(); ++i)
        if (!progress[i].text.empty())
            percents += (percents.empty() ? "" : " ") + std::to_string(progress[i].value);
    DemoLine("      the frame's progress display: \"" +
             (progress.size() > from ? WideToUtf8(progress[from].text) : std::string()) + "\" at " + percents +
             " %, then closed (" + std::to_string(progress.size() - from) + " reports)");
}

}  // namespace

// The frame's upload or download request and the success its finished event reports; none
// when the request was refused or no finished event came.
std::optional<bool> RequestTransfer(ConfiguredDtm& configured, bool upload, const std::u16string& invokeId)
{
    auto online = configured.As<IDtmOnlineParameter>();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const ScopedBstr id(invokeId);
    const ScopedBstr path(u"");
    const HRESULT hr = upload ? online->UploadRequest(id.Get(), path.Get(), &accepted)
                              : online->DownloadRequest(id.Get(), path.Get(), &accepted);
    DemoLine(std::string("  the frame asks IDtmOnlineParameter::") + (upload ? "UploadRequest" : "DownloadRequest") +
             "(\"" + WideToUtf8(invokeId) + "\"): " + HresultText(hr) +
             (accepted == VARIANT_TRUE ? ", accepted" : ", refused"));
    if (hr != S_OK || accepted != VARIANT_TRUE)
        return std::nullopt;
    const char* finished = upload ? "OnUploadFinished" : "OnDownloadFinished";
    std::optional<bool> success;
    DispatchUntil(
        [&] {
            for (const RecordedCall& call : configured.Log()->CallsOf(finished))
                if (call.text == invokeId)
                    success = call.value != 0;
            return success.has_value();
        },
        kTransferRounds);
    return success;
}

bool ShowTransfers(DemoContext& context)
{
    FrameSession& session = context.session;
    ConfiguredDtm configured(kSystemTag, u"planningEngineer", FrameSession::DefaultSettings());
    if (!DemoCheck(SUCCEEDED(configured.Configured()),
                   "DTM created and configured: " + HresultText(configured.Configured())) ||
        !DemoCheck(SUCCEEDED(session.MakeChannel({}, configured.Dtm())), "the frame lays a simulated K71.40 out for it"))
        return false;
    SimulatedTransmitter& device = *session.Transmitter();
    GiveStationAddress(configured.Dtm(), kTransmitterStationAddress);
    auto fdt = configured.As<IDtm>();
    auto access = configured.As<IParameterAccess2>();
    VARIANT_BOOL result = VARIANT_FALSE;
    fdt->SetCommunication(static_cast<IFdtCommunication*>(session.Channel()), &result);
    DispatchUntil([&] { return configured.State() == 12 && session.Channel()->PendingInvokeIds() == 0; });
    DispatchUntilQuiet();
    bool agrees = DemoCheck(configured.State() == 12, "online and the device checked, state " +
                                                          std::to_string(configured.State()));

    device.SetElementText(kTagParameter, kTagInTheDevice);
    DemoLine("  the transmitter holds the tag \"" + std::string(kTagInTheDevice) + "\"; the data set \"" +
             ValueText(access.Get(), kTagParameter) + "\"");
    std::size_t reports = configured.Log()->CallsOf("OnProgress").size();
    std::size_t requests = session.Channel()->Requests().size();
    const std::optional<bool> uploaded = RequestTransfer(configured, true, u"UP-4730");
    ShowProgress(configured, reports);
    agrees = DemoCheck(uploaded == true && ValueText(access.Get(), kTagParameter) == kTagInTheDevice,
                       "IDtmEvents::OnUploadFinished(\"UP-4730\", " + std::string(uploaded == true ? "TRUE" : "FALSE") +
                           ") after " + std::to_string(session.Channel()->Requests().size() - requests) +
                           " requests; the data set's tag is now \"" + ValueText(access.Get(), kTagParameter) +
                           "\", its serial number \"" + ValueText(access.Get(), kSerialNumberParameter) + "\"") &&
             agrees;

    DemoLine("  the user types a new tag, puts the custom linearization table in use and sets " +
             std::to_string(kTablePoints) + " table points");
    const bool changed =
        SUCCEEDED(access->SetParameterValue(ScopedVariant(kTagParameter), ScopedVariant(kTagTheUserTypes))) &&
        SUCCEEDED(access->SetParameterValue(ScopedVariant(kLinearizationType), ScopedVariant(kTableLinearization))) &&
        SUCCEEDED(access->SetParameterValue(ScopedVariant(kTablePointCount), ScopedVariant(kTablePoints)));
    reports = configured.Log()->CallsOf("OnProgress").size();
    requests = session.Channel()->Requests().size();
    const std::optional<bool> downloaded = RequestTransfer(configured, false, u"DOWN-4730");
    ShowProgress(configured, reports);
    agrees = DemoCheck(changed && downloaded == true,
                       "IDtmEvents::OnDownloadFinished(\"DOWN-4730\", " +
                           std::string(downloaded == true ? "TRUE" : "FALSE") + ") after " +
                           std::to_string(session.Channel()->Requests().size() - requests) + " requests") &&
             agrees;
    const std::string tagInDevice = DeviceText(device.ElementBytes(kTagParameter).value_or(std::vector<BYTE>{}));
    const std::vector<BYTE> type = device.ElementBytes(kLinearizationType).value_or(std::vector<BYTE>{});
    const std::vector<BYTE> points = device.ElementBytes(kTablePointCount).value_or(std::vector<BYTE>{});
    agrees = DemoCheck(tagInDevice == WideToUtf8(kTagTheUserTypes) && type == std::vector<BYTE>{kTableLinearization} &&
                           points == std::vector<BYTE>{kTablePoints},
                       "read back from the transmitter's memory: tag \"" + tagInDevice + "\", linearization type " +
                           (type.empty() ? std::string("(none)") : std::to_string(type[0])) + ", table points " +
                           (points.empty() ? std::string("(none)") : std::to_string(points[0]))) &&
             agrees;

    DemoLine("  the parameterization view opens and asks for the short online upload");
    reports = configured.Log()->CallsOf("OnProgress").size();
    requests = session.Channel()->Requests().size();
    auto commands = configured.As<IServiceCommand>();
    const HRESULT asked = commands ? commands->ExecuteCommand(ScopedVariant(kOnlineUploadCommand), ScopedVariant())
                                   : E_NOINTERFACE;
    ShowProgress(configured, reports);
    agrees = DemoCheck(asked == S_OK, "the online upload read " +
                                          std::to_string(session.Channel()->Requests().size() - requests) +
                                          " records, one report per entry") &&
             agrees;

    fdt->PrepareToReleaseCommunication(&result);
    DispatchUntil([&] { return !configured.Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); });
    fdt->ReleaseCommunication(&result);
    agrees = DemoCheck(configured.Log()->OffThreadCalls() == 0, "every call reached the frame on its own thread") &&
             agrees;
    const auto told = configured.Log()->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), told.begin(), told.end());
    session.Channel()->CloseAll();
    return agrees;
}

}  // namespace frame
