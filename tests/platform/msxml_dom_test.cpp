// The DOM on libxml2: loading decoded text, parse errors, node values, creation and
// serialisation, and selection by names as written in the document.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml_test_documents.h"

namespace {

using msxml_test::ErrorOf;
using msxml_test::NewDocument;
using msxml_test::ParseErrorValues;
using msxml_test::Xml;

ComPtr<IXMLDOMDocument2> Load(std::u16string_view text, HRESULT* result = nullptr)
{
    ComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ScopedBstr bstr(text);
    const HRESULT hr = doc->loadXML(bstr.Get(), &loaded);
    if (result != nullptr)
        *result = hr;
    return doc;
}

std::u16string Text(IXMLDOMNode* node)
{
    ScopedBstr text;
    EXPECT_EQ(S_OK, node->get_text(text.Receive()));
    return std::u16string(text.View());
}

ComPtr<IXMLDOMNode> Select(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNode> found;
    ScopedBstr q(query);
    node->selectSingleNode(q.Get(), found.GetAddressOf());
    return found;
}

LONG Count(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNodeList> list;
    ScopedBstr q(query);
    if (FAILED(node->selectNodes(q.Get(), list.GetAddressOf())))
        return -1;
    LONG length = 0;
    list->get_length(&length);
    return length;
}

TEST(MsxmlDom, LoadXmlTakesDecodedTextWhateverTheDeclaredEncoding)
{
    for (std::u16string_view declaration : {u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                                            u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", u""}) {
        HRESULT hr = E_FAIL;
        auto doc = Load(std::u16string(declaration) + u"<Unit text=\"°C µV\">€ 25°C</Unit>", &hr);
        ASSERT_EQ(S_OK, hr) << std::string(declaration.begin(), declaration.end());
        EXPECT_EQ(u"€ 25°C", Text(doc.Get()));
        ComPtr<IXMLDOMNode> attribute = Select(doc.Get(), u"Unit/@text");
        ASSERT_TRUE(attribute);
        EXPECT_EQ(u"°C µV", Text(attribute.Get()));
    }
}

// A file read as it declares, or as UTF-8 where it declares nothing, is written again with its
// characters outside ASCII as they are, in attribute values too.
TEST(MsxmlDom, ALoadedFileWritesItsCharactersAsTheyAre)
{
    const struct {
        const char* label;
        std::string bytes;
    } files[] = {
        {"no declaration", "<a t=\"\xC3\xA9\">\xC3\xA9</a>"},
        {"a declaration without encoding", "<?xml version=\"1.0\"?><a t=\"\xC3\xA9\">\xC3\xA9</a>"},
    };
    for (const auto& file : files) {
        const std::string path = ::testing::TempDir() + "k7140-load-" + std::to_string(::getpid()) + ".xml";
        std::ofstream(path, std::ios::binary) << file.bytes;
        ComPtr<IXMLDOMDocument2> doc = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ScopedVariant source(std::u16string(path.begin(), path.end()));
        EXPECT_EQ(S_OK, doc->load(source.Get(), &loaded)) << file.label;
        std::remove(path.c_str());
        const std::u16string declaration =
            file.bytes.starts_with("<?xml") ? u"<?xml version=\"1.0\"?>\r\n" : std::u16string();
        EXPECT_EQ(declaration + u"<a t=\"\u00E9\">\u00E9</a>\r\n", Xml(doc.Get())) << file.label;
    }
}

// A comment emptied is still a comment in the text: it does not vanish from the document.
TEST(MsxmlDom, AnEmptiedCommentIsWrittenEmpty)
{
    auto doc = Load(u"<r><!--note--></r>");
    ComPtr<IXMLDOMNode> comment = Select(doc.Get(), u"r/comment()");
    ASSERT_TRUE(comment);
    ASSERT_EQ(S_OK, comment->put_nodeValue(ScopedVariant(u"").Get()));
    EXPECT_EQ(u"<r><!----></r>\r\n", Xml(doc.Get()));
}

TEST(MsxmlDom, MalformedTextFailsWithCodeLineAndReason)
{
    struct Row {
        std::u16string_view text;
        LONG code;
        LONG line;
    };
    const Row rows[] = {
        {u"<a>\r\n  <b></c>\r\n</a>", XML_E_ENDTAGMISMATCH, 2},
        {u"", XML_E_MISSINGROOT, 0},
        {u"<a></a><b/>", static_cast<LONG>(0xC00CE556u), 1},
        {u"<a x=\"1></a>", XML_E_NOTWF_GENERIC, 1},
    };
    for (const Row& row : rows) {
        HRESULT hr = E_FAIL;
        auto doc = Load(row.text, &hr);
        EXPECT_EQ(S_FALSE, hr);
        const ParseErrorValues error = ErrorOf(doc.Get());
        EXPECT_EQ(row.code, error.code) << std::hex << error.code;
        if (row.line != 0) {
            EXPECT_EQ(row.line, error.line);
        }
        EXPECT_FALSE(error.reason.empty());
        ComPtr<IXMLDOMElement> root;
        EXPECT_EQ(S_FALSE, doc->get_documentElement(root.GetAddressOf()));
    }
}

TEST(MsxmlDom, ExternalEntitiesAreNotRead)
{
    HRESULT hr = E_FAIL;
    auto doc = Load(u"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", &hr);
    if (hr == S_OK) {
        EXPECT_EQ(std::u16string::npos, Text(doc.Get()).find(u"root:"));
    }
}

TEST(MsxmlDom, NodeValueIsNullForElementsAndTextForOthers)
{
    auto doc = Load(u"<a x=\"1\">  hi <b>there</b>  </a>");
    ComPtr<IXMLDOMNode> element = Select(doc.Get(), u"a");
    ScopedVariant value;
    EXPECT_EQ(S_FALSE, element->get_nodeValue(value.Receive()));
    EXPECT_EQ(VT_NULL, value.type());
    EXPECT_EQ(u"hi there", Text(element.Get()));
    ComPtr<IXMLDOMNode> attribute = Select(doc.Get(), u"a/@x");
    EXPECT_EQ(S_OK, attribute->get_nodeValue(value.Receive()));
    ASSERT_EQ(VT_BSTR, value.type());
    EXPECT_EQ(std::u16string_view(u"1"), value.Get().bstrVal);
    EXPECT_EQ(u"x=\"1\"", Xml(attribute.Get()));
}

TEST(MsxmlDom, CreatesNamespacedElementsAndAttributesAndSerialises)
{
    auto doc = Load(u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:A.xml\"/>");
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, doc->get_documentElement(root.GetAddressOf()));

    ComPtr<IXMLDOMNode> created;
    ScopedVariant type(static_cast<LONG>(NODE_ELEMENT));
    ScopedBstr name(u"fdt:Item"), ns(u"x-schema:B.xml");
    ASSERT_EQ(S_OK, doc->createNode(type.Get(), name.Get(), ns.Get(), created.GetAddressOf()));
    ComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(S_OK, root->appendChild(created.Get(), appended.GetAddressOf()));

    ComPtr<IXMLDOMAttribute> attribute;
    ScopedBstr attributeName(u"value");
    ASSERT_EQ(S_OK, doc->createAttribute(attributeName.Get(), attribute.GetAddressOf()));
    ScopedVariant text(u"a&b\"c<d");
    ASSERT_EQ(S_OK, attribute->put_nodeValue(text.Get()));
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    ASSERT_EQ(S_OK, appended->get_attributes(attributes.GetAddressOf()));
    ComPtr<IXMLDOMNode> set;
    ASSERT_EQ(S_OK, attributes->setNamedItem(attribute.Get(), set.GetAddressOf()));

    BSTR uri = nullptr;
    ASSERT_EQ(S_OK, appended->get_namespaceURI(&uri));
    EXPECT_EQ(std::u16string_view(u"x-schema:B.xml"), uri);
    SysFreeString(uri);
    EXPECT_EQ(u"<?xml version=\"1.0\"?>\r\n<FDT xmlns=\"x-schema:A.xml\"><fdt:Item xmlns:fdt=\"x-schema:B.xml\" "
              u"value=\"a&amp;b&quot;c&lt;d\"/></FDT>\r\n",
              Xml(doc.Get()));

    // A replaced attribute of the same name stays usable after it leaves the element.
    ComPtr<IXMLDOMAttribute> second;
    ASSERT_EQ(S_OK, doc->createAttribute(attributeName.Get(), second.GetAddressOf()));
    ASSERT_EQ(S_OK, attributes->setNamedItem(second.Get(), nullptr));
    LONG length = 0;
    attributes->get_length(&length);
    EXPECT_EQ(1, length);
    EXPECT_EQ(u"a&b\"c<d", Text(attribute.Get()));

    ComPtr<IXMLDOMNode> clone;
    ASSERT_EQ(S_OK, root->cloneNode(VARIANT_TRUE, clone.GetAddressOf()));
    EXPECT_EQ(1, Count(clone.Get(), u"fdt:Item"));
}

ComPtr<IXMLDOMNode> CreateElement(IXMLDOMDocument2* doc, std::u16string_view name, std::u16string_view uri)
{
    ScopedVariant type(static_cast<LONG>(NODE_ELEMENT));
    ScopedBstr qname(name), ns(uri);
    ComPtr<IXMLDOMNode> created;
    EXPECT_EQ(S_OK, doc->createNode(type.Get(), qname.Get(), ns.Get(), created.GetAddressOf())) << WideToUtf8(name);
    return created;
}

// A tree built element by element: a declaration that an appended element drops because its
// parent has the binding is not the one a later element declares where nothing binds it.
TEST(MsxmlDom, ElementsBuiltOneByOneDeclareTheirNamespaceWhereNothingInScopeDoes)
{
    auto doc = Load(u"<FDT xmlns=\"x-schema:A.xml\" xmlns:fdt=\"x-schema:B.xml\"><In/><Out xmlns:fdt=\"urn:other\"/>"
                    u"</FDT>");
    ComPtr<IXMLDOMNode> in = Select(doc.Get(), u"FDT/In"), out = Select(doc.Get(), u"FDT/Out");
    ASSERT_TRUE(in && out);
    struct Step {
        const char16_t* name;
        const char16_t* uri;
        IXMLDOMNode* parent;
    };
    const Step steps[] = {
        {u"fdt:V", u"x-schema:B.xml", in.Get()},   // bound above: declares nothing
        {u"fdt:V", u"x-schema:B.xml", in.Get()},
        {u"fdt:W", u"x-schema:B.xml", out.Get()},  // the prefix is bound to another name there
        {u"D", u"x-schema:A.xml", in.Get()},        // the default namespace, bound above
        {u"E", u"x-schema:C.xml", in.Get()},        // another default namespace
        {u"fdt:V", u"x-schema:B.xml", in.Get()},
    };
    for (const Step& step : steps)
        ASSERT_EQ(S_OK, step.parent->appendChild(CreateElement(doc.Get(), step.name, step.uri).Get(), nullptr));
    // Two made before either is placed each keep a declaration of their own.
    ComPtr<IXMLDOMNode> first = CreateElement(doc.Get(), u"fdt:X", u"x-schema:B.xml");
    ComPtr<IXMLDOMNode> second = CreateElement(doc.Get(), u"fdt:X", u"x-schema:B.xml");
    ASSERT_EQ(S_OK, out->appendChild(first.Get(), nullptr));
    EXPECT_EQ(u"<fdt:X xmlns:fdt=\"x-schema:B.xml\"/>", Xml(second.Get()));
    ASSERT_EQ(S_OK, in->appendChild(second.Get(), nullptr));

    EXPECT_EQ(u"<FDT xmlns=\"x-schema:A.xml\" xmlns:fdt=\"x-schema:B.xml\"><In><fdt:V/><fdt:V/><D/>"
              u"<E xmlns=\"x-schema:C.xml\"/><fdt:V/><fdt:X/></In><Out xmlns:fdt=\"urn:other\">"
              u"<fdt:W xmlns:fdt=\"x-schema:B.xml\"/><fdt:X xmlns:fdt=\"x-schema:B.xml\"/></Out></FDT>",
              Xml(Select(doc.Get(), u"FDT").Get()));
    EXPECT_EQ(3, Count(doc.Get(), u"FDT/In/fdt:V"));
    BSTR uri = nullptr;
    ASSERT_EQ(S_OK, Select(out.Get(), u"fdt:X")->get_namespaceURI(&uri));
    EXPECT_EQ(std::u16string_view(u"x-schema:B.xml"), uri);
    SysFreeString(uri);
}

// The names an element or attribute may be created with, ASCII ones included, which the DOM
// checks without libxml2.
TEST(MsxmlDom, CreatedNamesAreQualifiedNames)
{
    auto doc = Load(u"<r/>");
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, doc->get_documentElement(root.GetAddressOf()));
    struct Case {
        const char16_t* name;
        bool valid;
    };
    const Case cases[] = {
        {u"a", true},    {u"_a.b-c9", true}, {u"p:l", true},  {u"A_:_1", true}, {u"\u00e9t\u00e9", true},
        {u"p:\u00e9", true}, {u"a:", false},  {u":a", false},  {u"a:b:c", false}, {u"1a", false},
        {u"-a", false},  {u"a b", false},    {u"p:1", false}, {u"a<", false},   {u"a\u00d7", false},
    };
    for (const Case& c : cases) {
        const ScopedBstr name(c.name);
        const HRESULT expected = c.valid ? S_OK : E_FAIL;
        ComPtr<IXMLDOMElement> element;
        EXPECT_EQ(expected, doc->createElement(name.Get(), element.GetAddressOf())) << WideToUtf8(c.name);
        EXPECT_EQ(expected, root->setAttribute(name.Get(), ScopedVariant(u"v").Get())) << WideToUtf8(c.name);
        ScopedVariant type(static_cast<LONG>(NODE_ELEMENT));
        const ScopedBstr uri(u"urn:n");
        ComPtr<IXMLDOMNode> created;
        EXPECT_EQ(expected, doc->createNode(type.Get(), name.Get(), uri.Get(), created.GetAddressOf())) << WideToUtf8(c.name);
    }
}

