// The stand-in frame's command-line program: registers the DTM module of this build,
// creates the DTM the way an FDT frame does and tells what happened in plain words.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/dtm_life.h"
#include "lib/frame_paths.h"
#include "lib/frame_session.h"
#include "lib/project_demo.h"
#include "platform/automation/code_page.h"
#include "platform/registry/ole_reg.h"
#include "platform/registry/registry_store.h"

namespace {

void Line(const std::string& text)
{
    std::printf("%s\n", text.c_str());
}

bool Step(const std::string& what, HRESULT hr)
{
    Line((SUCCEEDED(hr) ? "  ok    " : "  FAILED ") + what + ": " + frame::HresultText(hr));
    return SUCCEEDED(hr);
}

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
                Line(text + ")");
            }
        }
    }

    Line("5. The frame keeps a DTM's data set in a project file and loads it into a new DTM.");
    const bool projectAgrees = frame::ShowProjectRoundTrip(session, frame::DefaultProjectPath());

    Line("6. The frame releases the DTM.");
    session.ReleaseDtm();
    Line("  the module may be unloaded now (DllCanUnloadNow: " + frame::HresultText(session.ModuleCanUnloadNow()) + ")");

    // What the DTM told the frame, one line per distinct call in order of first appearance.
    const auto calls = session.Log()->Calls();
    const std::thread::id frameThread = std::this_thread::get_id();
    std::vector<std::pair<std::string, std::size_t>> distinct;
    std::size_t offThread = 0;
    for (const frame::RecordedCall& call : calls) {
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
    Line("The DTM called the frame " + std::to_string(calls.size()) + " time(s), " +
         (offThread == 0 ? std::string("every time on the frame's thread:")
                         : std::to_string(offThread) + " time(s) off the frame's thread:"));
    for (const auto& [text, count] : distinct)
        Line("  " + std::to_string(count) + " x " + text);
    return asExpected && projectAgrees ? 0 : 1;
}
