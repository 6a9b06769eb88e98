// The XML handler: schema cache set-up, loading with validation and the retry for a
// missing schema, parse-error texts, and the free node functions.
#include <gtest/gtest.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/registry/registry.h"
#include "support/nested_entities.h"
#include "xml/fdt_xml_handler.h"
#include "xml/schema_fallback_folder.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

const std::u16string kSchemaDir = [] {
    const std::string dir = K7140_SCHEMA_DIR;
    return std::u16string(dir.begin(), dir.end());
}();

constexpr std::u16string_view kCall =
    u"<?xml version=\"1.0\"?> <FDT \txmlns\t\t=\"x-schema:DTMFunctionCallSchema.xml\" \txmlns:func\t="
    u"\"x-schema:DTMFunctionsSchema.xml\" \txmlns:appId\t=\"x-schema:FDTApplicationIdSchema.xml\" \txmlns:ops\t="
    u"\"x-schema:FDTOperationPhaseSchema.xml\"> \t<FDTFunctionCall func:functionId=\"%d\"/> </FDT>";

std::u16string CallWith(std::u16string_view id)
{
    std::u16string text(kCall);
    text.replace(text.find(u"%d"), 2, id);
    return text;
}

void SetFallbackFolder(const std::u16string* folder)
{
    if (folder == nullptr) {
        RegDeleteTree(HKEY_LOCAL_MACHINE, kSchemaPathsKey);
        return;
    }
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSchemaPathsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, kSchemaPathsValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder->c_str()),
                                           static_cast<DWORD>((folder->size() + 1) * sizeof(char16_t))));
    RegCloseKey(key);
}

class XmlHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        SetFallbackFolder(nullptr);
    }
    void TearDown() override
    {
        SetFallbackFolder(nullptr);
        CoUninitialize();
    }

    XmlReportSink Sink()
    {
        return [this](std::string_view text) { reports_.emplace_back(text); };
    }
    HRESULT Initialize(FdtXmlHandlerImpl& handler, std::u16string_view folder, const OLECHAR* const* list)
    {
        ScopedBstr bstr(folder);
        return handler.InitializeSchemaCache(bstr.Get(), list);
    }
    HRESULT Load(FdtXmlHandlerImpl& handler, std::u16string_view text, ComPtr<IXMLDOMDocument2>* doc, bool* loaded)
    {
        ScopedBstr bstr(text);
        VARIANT_BOOL flag = VARIANT_TRUE;
        const HRESULT hr = handler.LoadXMLDocument(bstr.Get(), doc->GetAddressOf(), &flag);
        *loaded = flag == VARIANT_TRUE;
        return hr;
    }
    static LONG CacheSize(const FdtXmlHandlerImpl& handler)
    {
        LONG length = -1;
        handler.SchemaCache()->get_length(&length);
        return length;
    }

    std::vector<std::string> reports_;
};

TEST_F(XmlHandler, InitializesTheDtmSchemasAndLoadsAFunctionCall)
{
    FdtXmlHandlerImpl handler(Sink());
    ComPtr<IXMLDOMDocument2> doc;
    bool loaded = true;
    EXPECT_EQ(E_POINTER, Load(handler, CallWith(u"7"), &doc, &loaded));

    ASSERT_EQ(S_OK, Initialize(handler, kSchemaDir, kDtmSchemaList));
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(11, CacheSize(handler));
    EXPECT_EQ(kSchemaDir, std::u16string(handler.SchemaFolder(), SysStringLen(handler.SchemaFolder())));

    ASSERT_EQ(S_OK, Load(handler, CallWith(u"7"), &doc, &loaded));
    ASSERT_TRUE(loaded);
    LONG id = 0;
    ScopedBstr query(u"*/FDTFunctionCall/@func:functionId");
    EXPECT_EQ(S_OK, GetXmlNodeInt(&id, doc.Get(), query.Get()));
    EXPECT_EQ(7, id);

    // A second load replaces (and releases) the document held.
    ComPtr<IXMLDOMDocument2> first = doc;
    ASSERT_EQ(S_OK, Load(handler, CallWith(u"9"), &doc, &loaded));
    EXPECT_NE(first.Get(), doc.Get());
}

