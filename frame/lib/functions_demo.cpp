#include "lib/functions_demo.h"

#include "interfaces/IDtm.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_project.h"
#include "lib/user_interface_host.h"
#include "lib/frame_session.h"
#include "lib/ui_driver.h"
#include "lib/view_controls.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

constexpr LCID kGerman = 1031;
constexpr LONG kOfflineParameterize = 150;
// The IconView's tab control and its Close button.
constexpr int kIconViewTabs = 1100;
constexpr int kIconViewClose = 2;

std::string Utf8(std::u16string_view text) { return WideToUtf8(std::u16string(text)); }

std::u16string NodeText(IXMLDOMNode* node, const char16_t* query)
{
    ComPtr<IXMLDOMNode> found;
    ScopedBstr text;
    if (FAILED(node->selectSingleNode(ScopedBstr(query), found.GetAddressOf())) || found == nullptr ||
        FAILED(found->get_text(text.Receive())))
        return std::u16string();
    return std::u16string(text.View());
}

// The frame asks for the list, checks it and shows it; false when it did not come or failed the check.
bool ShowList(ConfiguredDtm& d, std::vector<ListedFunction>* listed)
{
    auto fdt = d.As<IDtm>();
    ScopedBstr list;
    const HRESULT hr = fdt->GetFunctions(
        ScopedBstr(u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>"),
        list.Receive());
    const DocumentCheck check = d.Frame().CheckReturnedDocument("IDtm", "GetFunctions", list.Get());
    DemoLine("    IDtm::GetFunctions(operationPhase \"engineering\") -> " + HresultText(hr) +
             (check.Valid() ? ", valid against " + check.rootNamespace : ", INVALID: " + check.ErrorText()));
    *listed = ReadFunctionList(std::u16string(list.View()));
    for (const ListedFunction& function : *listed)
        DemoLine("      function " + std::to_string(function.id) + " \"" + Utf8(function.name) + "\", " +
                 (function.enabled ? "enabled" : "disabled"));
    return hr == S_OK && check.Valid() && !listed->empty();
}

const ListedFunction* Find(const std::vector<ListedFunction>& listed, LONG id)
{
    for (const ListedFunction& function : listed)
        if (function.id == id)
            return &function;
    return nullptr;
}

// The titles of the open view's tabs, as the user reads them.
std::string TabTitles(UserInterfaceHost& host)
{
    const HWND tabs = UiDriver(host.Window().Window()).Find(kIconViewTabs);
    std::string text;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "\"" : ", \"") + Utf8(TabTitle(tabs, i)) + "\"";
    return text;
}

std::size_t CallsSince(const CallLog& log, std::size_t seen, const char* method)
{
    std::size_t n = 0;
    const auto calls = log.Calls();
    for (std::size_t i = seen; i < calls.size(); ++i)
        n += calls[i].method == method ? 1 : 0;
    return n;
}

// Opens function 150 the frame's way; true when its view opened in the frame window.
bool OpenOfflineParameterize(ConfiguredDtm& d, OpeningReport* opened)
{
    *opened = HostOf(d).Open(d.Dtm(), UserInterfaceHost::FunctionCall(kOfflineParameterize));
    DemoLine("      IDtmActiveXInformation::GetActiveXProgId(function call of 150) -> \"" + Utf8(opened->progId) + "\"");
    DemoLine("      CLSIDFromProgID(\"" + Utf8(opened->progId) + "\") -> " + HresultText(opened->classLookup) +
             (opened->standIn ? ": the module has no such class, the frame's stand-in opens in its place"
                              : ", a class of the module"));
    DemoLine("      CoCreateInstance, in place in the frame window, IDtmActiveXControl::Init(invokeId " +
             Utf8(opened->invokeId) + ", function call, DTM) -> " + HresultText(opened->hr));
    return opened->hr == S_OK && !opened->standIn && opened->inPlace;
}

bool ShowLanguageSwitch(ConfiguredDtm& d)
{
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = d.As<IDtm>()->SetLanguage(kGerman, &result);
    DispatchUntilQuiet();
    DemoLine("    IDtm::SetLanguage(1031) -> " + HresultText(hr) + (result == VARIANT_TRUE ? ", TRUE" : ", FALSE"));
    if (hr != S_OK || result != VARIANT_TRUE) {
        DemoLine("      the DTM keeps its language");
        return true;
    }
    DemoLine("      the open view's tabs: " + TabTitles(HostOf(d)));
    std::vector<ListedFunction> listed;
    return ShowList(d, &listed) && HostOf(d).Open().size() == 1;
}