// A value read through its default property, whose reading sets another attribute of the
// same element.
class ValueSettingAnAttribute : public DispatchImpl<IDispatch> {
public:
    explicit ValueSettingAnAttribute(IXMLDOMElement* element) : element_(element) {}
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        *out = riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
        return *out != nullptr ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if (member != DISPID_VALUE)
            return DISP_E_MEMBERNOTFOUND;
        const ScopedBstr inner(u"inner");
        element_->setAttribute(inner.Get(), ScopedVariant(u"x").Get());
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(u"12");
        return S_OK;
    }

private:
    IXMLDOMElement* element_;
};

TEST(MsxmlDom, AnAttributeWhoseValueSetsAnotherKeepsItsOwnName)
{
    auto doc = Load(u"<r/>");
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, doc->get_documentElement(root.GetAddressOf()));
    ValueSettingAnAttribute object(root.Get());
    ScopedVariant value;
    value.Set(static_cast<IDispatch*>(&object));
    const ScopedBstr outer(u"outer");
    ASSERT_EQ(S_OK, root->setAttribute(outer.Get(), value.Get()));
    EXPECT_EQ(u"<r inner=\"x\" outer=\"12\"/>", Xml(root.Get()));
}

TEST(MsxmlDom, XmlOfAnInnerElementCarriesTheNamespacesItUses)
{
    auto doc = Load(u"<FDT xmlns=\"x-schema:A.xml\" xmlns:fdt=\"x-schema:B.xml\"><Dev><fdt:DtmDeviceType "
                    u"deviceTypeId=\"28992\"><fdt:VersionInformation name=\"K\"/></fdt:DtmDeviceType></Dev></FDT>");
    ComPtr<IXMLDOMNode> type = Select(doc.Get(), u"FDT/Dev/fdt:DtmDeviceType");
    ASSERT_TRUE(type);
    const std::u16string text = Xml(type.Get());
    EXPECT_EQ(u"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:B.xml\" deviceTypeId=\"28992\"><fdt:VersionInformation "
              u"name=\"K\"/></fdt:DtmDeviceType>",
              text);
    // The text loads on its own.
    HRESULT hr = E_FAIL;
    Load(text, &hr);
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(u"<Dev xmlns=\"x-schema:A.xml\" xmlns:fdt=\"x-schema:B.xml\"><fdt:DtmDeviceType deviceTypeId=\"28992\">"
              u"<fdt:VersionInformation name=\"K\"/></fdt:DtmDeviceType></Dev>",
              Xml(Select(doc.Get(), u"FDT/Dev").Get()));
}

