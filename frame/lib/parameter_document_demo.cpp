#include "lib/parameter_document_demo.h"

#include <string>

#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace frame {
namespace {

constexpr char16_t kVariables[] = u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables//fdt:DtmVariable";
constexpr char16_t kTag[] = u"FDT/DtmDevice/@fdt:tag";
constexpr char16_t kStorageState[] = u"FDT/@fdt:storageState";
// What the frame's user edits: a time constant and an alarm limit of the first analog input.
constexpr char16_t kFloat[] = u"func1_PV_FTIME";
constexpr char16_t kLimit[] = u"func1_LIMIT_HI_HI";

std::u16string DisplayPath(const std::u16string& variable)
{
    return std::u16string(kVariables) + u"[@name = '" + variable + u"']/fdt:Value/fdt:Display/@string";
}

// The parameter document as the frame reads and edits it.
class FrameDocument {
public:
    explicit FrameDocument(const std::u16string& text)
    {
        ScopedBstr xml(text);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (SUCCEEDED(CreateDOMDocument(IID_PPV_ARGS(dom_.GetAddressOf()))))
            dom_->loadXML(xml.Get(), &loaded);
        loaded_ = loaded == VARIANT_TRUE;
    }
    bool Loaded() const { return loaded_; }
    LONG Count(const std::u16string& query) const
    {
        ComPtr<IXMLDOMNodeList> list;
        ScopedBstr q(query);
        LONG length = 0;
        if (loaded_ && SUCCEEDED(dom_->selectNodes(q.Get(), list.GetAddressOf())))
            list->get_length(&length);
        return length;
    }
    std::u16string Text(const std::u16string& query) const
    {
        ComPtr<IXMLDOMNode> node = Node(query);
        ScopedBstr text;
        if (node)
            node->get_text(text.Receive());
        return std::u16string(text.View());
    }
    bool Put(const std::u16string& query, const std::u16string& text)
    {
        ComPtr<IXMLDOMNode> node = Node(query);
        return node && SUCCEEDED(node->put_nodeValue(ScopedVariant(text)));
    }
    std::u16string Xml() const
    {
        ScopedBstr text;
        if (loaded_)
            dom_->get_xml(text.Receive());
        return std::u16string(text.View());
    }

private:
    ComPtr<IXMLDOMNode> Node(const std::u16string& query) const
    {
        ComPtr<IXMLDOMNode> node;
        ScopedBstr q(query);
        if (loaded_)
            dom_->selectSingleNode(q.Get(), node.GetAddressOf());
        return node;
    }

    ComPtr<IXMLDOMDocument2> dom_;
    bool loaded_ = false;
};

std::string Quoted(const std::u16string& text) { return "\"" + WideToUtf8(text) + "\""; }

std::string Answer(HRESULT hr, VARIANT_BOOL result)
{
    return HresultText(hr) + (result == VARIANT_TRUE ? ", TRUE" : ", FALSE");
}

// Reads the document and says what it holds; true when it names every exported variable.
bool ShowDocument(ConfiguredDtm& dtm, FrameDocument* document, bool showEdited)
{
    std::u16string text;
    const HRESULT hr = dtm.GetParameters(&text);
    *document = FrameDocument(text);
    const LONG variables = document->Count(kVariables);
    std::string line = "  IDtmParameter::GetParameters -> " + HresultText(hr) + ": " + std::to_string(variables) +
                       " exported variables, storage state " + Quoted(document->Text(kStorageState)) + ", tag " +
                       Quoted(document->Text(kTag));
    if (showEdited)
        line += ", " + WideToUtf8(kFloat) + " " + Quoted(document->Text(DisplayPath(kFloat))) + ", " +
                WideToUtf8(kLimit) + " " + Quoted(document->Text(DisplayPath(kLimit)));
    DemoLine(line);
    return hr == S_OK && variables == 486;
}

// The DTM's calls of the frame from `from` on, one line each.
void ShowTold(const CallLog& log, std::size_t from)
{
    const auto calls = log.Calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
        std::string text = "    the DTM told the frame " + calls[i].interfaceName + "::" + calls[i].method + "(";
        for (std::size_t a = 0; a < calls[i].arguments.size(); ++a)
            text += (a > 0 ? ", \"" : "\"") + calls[i].arguments[a].substr(0, 60) + "\"";
        DemoLine(text + ")");
    }
}

bool Step(const std::string& what, HRESULT hr)
{
    DemoLine((SUCCEEDED(hr) ? "  ok    " : "  FAILED ") + what + ": " + HresultText(hr));
    return SUCCEEDED(hr);
}

