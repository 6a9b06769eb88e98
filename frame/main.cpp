// The stand-in frame's command-line program: registers the DTM module of this build,
// creates the DTM the way an FDT frame does and tells what happened in plain words.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/channels_demo.h"
#include "lib/demo_step.h"
#include "lib/device_check_demo.h"
#include "lib/dpv1_demo.h"
#include "lib/pages_demo.h"
#include "lib/page_behaviour_demo.h"
#include "lib/dtm_life.h"
#include "lib/frame_paths.h"
#include "lib/frame_session.h"
#include "lib/functions_demo.h"
#include "lib/language_demo.h"
#include "lib/parameter_document_demo.h"
#include "lib/project_demo.h"
#include "lib/relations_demo.h"
#include "lib/services_demo.h"
#include "lib/transfers_demo.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_demo.h"
#include "lib/views_at_work_demo.h"
#include "lib/views_demo.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_variant.h"
#include "platform/registry/ole_reg.h"
#include "platform/registry/registry_store.h"
#include "platform/system/messages.h"

namespace {

void Line(const std::string& text)
{
    frame::DemoLine(text);
}

// Carries out what other threads have posted to the frame's thread, as a frame's message
// loop does between user actions: a worker's last release of a DTM arrives this way.
void DispatchPendingMessages()
{
    frame::PumpFrameMessages();
}

// How a call's document fared in the frame's check, for the lines that show the call.
std::string DocumentOutcome(const frame::RecordedCall& call)
{
    if (!call.carriesDocument)
        return "";
    return call.documentError.empty() ? " - its document is valid" : " - its document is INVALID";
}

// Tells how many documents the frame checked and lists those that failed; true when none did.
bool ShowDocumentChecks(const std::vector<frame::RecordedCall>& calls)
{
    std::vector<std::pair<std::string, std::size_t>> kinds;
    std::size_t checked = 0;
    std::size_t invalid = 0;
    for (const frame::RecordedCall& call : calls) {
        if (!call.carriesDocument)
            continue;
        ++checked;
        std::string kind = call.interfaceName + "::" + call.method +
                           (call.documentSchema.empty() ? ", naming no schema: checked for being well-formed"
                                                        : ", against " + call.documentSchema);
        auto found = std::find_if(kinds.begin(), kinds.end(), [&](const auto& entry) { return entry.first == kind; });
        if (found == kinds.end())
            kinds.emplace_back(std::move(kind), 1);
        else
            ++found->second;
        if (!call.documentError.empty()) {
            ++invalid;
            Line("  INVALID " + call.interfaceName + "::" + call.method + ": " + call.documentError);
        }
    }
    for (const auto& [kind, count] : kinds)
        Line("  " + std::to_string(count) + " x " + kind);
    if (checked == 0)
        Line("  the DTM handed the frame no document");
    else if (invalid == 0)
        Line("  " + std::to_string(checked) + " document(s) checked, all valid");
    else
        Line("  " + std::to_string(checked) + " document(s) checked, " + std::to_string(invalid) + " failed the check");
    return invalid == 0;
}

// The parameter records the DTM built when it was created, walked through its own interface.
void ShowCatalogue(IUnknown* dtm)
{
    ComPtr<IParameterAttributes> attributes;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()))))
        return;
    ScopedVariant count;
    if (FAILED(attributes->GetParameterCount(count.Receive())) || count.type() != VT_UI4)
        return;
    ULONG lowest = 0, highest = 0;
    for (ULONG index = 0; index < count.Get().ulVal; ++index) {
        ScopedVariant id;
        if (FAILED(attributes->GetParameterIdAt(ScopedVariant(index).Get(), id.Receive())) || id.type() != VT_UI4)
            continue;
        lowest = index == 0 ? id.Get().ulVal : std::min(lowest, id.Get().ulVal);
        highest = std::max(highest, id.Get().ulVal);
    }
    Line("  the DTM holds " + std::to_string(count.Get().ulVal) + " parameter records, ids " + std::to_string(lowest) +
         " to " + std::to_string(highest) + ", in catalogue order");
}