// The user presses the view's Close button.
bool ShowClose(ConfiguredDtm& d, const std::u16string& invokeId)
{
    const std::size_t seen = d.Log()->Count();
    UiDriver user(HostOf(d).Window().Window());
    const HWND close = user.Find(kIconViewClose);
    if (close == nullptr)
        return false;
    user.Click(close);
    DispatchUntil([&] { return HostOf(d).Open().empty() && HostOf(d).Closing() == 0; });
    DispatchUntilQuiet();
    const std::size_t closeRequests = CallsSince(*d.Log(), seen, "CloseActiveXControlRequest");
    const std::size_t closedEvents = CallsSince(*d.Log(), seen, "OnApplicationClosed");
    DemoLine("    the user presses the view's Close button");
    DemoLine("      the DTM asked the frame IFdtActiveX::CloseActiveXControlRequest(\"" + Utf8(invokeId) + "\") " +
             std::to_string(closeRequests) + " time(s); the frame released the view");
    DemoLine("      the DTM told the frame IDtmEvents::OnApplicationClosed(\"" + Utf8(invokeId) + "\") " +
             std::to_string(closedEvents) + " time(s)");
    return closeRequests == 1 && closedEvents == 1 && HostOf(d).Open().empty();
}

// Releasing a DTM with a view open: the user is asked, No keeps it, Yes closes the view.
bool ShowReleaseWithViewOpen(ConfiguredDtm& d)
{
    OpeningReport opened;
    DemoLine("    the frame opens function 150 again and then releases the DTM:");
    if (!OpenOfflineParameterize(d, &opened))
        return false;
    bool asExpected = true;
    for (const char16_t* button : {u"buttonNo", u"buttonYes"}) {
        d.Frame().Settings().dialogButton = button;
        const std::size_t seen = d.Log()->Count();
        VARIANT_BOOL result = VARIANT_FALSE;
        const HRESULT hr = d.As<IDtm>()->PrepareToRelease(&result);
        DispatchUntilQuiet();
        const auto calls = d.Log()->Calls();
        for (std::size_t i = seen; i < calls.size(); ++i)
            if (calls[i].method == "UserDialog")
                DemoLine("      the DTM asked the user through IFdtDialog::UserDialog (" +
                         std::string(calls[i].documentError.empty() ? "valid" : "INVALID") + "); the user answers " +
                         Utf8(button));
        const bool no = std::u16string(button) == u"buttonNo";
        DemoLine("      IDtm::PrepareToRelease() -> " + HresultText(hr) + (result == VARIANT_TRUE ? ", TRUE" : ", FALSE") +
                 ", state " + std::to_string(d.State()) + ", " + std::to_string(HostOf(d).Open().size()) +
                 " view(s) open, IFdtActiveX::CloseActiveXControlRequest " +
                 std::to_string(CallsSince(*d.Log(), seen, "CloseActiveXControlRequest")) + " time(s)");
        asExpected = asExpected && (no ? hr == S_FALSE && d.State() == 8 && HostOf(d).Open().size() == 1
                                       : hr == S_OK && d.State() == 3 && HostOf(d).Open().empty());
    }
    return asExpected;
}

}  // namespace

std::vector<ListedFunction> ReadFunctionList(const std::u16string& list)
{
    std::vector<ListedFunction> listed;
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ComPtr<IXMLDOMNodeList> nodes;
    if (FAILED(CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()))) ||
        FAILED(document->loadXML(ScopedBstr(list), &loaded)) || loaded != VARIANT_TRUE ||
        FAILED(document->selectNodes(ScopedBstr(u"//StandardFunction|//Function"), nodes.GetAddressOf())))
        return listed;
    LONG count = 0;
    nodes->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        if (FAILED(nodes->get_item(i, node.GetAddressOf())) || node == nullptr)
            continue;
        ListedFunction function;
        const ScopedVariant idText(NodeText(node.Get(), u"@functionId"));
        ScopedVariant id;
        if (SUCCEEDED(VariantChangeType(id.Receive(), idText.ptr(), 0, VT_I4)))
            function.id = id.Get().lVal;
        function.name = NodeText(node.Get(), u"@fdt:name");
        function.enabled = NodeText(node.Get(), u"Status/@enabled") == u"1";
        listed.push_back(std::move(function));
    }
    return listed;
}

bool ShowFunctionsAndUserInterfaces(DemoContext& context)
{
    if (FAILED(RegisterOutsideControls()))
        return false;
    ConfiguredDtm d(u"TT 150", u"planningEngineer", HostingSettings());
    bool asExpected = d.Configured() == S_OK;
    DemoLine("  a new DTM in the configured state (8): " + std::string(asExpected ? "ok" : "FAILED"));
    std::vector<ListedFunction> listed;
    if (asExpected)
        asExpected = ShowList(d, &listed) && listed.size() == 3;

    OpeningReport opened;
    if (asExpected) {
        DemoLine("    the frame opens function 150:");
        const bool open = OpenOfflineParameterize(d, &opened);
        DispatchUntilQuiet();
        if (open)
            DemoLine("      the view's tabs: " + TabTitles(HostOf(d)));
        asExpected = open && ShowList(d, &listed) && Find(listed, kOfflineParameterize) != nullptr &&
                     !Find(listed, kOfflineParameterize)->enabled;
    }
    if (asExpected)
        asExpected = ShowLanguageSwitch(d);
    if (asExpected)
        asExpected = ShowClose(d, opened.invokeId) && ShowList(d, &listed) &&
                     Find(listed, kOfflineParameterize)->enabled;
    if (asExpected)
        asExpected = ShowReleaseWithViewOpen(d);

    const auto calls = d.Log()->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
    return asExpected;
}

}  // namespace frame