void Keep(DemoContext& context, const ConfiguredDtm& dtm)
{
    const auto calls = dtm.Log()->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
}

bool ShowOperatorRoundTrip(DemoContext& context)
{
    ConfiguredDtm dtm(u"TT 101", u"operator", FrameSession::DefaultSettings());
    if (!Step("a DTM configured by an operator (state 8)", dtm.Configured()))
        return false;
    FrameDocument document(u"");
    bool asExpected = ShowDocument(dtm, &document, false);

    const bool edited = document.Put(kTag, u"TT 102 & Co") && document.Put(DisplayPath(kFloat), u"2.5") &&
                        document.Put(DisplayPath(kLimit), u"1.#INF");
    DemoLine("  the frame edits the document: tag \"TT 102 & Co\", " + WideToUtf8(kFloat) + " \"2.5\", " +
             WideToUtf8(kLimit) + " \"1.#INF\"" + (edited ? "" : " - FAILED"));
    const std::size_t seen = dtm.Log()->Count();
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = dtm.SetParameters(document.Xml(), &result);
    DemoLine("  IDtmParameter::SetParameters as operator -> " + Answer(hr, result));
    ShowTold(*dtm.Log(), seen);
    // Config has asked to save already (it made the new data set consistent): count this call's.
    std::size_t saves = 0;
    const auto calls = dtm.Log()->Calls();
    for (std::size_t i = seen; i < calls.size(); ++i)
        saves += calls[i].method == "SaveRequest" ? 1 : 0;
    asExpected = asExpected && edited && hr == S_OK && result == VARIANT_TRUE &&
                 dtm.Log()->CallsOf("LockDataSet").size() == 1 && dtm.Log()->CallsOf("UnlockDataSet").size() == 1 &&
                 saves == 1;

    asExpected = ShowDocument(dtm, &document, true) && asExpected;
    asExpected = asExpected && document.Text(kTag) == u"TT 102 & Co" && document.Text(DisplayPath(kFloat)) == u"2.5" &&
                 document.Text(DisplayPath(kLimit)) == u"1.#INF" && document.Text(kStorageState) == u"transient";
    Keep(context, dtm);
    return asExpected;
}

bool ShowObserver(DemoContext& context)
{
    ConfiguredDtm dtm(u"TT 103", u"observer", FrameSession::DefaultSettings());
    if (!Step("a DTM configured by an observer (state 8)", dtm.Configured()))
        return false;
    FrameDocument document(u"");
    bool asExpected = ShowDocument(dtm, &document, false);
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = dtm.SetParameters(document.Xml(), &result);
    const std::size_t locks = dtm.Log()->CallsOf("LockDataSet").size();
    DemoLine("  IDtmParameter::SetParameters as observer -> " + Answer(hr, result) + "; the DTM asked for " +
             (locks == 0 ? "no lock" : std::to_string(locks) + " lock(s)"));
    Keep(context, dtm);
    return asExpected && hr == S_FALSE && result == VARIANT_FALSE && locks == 0;
}

bool ShowRefusedLock(DemoContext& context)
{
    FrameSettings settings = FrameSession::DefaultSettings();
    settings.lock.granted = false;
    ConfiguredDtm dtm(u"TT 104", u"operator", settings);
    if (!Step("a DTM whose frame refuses to lock its data set (state 8)", dtm.Configured()))
        return false;
    FrameDocument document(u"");
    bool asExpected = ShowDocument(dtm, &document, false);
    const std::size_t seen = dtm.Log()->Count();
    VARIANT_BOOL result = VARIANT_TRUE;
    const HRESULT hr = dtm.SetParameters(document.Xml(), &result);
    DemoLine("  IDtmParameter::SetParameters with the lock refused -> " + Answer(hr, result));
    ShowTold(*dtm.Log(), seen);
    bool told = false;
    for (const RecordedCall& call : dtm.Log()->CallsOf("OnErrorMessage"))
        told = told || call.text == u"An error occurred during IDtmParameter::SetParameters";
    Keep(context, dtm);
    return asExpected && hr == S_OK && result == VARIANT_FALSE && told &&
           dtm.Log()->CallsOf("UnlockDataSet").empty();
}

}  // namespace

bool ShowParameterDocument(DemoContext& context)
{
    const bool roundTrip = ShowOperatorRoundTrip(context);
    const bool observer = ShowObserver(context);
    const bool refused = ShowRefusedLock(context);
    return roundTrip && observer && refused;
}

}  // namespace frame