bool Step(const std::string& what, HRESULT hr)
{
    Line((SUCCEEDED(hr) ? "  ok    " : "  FAILED ") + what + ": " + frame::HresultText(hr));
    return SUCCEEDED(hr);
}

bool ProjectStep(frame::DemoContext& context)
{
    std::vector<frame::RecordedCall> calls;
    const bool agrees = frame::ShowProjectRoundTrip(context.session, frame::DefaultProjectPath(), &calls);
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
    return agrees;
}

// The capabilities shown after the life of a DTM, in order; each takes its own DTMs.
const frame::DemoStep kCapabilitySteps[] = {
    {"The frame keeps a DTM's data set in a project file and loads it into a new DTM.", ProjectStep},
    {"The frame reads a DTM's parameters as an FDT document and gives them back edited.", frame::ShowParameterDocument},
    {"The frame switches the DTM's language through IDtm::SetLanguage.", frame::ShowLanguages},
    {"The DTM keeps its parameters consistent when one of them changes.", frame::ShowRelations},
    {"The frame lists a DTM's functions, opens and closes their user interfaces, and releases the DTM with one open.",
     frame::ShowFunctionsAndUserInterfaces},
    {"The frame asks a DTM what it is, checks and compares data sets, exports and imports values and prints a "
     "function's parameters.",
     frame::ShowDescriptionDiagnosisAndDocuments},
    {"The frame hands a DTM its DP-V1 channel to a simulated K71.40: online, reads, an applied value, a device error, offline.",
     frame::ShowDeviceCommunication},
    {"Once connected the DTM checks the device, keeps a page's dynamic rows fresh, and leaves a device it does not serve.",
     frame::ShowDeviceCheckAndCyclicReads},
    {"The frame asks a DTM online to upload the device's values and to download changed ones, and the DTM runs its short "
     "online upload.",
     frame::ShowTransfers},
    {"The frame's user interface host shows outside controls in its window, as a user would see them.",
     frame::ShowUserInterfaceHost},
    {"The frame sees a DTM's process channels, rebuilds them from a module list and carries them between DTMs.", frame::ShowChannels},
    {"The frame opens each of the DTM's page classes on a DTM, as a view does.", frame::ShowPages},
    {"The pages with behaviour of their own follow the DTM and the transmitter, as a view shows them.",
     frame::ShowPageBehaviour},
    {"The frame opens the DTM's TableView by its class, sees its grid and lets it go.", frame::ShowViews},
    {"The DTM's three views at work online with the transmitter: the TableView, Online and Offline Parameterize.",
     frame::ShowViewsAtWork},
};

}  // namespace