TEST(MsxmlDom, NodesOutliveTheirDocumentReferenceAndReloads)
{
    ComPtr<IXMLDOMNode> kept;
    {
        auto doc = Load(u"<a><b>one</b></a>");
        kept = Select(doc.Get(), u"a/b");
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ScopedBstr other(u"<c/>");
        ASSERT_EQ(S_OK, doc->loadXML(other.Get(), &loaded));
        ComPtr<IXMLDOMNode> removed;
        ComPtr<IXMLDOMNode> c = Select(doc.Get(), u"c");
        ComPtr<IXMLDOMElement> extra;
        ScopedBstr tag(u"d");
        ASSERT_EQ(S_OK, doc->createElement(tag.Get(), extra.GetAddressOf()));
        ASSERT_EQ(S_OK, c->appendChild(extra.Get(), nullptr));
        ASSERT_EQ(S_OK, c->removeChild(extra.Get(), removed.GetAddressOf()));
    }
    EXPECT_EQ(u"one", Text(kept.Get()));

    // An attribute made before a reload belongs to the old tree: the new tree refuses it
    // as appendChild refuses such nodes (its names live in the old tree's dictionary).
    auto doc = Load(u"<a x=\"1\"/>");
    ComPtr<IXMLDOMAttribute> old;
    ScopedBstr name(u"x");
    ASSERT_EQ(S_OK, doc->createAttribute(name.Get(), old.GetAddressOf()));
    ComPtr<IXMLDOMElement> oldElement;
    ASSERT_EQ(S_OK, doc->createElement(name.Get(), oldElement.GetAddressOf()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ScopedBstr other(u"<b/>");
    ASSERT_EQ(S_OK, doc->loadXML(other.Get(), &loaded));
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    ASSERT_EQ(S_OK, Select(doc.Get(), u"b")->get_attributes(attributes.GetAddressOf()));
    EXPECT_EQ(E_INVALIDARG, attributes->setNamedItem(old.Get(), nullptr));
    LONG length = -1;
    attributes->get_length(&length);
    EXPECT_EQ(0, length);
    EXPECT_EQ(E_INVALIDARG, doc->putref_documentElement(oldElement.Get()));
    EXPECT_EQ(u"<b/>", Xml(Select(doc.Get(), u"b").Get()));
}

TEST(MsxmlDom, ALoadedDocumentIsReadFromSeveralThreadsAtOnce)
{
    // As a free-threaded DOM document: nobody changes it, each thread selects and reads.
    auto doc = Load(u"<localization><item id=\"1\"><locale code=\"en\">one</locale>"
                    u"<locale code=\"de\">eins</locale></item><item id=\"2\"/></localization>");
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                const auto locale = Select(doc.Get(), u"localization/item[@id=\"1\"]/locale[@code = \"de\"]");
                ScopedBstr text;
                if (locale == nullptr || FAILED(locale->get_text(text.Receive())) || text.View() != u"eins" ||
                    Count(doc.Get(), u"localization/item") != 2)
                    ++wrong;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // Every node object is gone: a reload frees the old tree at once.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ScopedBstr other(u"<c/>");
    EXPECT_EQ(S_OK, doc->loadXML(other.Get(), &loaded));
}

// Queries the system's code uses, on documents that put FDT in a default namespace.
TEST(MsxmlDom, SelectsByNamesAsWrittenWhateverTheNamespace)
{
    auto doc = Load(
        u"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:func=\"x-schema:DTMFunctionsSchema.xml\" "
        u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        u"<FDTFunctionCall func:functionId=\"7\"/>"
        u"<fdt:DtmDeviceType fdt:nodeId=\"n1\"/>"
        u"<ConnectResponse errorCode=\"0\"/>"
        u"<ModuleList><Module moduleId=\"1\"/><Module moduleId=\"2\"><Module moduleId=\"3\"/></Module></ModuleList>"
        u"<ChannelCollection><Channel name=\"a b\" clsid=\"{1}\"/><Channel name=\"c\" clsid=\"{2}\"/></ChannelCollection>"
        u"<localization><UserMessages><Message resId=\"605\"><locale code=\"1033\">Hi</locale></Message>"
        u"</UserMessages></localization>"
        u"</FDT>");
    struct Row {
        std::u16string_view query;
        LONG count;
    };
    const Row rows[] = {
        {u"FDT/fdt:DtmDeviceType", 1},
        {u"*/FDTFunctionCall/@func:functionId", 1},
        {u"FDT/ConnectResponse/@errorCode", 1},
        {u"FDT/fdt:DtmDeviceType/@fdt:nodeId", 1},
        {u"FDT/DtmDeviceType", 0},
        {u"FDT/FDTFunctionCall/@functionId", 0},
        {u"//Module", 3},
        {u"FDT/ModuleList/Module[@moduleId = 2]/Module", 1},
        {u"FDT/ChannelCollection/Channel[@name=\"a b\" and @clsid=\"{1}\"]", 1},
        {u"FDT/ChannelCollection/Channel[@name='c' or @clsid='{1}']", 2},
        {u"FDT/localization/UserMessages/Message[@resId=\"605\"]/locale[@code = \"1033\"]", 1},
        {u"FDT/*", 6},
        {u"FDT/fdt:*", 1},
        {u"FDT/ModuleList/Module[last()]", 1},
        {u"FDT/ModuleList/Module[2]/@moduleId", 1},
        {u"FDT/ModuleList/Module/Module/..", 1},
        {u"FDT/ModuleList/Module[position() div 2 = 1]", 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.count, Count(doc.Get(), row.query)) << std::string(row.query.begin(), row.query.end());

    ComPtr<IXMLDOMNode> id = Select(doc.Get(), u"*/FDTFunctionCall/@func:functionId");
    ASSERT_TRUE(id);
    EXPECT_EQ(u"7", Text(id.Get()));
    ComPtr<IXMLDOMNode> module = Select(doc.Get(), u"FDT/ModuleList/Module[2]");
    EXPECT_EQ(1, Count(module.Get(), u"Module"));
    EXPECT_EQ(u"3", Text(Select(module.Get(), u"Module/@moduleId").Get()));

    ComPtr<IXMLDOMNodeList> list;
    ScopedBstr bad(u"FDT/[");
    EXPECT_TRUE(FAILED(doc->selectNodes(bad.Get(), list.GetAddressOf())));
    ScopedBstr number(u"count(FDT/*)");
    EXPECT_TRUE(FAILED(doc->selectNodes(number.Get(), list.GetAddressOf())));
}

TEST(MsxmlDom, SelectionPropertiesAreKept)
{
    auto doc = NewDocument();
    ScopedBstr name(u"SelectionNamespaces");
    ScopedVariant value(u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    EXPECT_EQ(S_OK, doc->setProperty(name.Get(), value.Get()));
    ScopedVariant read;
    EXPECT_EQ(S_OK, doc->getProperty(name.Get(), read.Receive()));
    EXPECT_EQ(std::u16string_view(u"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"), read.Get().bstrVal);
    ScopedBstr unknown(u"NoSuchProperty");
    EXPECT_EQ(E_INVALIDARG, doc->setProperty(unknown.Get(), value.Get()));
}

}  // namespace

namespace {

// A node of another document moves, as the DOM moves it: it joins the new tree with its
// subtree and namespaces and leaves its own document.
TEST(MsxmlDom, AppendAndInsertMoveANodeOfAnotherDocument)
{
    auto target = Load(u"<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:Value><fdt:Display string=\"1\"/>"
                       u"</fdt:Value></FDT>");
    auto source = Load(u"<fdt:Variant xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" dataType=\"int\">"
                       u"<fdt:NumberData number=\"7\"/></fdt:Variant>");
    ComPtr<IXMLDOMNode> value = Select(target.Get(), u"FDT/fdt:Value");
    ComPtr<IXMLDOMNode> variant = Select(source.Get(), u"fdt:Variant");
    ComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(S_OK, value->appendChild(variant.Get(), appended.GetAddressOf()));
    // The parent's binding of the prefix serves the moved element: it declares none of its own.
    EXPECT_EQ(u"<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:Value><fdt:Display string=\"1\"/>"
              u"<fdt:Variant dataType=\"int\"><fdt:NumberData number=\"7\"/></fdt:Variant></fdt:Value></FDT>",
              Xml(Select(target.Get(), u"FDT").Get()));
    EXPECT_EQ(u"7", Text(Select(appended.Get(), u"fdt:NumberData/@number").Get()));
    EXPECT_EQ(0, Count(source.Get(), u"*"));
    ComPtr<IXMLDOMDocument> owner;
    ASSERT_EQ(S_OK, appended->get_ownerDocument(owner.GetAddressOf()));
    ComPtr<IXMLDOMDocument> targetAsDocument;
    target->QueryInterface(IID_PPV_ARGS(targetAsDocument.GetAddressOf()));
    EXPECT_EQ(targetAsDocument.Get(), owner.Get());

    // insertBefore places it before the reference child; a fragment gives all its children.
    auto other = Load(u"<r><first/><second/></r>");
    ComPtr<IXMLDOMNode> display = Select(value.Get(), u"fdt:Display");
    ScopedVariant before;
    before.Set(static_cast<IUnknown*>(display.Get()));
    ASSERT_EQ(S_OK, value->insertBefore(Select(other.Get(), u"r/first").Get(), before.Get(), nullptr));
    EXPECT_EQ(Xml(Select(value.Get(), u"*").Get()), u"<first/>");
    EXPECT_EQ(u"<r><second/></r>", Xml(Select(other.Get(), u"r").Get()));
}

TEST(MsxmlDom, AMoveFromAnotherDocumentKeepsTheTreesRules)
{
    auto target = Load(u"<a><b/></a>");
    auto source = Load(u"<x><y/></x>");
    ComPtr<IXMLDOMNode> y = Select(source.Get(), u"x/y");
    // A second top-level element, an attribute, a whole document: refused, nothing moves.
    EXPECT_EQ(E_FAIL, target->appendChild(y.Get(), nullptr));
    ComPtr<IXMLDOMNode> attribute;
    auto withAttribute = Load(u"<z n=\"1\"/>");
    attribute = Select(withAttribute.Get(), u"z/@n");
    EXPECT_EQ(E_FAIL, Select(target.Get(), u"a").Get()->appendChild(attribute.Get(), nullptr));
    EXPECT_EQ(E_FAIL, Select(target.Get(), u"a").Get()->appendChild(source.Get(), nullptr));
    EXPECT_EQ(u"<x><y/></x>", Xml(Select(source.Get(), u"x").Get()));

    // A node of the other document's tree before its last load is refused.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ScopedBstr reload(u"<w/>");
    ASSERT_EQ(S_OK, source->loadXML(reload.Get(), &loaded));
    EXPECT_EQ(E_INVALIDARG, Select(target.Get(), u"a").Get()->appendChild(y.Get(), nullptr));
    EXPECT_EQ(u"<a><b/></a>", Xml(Select(target.Get(), u"a").Get()));
}

}  // namespace