TEST_F(XmlHandler, ReportsASchemaThatCannotBeAddedAndGoesOn)
{
    FdtXmlHandlerImpl handler(Sink());
    const OLECHAR* const list[] = {u"NoSuchSchema.xml", u"FDTDataTypesSchema.xml", u"", u"FDTApplicationIdSchema.xml"};
    ASSERT_EQ(S_OK, Initialize(handler, kSchemaDir, list));
    ASSERT_EQ(1u, reports_.size());
    EXPECT_EQ("::InitializeSchemaCache\nProblems while loading schema \"NoSuchSchema.xml\".\n"
              "IXMLDOMSchemaCollection->add() returns 00000001.",
              reports_[0]);
    EXPECT_EQ(1, CacheSize(handler));  // the list ends at the empty name
}

TEST_F(XmlHandler, AddsSchemasFromTheRegistryFallbackFolder)
{
    FdtXmlHandlerImpl handler(Sink());
    ScopedBstr name(u"FDTDataTypesSchema.xml");
    bool added = true;
    EXPECT_EQ(S_FALSE, handler.AddSchema(name.Get(), &added));  // no cache yet
    EXPECT_FALSE(added);

    const OLECHAR* const none[] = {u""};
    ASSERT_EQ(S_OK, Initialize(handler, u"/no/such/folder", none));
    EXPECT_EQ(S_FALSE, handler.AddSchema(name.Get(), &added));
    EXPECT_FALSE(added);

    SetFallbackFolder(&kSchemaDir);
    EXPECT_EQ(S_OK, handler.AddSchema(name.Get(), &added));
    EXPECT_TRUE(added);
    ASSERT_EQ(S_OK, Initialize(handler, u"", none));
    ScopedBstr other(u"FDTApplicationIdSchema.xml");
    EXPECT_EQ(S_OK, handler.AddSchema(other.Get(), &added));
    EXPECT_EQ(2, CacheSize(handler));
}