int main()
{
    frame::FrameSession session;
    Line("K71.40 PA DTM stand-in frame");
    Line("  DTM module:    " + session.ModuleFile());
    Line("  schema folder: " + frame::SchemaDirectory());
    Line("  registry file: " + registry_detail::RegistryFilePath());
    Line("");

    Line("1. The frame registers the DTM module (DllRegisterServer).");
    if (!Step("module registered", session.RegisterModule()))
        return 1;

    Line("2. The frame creates the DTM by its ProgID through CoCreateInstance.");
    CLSID clsid{};
    const HRESULT created = session.CreateDtm(frame::kDtmProgId, &clsid);
    Line("  ProgID " + WideToUtf8(frame::kDtmProgId) + " names class " + frame::GuidText(clsid));
    LPOLESTR userType = nullptr;
    if (SUCCEEDED(OleRegGetUserType(clsid, USERCLASSTYPE_FULL, &userType))) {
        Line("  registered as \"" + WideToUtf8(userType) + "\"");
        CoTaskMemFree(userType);
    }
    if (!Step("DTM created", created))
        return 1;
    Line("  the module is in use now (DllCanUnloadNow: " + frame::HresultText(session.ModuleCanUnloadNow()) + ")");

    Line("3. The frame asks the DTM for each FDT interface.");
    bool asExpected = true;
    for (const frame::InterfaceAnswer& answer : session.QueryFdtInterfaces()) {
        const bool answered = SUCCEEDED(answer.result);
        const bool right = answered == answer.expected;
        asExpected = asExpected && right;
        std::string text = "  " + std::string(right ? "ok    " : "WRONG ") + answer.name + ": ";
        text += answered ? "answered" : "refused";
        if (!answer.expected)
            text += " (a K71.40 DTM keeps this one to itself)";
        Line(text);
    }

    ShowCatalogue(session.Dtm());

    Line("4. The frame takes a DTM through its life for each user role.");
    for (const char16_t* role : {u"observer", u"operator", u"maintenance", u"planningEngineer"}) {
        Line("  as " + WideToUtf8(role) + ":");
        for (const frame::LifeStep& step : frame::RunDtmLife(session, u"TT 101", role)) {
            Line("    " + step.call + " -> " + frame::HresultText(step.hr) +
                 (step.result == VARIANT_TRUE ? ", TRUE" : ", FALSE") + ", state " + std::to_string(step.state));
            for (const frame::RecordedCall& call : step.told) {
                std::string text = "      the DTM told the frame " + call.interfaceName + "::" + call.method + "(";
                for (std::size_t i = 0; i < call.arguments.size(); ++i)
                    text += (i > 0 ? ", \"" : "\"") + call.arguments[i].substr(0, 60) + "\"";
                Line(text + ")" + DocumentOutcome(call));
            }
        }
    }

    int number = 5;
    bool stepsAgree = true;
    frame::DemoContext context(session);
    for (const frame::DemoStep& step : kCapabilitySteps) {
        Line(std::to_string(number++) + ". " + step.title);
        stepsAgree = step.run(context) && stepsAgree;
    }

    Line(std::to_string(number) + ". The frame releases the DTM.");
    session.ReleaseDtm();
    DispatchPendingMessages();
    const HRESULT canUnload = session.ModuleCanUnloadNow();
    Line(std::string(canUnload == S_OK ? "  the module may be unloaded now" : "  the module is still in use") +
         " (DllCanUnloadNow: " + frame::HresultText(canUnload) + ")");

    // What the DTMs told the frame, one line per distinct call in order of first appearance.
    auto calls = session.Log()->Calls();
    calls.insert(calls.end(), context.recordedElsewhere.begin(), context.recordedElsewhere.end());
    const std::thread::id frameThread = session.Log()->FrameThread();
    std::vector<std::pair<std::string, std::size_t>> distinct;
    std::size_t offThread = 0;
    std::size_t called = 0;
    for (const frame::RecordedCall& call : calls) {
        if (call.returnedByDtm)
            continue;  // a document the frame asked for: it is summed up with the checks
        ++called;
        std::string text = call.interfaceName + "::" + call.method + "(";
        for (std::size_t i = 0; i < call.arguments.size(); ++i)
            text += (i > 0 ? ", \"" : "\"") + call.arguments[i].substr(0, 60) + "\"";
        text += ")";
        if (call.thread != frameThread) {
            text += " on another thread";
            ++offThread;
        }
        auto found = std::find_if(distinct.begin(), distinct.end(), [&](const auto& entry) { return entry.first == text; });
        if (found == distinct.end())
            distinct.emplace_back(text, 1);
        else
            ++found->second;
    }
    Line("");
    Line("The DTMs called the frame " + std::to_string(called) + " time(s), " +
         (offThread == 0 ? std::string("every time on the frame's thread:")
                         : std::to_string(offThread) + " time(s) off the frame's thread:"));
    for (const auto& [text, count] : distinct)
        Line("  " + std::to_string(count) + " x " + text);

    Line("");
    Line("The frame checked every XML document the DTM handed it against its schema folder:");
    const bool documentsValid = ShowDocumentChecks(calls);
    return asExpected && stepsAgree && documentsValid ? 0 : 1;
}