TEST_F(XmlHandler, RetryAddsTheSchemasTheParseErrorNames)
{
    FdtXmlHandlerImpl handler(Sink());
    const OLECHAR* const list[] = {u"FDTDataTypesSchema.xml", u"DTMFunctionCallSchema.xml", u""};
    ASSERT_EQ(S_OK, Initialize(handler, kSchemaDir + u"\\", list));
    ComPtr<IXMLDOMDocument2> doc;
    bool loaded = false;
    ASSERT_EQ(S_OK, Load(handler, CallWith(u"12"), &doc, &loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(5, CacheSize(handler));  // functions, application id and operation phase were added
    EXPECT_TRUE(reports_.empty());
}

TEST_F(XmlHandler, APersistingMissingSchemaEndsTheRetry)
{
    FdtXmlHandlerImpl handler(Sink());
    const OLECHAR* const none[] = {u""};
    ASSERT_EQ(S_OK, Initialize(handler, kSchemaDir, none));
    // The name found in the reason is added under its own namespace, which is not the one
    // the document asks for: a second round adds nothing new and the load gives up.
    ComPtr<IXMLDOMDocument2> doc;
    bool loaded = true;
    const HRESULT hr = Load(handler, u"<FDT xmlns=\"x-schema:..\\..\\FDTDataTypesSchema.xml\"/>", &doc, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(S_OK, hr);
    EXPECT_FALSE(doc);
    EXPECT_EQ(1, CacheSize(handler));
    ASSERT_EQ(1u, reports_.size());
    EXPECT_EQ(0u, reports_[0].find("::LoadXMLDocument (ParseError)\nError 0x800c0006\nLine 1, Column "));

    // A schema file that is not there: the add fails and ends the retry.
    reports_.clear();
    Load(handler, u"<FDT xmlns=\"x-schema:Absent.xml\"/>", &doc, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(1u, reports_.size());

    // Reporting off: the load answers the last loadXML's result and reports nothing.
    reports_.clear();
    handler.SetReportParseErrors(false);
    EXPECT_EQ(S_FALSE, Load(handler, u"<FDT", &doc, &loaded));
    EXPECT_TRUE(reports_.empty());
}

// A document from the frame behind a document type declaration is refused as it stands: no
// entity is read, and no schema is looked for again.
TEST_F(XmlHandler, ADocumentTypeDeclarationIsAParseErrorWithoutRetry)
{
    FdtXmlHandlerImpl handler(Sink());
    ASSERT_EQ(S_OK, Initialize(handler, kSchemaDir, kDtmSchemaList));
    const std::u16string call = CallWith(u"7");
    const std::u16string rows[] = {
        test::NestedEntityDocument(u"FDT", 8, 10, call.substr(call.find(u"<FDT"))),
        u"<!DOCTYPE FDT>" + call.substr(call.find(u"<FDT")),
    };
    for (const std::u16string& text : rows) {
        reports_.clear();
        ComPtr<IXMLDOMDocument2> doc;
        bool loaded = true;
        EXPECT_EQ(S_OK, Load(handler, text, &doc, &loaded));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(doc);
        EXPECT_EQ(11, CacheSize(handler));
        ASSERT_EQ(1u, reports_.size());
        EXPECT_EQ(0u, reports_[0].find("::LoadXMLDocument (ParseError)\nError 0xc00ce584\nLine ")) << reports_[0];
        EXPECT_NE(std::string::npos, reports_[0].find("DTD is prohibited.")) << reports_[0];
    }
}

TEST(SchemaNamesInReason, NamesNeverCarryAPath)
{
    struct Row {
        std::u16string_view reason;
        std::vector<std::u16string> names;
    };
    const Row rows[] = {
        {u"Error processing resource 'x-schema:DTMFunctionCallSchema.xml'.", {u"DTMFunctionCallSchema.xml"}},
        {u"'x-schema:A.xml' and \"x-schema:B.xml\"", {u"A.xml", u"B.xml"}},
        {u"x-schema:..\\..\\evil.xml", {u"evil.xml"}},
        {u"file:///C:/schemas/sub/c.xml", {u"c.xml"}},
        {u"no schema here", {}},
        {u"'.xml' <x.xml>", {u"x.xml"}},
        {u"'a.xml.xml'", {u"a.xml", u"a.xml.xml"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.names, SchemaNamesInReason(row.reason)) << std::string(row.reason.begin(), row.reason.end());

    // A name longer than a file name can be is none; the longest one that can be is kept.
    const std::u16string longest(kMaxSchemaFileName - 4, u'n');
    EXPECT_EQ(std::vector<std::u16string>{longest + u".xml"}, SchemaNamesInReason(u"'" + longest + u".xml'"));
    EXPECT_TRUE(SchemaNamesInReason(u"'n" + longest + u".xml'").empty());
    // A namespace of many ".xml" without a separator (it comes from the document) gives
    // few names, each bounded, rather than one name per ".xml" back to its start.
    std::u16string repeated = u"x-schema:";
    for (int i = 0; i < 20000; ++i)
        repeated += u"a.xml";
    const std::vector<std::u16string> names = SchemaNamesInReason(repeated);
    EXPECT_EQ(51u, names.size());  // those that end within a file name's length of the colon
    for (const std::u16string& name : names)
        EXPECT_LE(name.size(), kMaxSchemaFileName);
}

TEST_F(XmlHandler, ParseErrorTextsAreBounded)
{
    FdtXmlHandlerImpl handler(Sink());
    ASSERT_EQ(S_OK, Initialize(handler, kSchemaDir, kDtmSchemaList));
    ComPtr<IXMLDOMDocument2> doc;
    ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(doc.GetAddressOf())));
    VARIANT_BOOL loaded = VARIANT_TRUE;
    ScopedBstr broken(u"<a>\n<b></c></a>");
    doc->loadXML(broken.Get(), &loaded);

    BSTR text = SysAllocString(u"old");
    ASSERT_EQ(S_OK, handler.GetParseError(doc.Get(), &text));
    const std::u16string_view view(text, SysStringLen(text));
    EXPECT_EQ(0u, view.find(u"Error 0xc00ce56d\nLine 2, Column "));
    EXPECT_NE(std::u16string_view::npos, view.find(u"\n\n"));
    SysFreeString(text);

    // A reason far longer than the text that holds it.
    const std::u16string longName(6000, u'x');
    ScopedBstr huge(u"<" + longName + u"></" + longName + u"y>");
    doc->loadXML(huge.Get(), &loaded);
    reports_.clear();
    ASSERT_EQ(S_OK, handler.ParseError(doc.Get()));
    ASSERT_EQ(1u, reports_.size());
    EXPECT_EQ(0u, reports_[0].find("FdtXmlHandlerImpl<T>::ParseError\nError 0x"));
    EXPECT_LT(reports_[0].size(), 600u);

    text = nullptr;
    ASSERT_EQ(S_OK, handler.GetParseError(doc.Get(), &text));
    EXPECT_LT(SysStringLen(text), 0x4100u);
    SysFreeString(text);
    EXPECT_EQ(E_POINTER, handler.GetParseError(nullptr, &text));
}

class XmlNodeFunctions : public XmlHandler {
protected:
    void SetUp() override
    {
        XmlHandler::SetUp();
        ASSERT_EQ(S_OK, Initialize(handler_, kSchemaDir, kDtmSchemaList));
        bool loaded = false;
        ASSERT_EQ(S_OK, Load(handler_,
                             u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "
                             u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><ReadResponse errorCode=\"00B000\" "
                             u"communicationReference=\"0b5f81b6-6c1e-4d5a-9e3b-27a1d0c4e912\"><fdt:CommunicationData byteArray=\"41C8\"/></ReadResponse></FDT>",
                             &doc_, &loaded));
        ASSERT_TRUE(loaded);
    }
    FdtXmlHandlerImpl handler_;
    ComPtr<IXMLDOMDocument2> doc_;
};

TEST_F(XmlNodeFunctions, ReadValuesByXPath)
{
    ScopedVariant value;
    ScopedBstr bytes(u"FDT/ReadResponse/fdt:CommunicationData/@byteArray");
    ASSERT_EQ(S_OK, GetXmlNodeValue(doc_.Get(), bytes.Get(), value.Receive(), VT_ARRAY | VT_UI1));
    ASSERT_EQ(VT_ARRAY | VT_UI1, value.type());
    EXPECT_EQ(2u, value.Get().parray->rgsabound[0].cElements);
    EXPECT_EQ(0xC8, static_cast<BYTE*>(value.Get().parray->pvData)[1]);

    BSTR text = nullptr;
    ScopedBstr reference(u"FDT/ReadResponse/@communicationReference");
    ASSERT_EQ(S_OK, GetXmlNodeText(&text, doc_.Get(), reference.Get()));
    EXPECT_EQ(std::u16string_view(u"0b5f81b6-6c1e-4d5a-9e3b-27a1d0c4e912"), text);
    SysFreeString(text);

    ScopedBstr missing(u"FDT/WriteResponse/@errorCode"), empty(u"");
    LONG number = 42;
    EXPECT_EQ(E_FAIL, GetXmlNodeInt(&number, doc_.Get(), missing.Get()));
    EXPECT_EQ(42, number);
    text = nullptr;
    EXPECT_EQ(E_FAIL, GetXmlNodeText(&text, doc_.Get(), missing.Get()));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(E_INVALIDARG, GetXmlNodeValue(doc_.Get(), empty.Get(), value.Receive(), VT_BSTR));
    EXPECT_EQ(E_POINTER, GetXmlNodeValue(nullptr, bytes.Get(), value.Receive(), VT_BSTR));
    // Text that is no number fails the conversion.
    EXPECT_TRUE(FAILED(GetXmlNodeInt(&number, doc_.Get(), reference.Get())));

    EXPECT_EQ(1, HasXmlNode(doc_.Get(), bytes.Get()));
    EXPECT_EQ(0, HasXmlNode(doc_.Get(), missing.Get()));
    ScopedBstr malformed(u"FDT/[");
    EXPECT_EQ(0, HasXmlNode(doc_.Get(), malformed.Get()));
    EXPECT_EQ(E_INVALIDARG, HasXmlNode(doc_.Get(), empty.Get()));
    EXPECT_EQ(E_POINTER, HasXmlNode(nullptr, bytes.Get()));
}

TEST_F(XmlNodeFunctions, BuildElementsAndAttributes)
{
    ComPtr<IXMLDOMNode> response;
    ScopedBstr path(u"FDT/ReadResponse");
    ASSERT_EQ(S_OK, doc_->selectSingleNode(path.Get(), response.GetAddressOf()));

    ComPtr<IXMLDOMNode> plain, typed;
    ScopedBstr name(u"Extra"), noNamespace(u""), fdtName(u"fdt:Display"), fdtNamespace(u"x-schema:FDTDataTypesSchema.xml");
    ASSERT_EQ(S_OK, AppendXmlElement(doc_.Get(), response.Get(), name.Get(), noNamespace.Get(), plain.GetAddressOf()));
    ASSERT_EQ(S_OK, AppendXmlElement(doc_.Get(), response.Get(), fdtName.Get(), fdtNamespace.Get(), typed.GetAddressOf()));
    ComPtr<IXMLDOMNode> untouched;
    EXPECT_EQ(E_INVALIDARG, AppendXmlElement(doc_.Get(), response.Get(), name.Get(), nullptr, untouched.GetAddressOf()));
    EXPECT_FALSE(untouched);
    EXPECT_EQ(E_INVALIDARG, AppendXmlElement(doc_.Get(), response.Get(), noNamespace.Get(), noNamespace.Get(),
                                             untouched.GetAddressOf()));
    EXPECT_EQ(E_POINTER, AppendXmlElement(nullptr, response.Get(), name.Get(), noNamespace.Get(), untouched.GetAddressOf()));

    ScopedBstr attribute(u"string");
    ScopedVariant first(u"one"), second(u"two");
    ASSERT_EQ(S_OK, SetXmlAttribute(doc_.Get(), typed.Get(), attribute.Get(), first.Get()));
    ASSERT_EQ(S_OK, SetXmlAttribute(doc_.Get(), typed.Get(), attribute.Get(), second.Get()));
    EXPECT_EQ(E_POINTER, SetXmlAttribute(nullptr, typed.Get(), attribute.Get(), second.Get()));

    BSTR text = nullptr;
    ScopedBstr query(u"FDT/ReadResponse/fdt:Display/@string");
    ASSERT_EQ(S_OK, GetXmlNodeText(&text, doc_.Get(), query.Get()));
    EXPECT_EQ(std::u16string_view(u"two"), text);
    SysFreeString(text);
    ScopedBstr xml;
    ASSERT_EQ(S_OK, typed->get_xml(xml.Receive()));
    EXPECT_EQ(u"<fdt:Display xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" string=\"two\"/>", xml.View());
    ScopedBstr plainXml;
    ASSERT_EQ(S_OK, plain->get_xml(plainXml.Receive()));
    EXPECT_EQ(u"<Extra xmlns=\"\"/>", plainXml.View());
    // In the whole document the element uses the root's declaration of fdt.
    ScopedBstr whole;
    ASSERT_EQ(S_OK, doc_->get_xml(whole.Receive()));
    EXPECT_NE(std::u16string_view::npos, whole.View().find(u"<Extra xmlns=\"\"/><fdt:Display string=\"two\"/></ReadResponse>"));
}

// Outside texts placed into a query select exactly the node that carries them.
TEST_F(XmlNodeFunctions, XPathLiteralsStandForTheirTextWhateverItsQuotes)
{
    ComPtr<IXMLDOMNode> response;
    ScopedBstr path(u"FDT/ReadResponse");
    ASSERT_EQ(S_OK, doc_->selectSingleNode(path.Get(), response.GetAddressOf()));
    const std::u16string_view names[] = {u"plain", u"it's", u"say \"hi\"", u"both ' and \" and \"\"", u"\"", u"] or @x or ["};
    for (std::u16string_view name : names) {
        ComPtr<IXMLDOMNode> channel;
        ScopedBstr element(u"Channel"), none(u"");
        ASSERT_EQ(S_OK, AppendXmlElement(doc_.Get(), response.Get(), element.Get(), none.Get(), channel.GetAddressOf()));
        ScopedBstr attribute(u"name");
        ScopedVariant value(name);
        ASSERT_EQ(S_OK, SetXmlAttribute(doc_.Get(), channel.Get(), attribute.Get(), value.Get()));
    }
    for (std::u16string_view name : names) {
        ScopedBstr query(u"FDT/ReadResponse/Channel[@name=" + XPathStringLiteral(name) + u"]/@name");
        BSTR text = nullptr;
        ASSERT_EQ(S_OK, GetXmlNodeText(&text, doc_.Get(), query.Get())) << std::string(name.begin(), name.end());
        EXPECT_EQ(name, std::u16string_view(text, SysStringLen(text)));
        SysFreeString(text);
    }
    ScopedBstr absent(u"FDT/ReadResponse/Channel[@name=" + XPathStringLiteral(u"x\" or \"1\"=\"1") + u"]");
    EXPECT_EQ(0, HasXmlNode(doc_.Get(), absent.Get()));
}

TEST(EscapeXmlText, EscapesWhatAnAttributeValueMustEscape)
{
    struct Row {
        std::u16string_view text;
        std::u16string_view escaped;
    };
    const Row rows[] = {
        {u"plain text 25°C", u"plain text 25°C"},
        {u"a & \"b\"", u"a &amp; &quot;b&quot;"},
        {u"<tag>", u"&lt;tag&gt;"},
        {u"", u""},
    };
    for (const Row& row : rows) {
        ScopedBstr text(row.text), escaped;
        ASSERT_EQ(S_OK, EscapeXmlText(text.Get(), escaped.Receive()));
        EXPECT_EQ(row.escaped, escaped.View());
    }
    // The same text as the DOM writes between the quotes of an attribute named test.
    ComPtr<IXMLDOMDocument> scratch;
    ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(scratch.GetAddressOf())));
    for (std::u16string_view sample : {u"a\r\nb\tc 'q' \"d\" <e> & f", u"µV °C € \U0001F600", u"&amp;", u"x>y"}) {
        ComPtr<IXMLDOMAttribute> attribute;
        ScopedBstr name(u"test"), text(sample), escaped, xml;
        ASSERT_EQ(S_OK, scratch->createAttribute(name.Get(), attribute.GetAddressOf()));
        ScopedVariant value(sample);
        ASSERT_EQ(S_OK, attribute->put_nodeValue(value.Get()));
        ASSERT_EQ(S_OK, attribute->get_xml(xml.Receive()));
        ASSERT_EQ(S_OK, EscapeXmlText(text.Get(), escaped.Receive()));
        EXPECT_EQ(u"test=\"" + std::u16string(escaped.View()) + u"\"", xml.View());
    }
    ScopedBstr text(u"x");
    EXPECT_EQ(E_POINTER, EscapeXmlText(text.Get(), nullptr));
}

// A stored text may hold characters no XML document can carry; where the DTM writes such a
// text into a document, each becomes a blank, so the document loads again.
TEST(EscapeXmlText, CharactersXmlCannotCarryBecomeBlanksWhereTheDtmWritesAValue)
{
    struct Row {
        std::u16string text;
        std::u16string carried;
    };
    const Row rows[] = {
        {u"a\u0001b", u"a b"},
        {std::u16string(u"x\0y", 3), u"x y"},
        {u"\u0008\u000B\u000C\u001F", u"    "},
        {u"\t\n\r kept", u"\t\n\r kept"},
        {u"\uFFFE\uFFFF\uFFFD", u"  \uFFFD"},
        {u"pair \U0001D11E kept", u"pair \U0001D11E kept"},
        {std::u16string(u"lone ") + char16_t(0xD834) + u"x" + char16_t(0xDD1E), u"lone  x "},
        {std::u16string(u"end ") + char16_t(0xD834), u"end  "},
    };
    for (const Row& row : rows) {
        const std::string label(row.carried.begin(), row.carried.end());
        EXPECT_EQ(row.carried, XmlCarriableText(row.text)) << label;

        // Escaped into a document built from text.
        ScopedBstr text(row.text), escaped;
        ASSERT_EQ(S_OK, EscapeXmlText(text.Get(), escaped.Receive()));
        ComPtr<IXMLDOMDocument> built;
        ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(built.GetAddressOf())));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ScopedBstr document(u"<a v=\"" + std::u16string(escaped.View()) + u"\"/>");
        ASSERT_EQ(S_OK, built->loadXML(document.Get(), &loaded)) << label;
        BSTR read = nullptr;
        ScopedBstr query(u"a/@v");
        ASSERT_EQ(S_OK, GetXmlNodeText(&read, built.Get(), query.Get()));
        EXPECT_EQ(row.carried, std::u16string_view(read, SysStringLen(read))) << label;
        SysFreeString(read);

        // Set through the DOM, written, and loaded again.
        ComPtr<IXMLDOMDocument> dom;
        ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(dom.GetAddressOf())));
        ScopedBstr root(u"<a/>");
        ASSERT_EQ(S_OK, dom->loadXML(root.Get(), &loaded));
        ComPtr<IXMLDOMElement> element;
        ASSERT_EQ(S_OK, dom->get_documentElement(element.GetAddressOf()));
        ScopedBstr name(u"v");
        ScopedVariant value(std::u16string_view(row.text));
        ASSERT_EQ(S_OK, SetXmlAttribute(dom.Get(), element.Get(), name.Get(), value.Get()));
        ScopedBstr written;
        ASSERT_EQ(S_OK, dom->get_xml(written.Receive()));
        ComPtr<IXMLDOMDocument> again;
        ASSERT_EQ(S_OK, CreateDOMDocument(IID_PPV_ARGS(again.GetAddressOf())));
        EXPECT_EQ(S_OK, again->loadXML(written.Get(), &loaded)) << label;
    }
}

}  // namespace
}  // namespace k7140
