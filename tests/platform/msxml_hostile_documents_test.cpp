// Documents from outside: a document type declaration is refused wherever a document is
// loaded, so no entity can make a text grow beyond its document; and what the DOM writes
// loads again to the same tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml_test_documents.h"
#include "support/nested_entities.h"

namespace {

using msxml_test::ErrorOf;
using msxml_test::NewDocument;
using msxml_test::ParseErrorValues;
using msxml_test::Xml;
using k7140::test::NestedEntityDocument;

std::string Narrow(std::u16string_view text) { return WideToUtf8(text); }

// The refusal every load of a document type declaration ends in: nothing of the text is kept.
void ExpectRefusedAsDtd(IXMLDOMDocument2* doc, LONG line, const std::string& label)
{
    const ParseErrorValues error = ErrorOf(doc);
    EXPECT_EQ(XML_E_DTD_PROHIBITED, error.code) << label << " " << std::hex << error.code << " " << Narrow(error.reason);
    EXPECT_EQ(u"DTD is prohibited.\r\n", error.reason) << label;
    EXPECT_EQ(line, error.line) << label;
    EXPECT_GT(error.linepos, 0) << label;
    ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(S_FALSE, doc->get_documentElement(root.GetAddressOf())) << label;
    EXPECT_EQ(u"", Xml(doc)) << label;
}

struct DoctypeRow {
    const char* label;
    std::u16string text;
    LONG line;  // where the declaration stands
};

std::vector<DoctypeRow> DoctypeRows()
{
    return {
        {"nested entities in the root's text", NestedEntityDocument(u"a", 7, 10, u"<a>&e6;</a>"), 2},
        {"nested entities in an attribute", NestedEntityDocument(u"a", 7, 10, u"<a v=\"&e6;\"/>"), 2},
        {"nested entities, unused", NestedEntityDocument(u"a", 7, 10, u"<a/>"), 2},
        {"a declaration without entities", u"<!DOCTYPE a>\r\n<a/>", 1},
        {"an external subset", u"<!DOCTYPE a SYSTEM \"a.dtd\">\r\n<a/>", 1},
        {"element declarations only", u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a>x</a>", 1},
        {"after a comment and a processing instruction",
         u"<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<?pi x?>\r\n<!DOCTYPE a [<!ENTITY e \"x\">]>\r\n<a>&e;</a>", 4},
        {"an entity that is the element's only content", u"<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", 1},
    };
}

TEST(MsxmlHostileDocuments, LoadXmlRefusesEveryDocumentTypeDeclaration)
{
    ComPtr<IXMLDOMSchemaCollection> cache;
    ASSERT_EQ(S_OK, MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf())));
    for (const DoctypeRow& row : DoctypeRows()) {
        for (const bool validating : {false, true}) {
            ComPtr<IXMLDOMDocument2> doc = NewDocument();
            if (validating) {
                ScopedVariant schemas;
                schemas.Set(static_cast<IUnknown*>(cache.Get()));
                ASSERT_EQ(S_OK, doc->putref_schemas(schemas.Get()));
            }
            // A document that loaded before keeps nothing of its tree either.
            ScopedBstr earlier(u"<earlier/>");
            VARIANT_BOOL loaded = VARIANT_FALSE;
            ASSERT_EQ(S_OK, doc->loadXML(earlier.Get(), &loaded));
            ScopedBstr text(row.text);
            EXPECT_EQ(S_FALSE, doc->loadXML(text.Get(), &loaded)) << row.label;
            EXPECT_EQ(VARIANT_FALSE, loaded) << row.label;
            ExpectRefusedAsDtd(doc.Get(), row.line, std::string(row.label) + (validating ? " (validating)" : ""));
        }
    }
}

TEST(MsxmlHostileDocuments, LoadRefusesDocumentTypeDeclarationsInFilesOfAnyEncoding)
{
    const std::string path = ::testing::TempDir() + "k7140-doctype-" + std::to_string(::getpid()) + ".xml";
    const std::u16string text = NestedEntityDocument(u"a", 7, 10, u"<a>&e6;</a>");
    struct Encoding {
        const char* label;
        std::string bytes;
    };
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : text) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    std::string latin1 = Narrow(text);
    latin1.replace(latin1.find("1.0\"?>"), 6, "1.0\" encoding=\"ISO-8859-1\"?>");
    const Encoding encodings[] = {{"UTF-8", Narrow(text)}, {"UTF-16 with its mark", utf16}, {"declared Latin-1", latin1}};
    for (const Encoding& encoding : encodings) {
        std::ofstream(path, std::ios::binary) << encoding.bytes;
        ComPtr<IXMLDOMDocument2> doc = NewDocument();
        ScopedVariant source(Utf8ToWide(path));
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_EQ(S_FALSE, doc->load(source.Get(), &loaded)) << encoding.label;
        EXPECT_EQ(VARIANT_FALSE, loaded) << encoding.label;
        ExpectRefusedAsDtd(doc.Get(), 2, encoding.label);
    }
    std::remove(path.c_str());
}

TEST(MsxmlHostileDocuments, ASchemaFileWithADocumentTypeDeclarationIsNotAdded)
{
    const std::string path = ::testing::TempDir() + "k7140-doctype-schema-" + std::to_string(::getpid()) + ".xml";
    std::ofstream(path, std::ios::binary)
        << Narrow(NestedEntityDocument(u"Schema", 7, 10,
                                       u"<Schema name=\"&e6;\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                       u"<ElementType name=\"a\"/></Schema>"));
    ComPtr<IXMLDOMSchemaCollection> cache;
    ASSERT_EQ(S_OK, MsxmlCreateInstance(CLSID_XMLSchemaCache, IID_PPV_ARGS(cache.GetAddressOf())));
    ScopedBstr uri(u"x-schema:hostile.xml");
    ScopedVariant location(Utf8ToWide(path));
    EXPECT_TRUE(FAILED(cache->add(uri.Get(), location.Get())));
    std::remove(path.c_str());
}

// What a walk of the DOM sees of a tree: names, namespaces, attributes and texts.
void Describe(IXMLDOMNode* node, std::u16string* out)
{
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    ScopedBstr name, uri;
    node->get_nodeName(name.Receive());
    node->get_namespaceURI(uri.Receive());
    *out += u"(" + std::u16string(name.View()) + u" {" + std::u16string(uri.View()) + u"}";
    if (type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_COMMENT) {
        ScopedBstr text;
        node->get_text(text.Receive());
        *out += u" '" + std::u16string(text.View()) + u"'";
    }
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    if (node->get_attributes(attributes.GetAddressOf()) == S_OK && attributes) {
        LONG count = 0;
        attributes->get_length(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IXMLDOMNode> attribute;
            attributes->get_item(i, attribute.GetAddressOf());
            ScopedBstr attributeName, attributeUri, value;
            attribute->get_nodeName(attributeName.Receive());
            attribute->get_namespaceURI(attributeUri.Receive());
            attribute->get_text(value.Receive());
            *out += u" @" + std::u16string(attributeName.View()) + u"{" + std::u16string(attributeUri.View()) + u"}='" +
                    std::u16string(value.View()) + u"'";
        }
    }
    ComPtr<IXMLDOMNode> child;
    node->get_firstChild(child.GetAddressOf());
    while (child) {
        Describe(child.Get(), out);
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.GetAddressOf());
        child = std::move(next);
    }
    *out += u")";
}

std::u16string TreeOf(IXMLDOMNode* node)
{
    std::u16string out;
    Describe(node, &out);
    return out;
}

// Loads what node writes into a new document; that document's tree and text must be the node's.
void ExpectWrittenTextLoadsAgain(IXMLDOMNode* node, const std::string& label)
{
    const std::u16string written = Xml(node);
    ComPtr<IXMLDOMDocument2> again = NewDocument();
    ScopedBstr text(written);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(S_OK, again->loadXML(text.Get(), &loaded)) << label << ": " << Narrow(written) << " -> "
                                                       << Narrow(ErrorOf(again.Get()).reason);
    if (loaded != VARIANT_TRUE)
        return;
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, again->get_documentElement(root.GetAddressOf()));
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    ComPtr<IXMLDOMNode> original(node);
    if (type == NODE_DOCUMENT) {
        ComPtr<IXMLDOMElement> originalRoot;
        ComPtr<IXMLDOMDocument> asDocument;
        ASSERT_EQ(S_OK, node->QueryInterface(IID_PPV_ARGS(asDocument.GetAddressOf())));
        ASSERT_EQ(S_OK, asDocument->get_documentElement(originalRoot.GetAddressOf()));
        original = originalRoot;
    }
    EXPECT_EQ(Narrow(TreeOf(original.Get())), Narrow(TreeOf(root.Get()))) << label;
    EXPECT_EQ(Narrow(written), Narrow(type == NODE_DOCUMENT ? Xml(again.Get()) : Xml(root.Get()))) << label;
}

TEST(MsxmlHostileDocuments, LoadedDocumentsAreWrittenSoThatTheyLoadAgain)
{
    struct Row {
        const char* label;
        std::u16string_view text;
    };
    const Row rows[] = {
        {"default namespace with markup", u"<a xmlns=\"a&lt;b\"/>"},
        {"prefixed namespace with both quotes and an ampersand",
         u"<p:a xmlns:p=\"x&amp;y&quot;z'&gt;\" p:v=\"1\"><p:b/></p:a>"},
        {"namespace with blanks as references", u"<a xmlns:p=\"u&#9;v&#10;w&#13;\"><p:b/></a>"},
        {"attribute with every markup character", u"<a t=\"&quot;'&lt;&amp;&gt;]]&gt;\" u='\"'/>"},
        {"attribute with tab, line feed and carriage return", u"<a t=\"&#9;x&#10;y&#13;z\"/>"},
        {"text with markup and the end of a section", u"<a>x ]]&gt; y &lt;&amp; &quot;'</a>"},
        {"text with a carriage return", u"<a>x&#13;&#10;y&#13;</a>"},
        {"section holding its own end", u"<a><![CDATA[x ]]]]><![CDATA[> <&> y]]></a>"},
        {"non-Latin names and texts", u"<имя атрибут=\"значение €\">日本語 テキスト 𝄞</имя>"},
        {"default and prefixed namespaces mixed",
         u"<a xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:b p:c=\"1\" c=\"2\"><d xmlns=\"\"><e/></d><f/></p:b></a>"},
        {"the same prefix bound twice", u"<p:a xmlns:p=\"urn:1\"><p:b xmlns:p=\"urn:2&amp;\"><p:c/></p:b></p:a>"},
        {"blanks beside text and elements", u"<a><a>A\r\n  <b> </b >\r\n \r\n</a>A\r\n  <b> </b >\r\n \r\n</a>"},
        {"blanks kept by xml:space", u"<a xml:space=\"preserve\"> <b> </b> <c xml:space=\"default\"> </c></a>"},
        {"declaration, comment and instruction",
         u"<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<?pi data?>\r\n<a><!-- in --><?pj x?></a>"},
    };
    for (const Row& row : rows) {
        ComPtr<IXMLDOMDocument2> doc = NewDocument();
        ScopedBstr text(row.text);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_EQ(S_OK, doc->loadXML(text.Get(), &loaded)) << row.label << ": " << Narrow(ErrorOf(doc.Get()).reason);
        ExpectWrittenTextLoadsAgain(doc.Get(), row.label);
        // An inner element stands on its own too.
        ComPtr<IXMLDOMElement> root;
        doc->get_documentElement(root.GetAddressOf());
        ComPtr<IXMLDOMNode> inner;
        root->get_firstChild(inner.GetAddressOf());
        DOMNodeType type = NODE_INVALID;
        if (inner && SUCCEEDED(inner->get_nodeType(&type)) && type == NODE_ELEMENT)
            ExpectWrittenTextLoadsAgain(inner.Get(), std::string(row.label) + ", inner element");
    }
}

TEST(MsxmlHostileDocuments, WhiteSpaceAloneIsNoPartOfTheTreeUnlessPreserved)
{
    struct Row {
        std::u16string_view text;
        LONG textNodes;          // without preserveWhiteSpace
        LONG preservedTextNodes;  // with it
    };
    const Row rows[] = {
        {u"<a> </a>", 0, 1},
        {u"<a>\r\n  <b> </b>\r\n</a>", 0, 3},
        {u"<a>x <b/> </a>", 1, 2},
        {u"<a><![CDATA[ ]]></a>", 1, 1},
        {u"<a xml:space=\"preserve\"> <b> </b><c xml:space=\"default\"> </c></a>", 2, 3},
    };
    for (const Row& row : rows) {
        for (const bool preserve : {false, true}) {
            ComPtr<IXMLDOMDocument2> doc = NewDocument();
            doc->put_preserveWhiteSpace(preserve ? VARIANT_TRUE : VARIANT_FALSE);
            VARIANT_BOOL loaded = VARIANT_FALSE;
            ASSERT_EQ(S_OK, doc->loadXML(ScopedBstr(row.text).Get(), &loaded));
            ComPtr<IXMLDOMNodeList> texts;
            ASSERT_EQ(S_OK, doc->selectNodes(ScopedBstr(u"//text()").Get(), texts.GetAddressOf()));
            LONG count = -1;
            texts->get_length(&count);
            EXPECT_EQ(preserve ? row.preservedTextNodes : row.textNodes, count) << Narrow(row.text) << " " << preserve;
        }
    }
}

TEST(MsxmlHostileDocuments, BuiltDocumentsAreWrittenSoThatTheyLoadAgain)
{
    const std::u16string tricky = u"\"'<&>]]> \t\r\n €日本";
    for (const char16_t* namespaceUri : {u"", u"urn:plain", u"a<b&c\"d'e>f"}) {
        for (const char16_t* name : {u"a", u"p:a"}) {
            if (*namespaceUri == u'\0' && name[1] == u':')
                continue;  // a prefix needs a namespace to load again
            const std::string label = Narrow(name) + " in {" + Narrow(namespaceUri) + "}";
            ComPtr<IXMLDOMDocument2> doc = NewDocument();
            ScopedVariant elementType(static_cast<LONG>(NODE_ELEMENT));
            ScopedBstr qname(name), uri(namespaceUri);
            ComPtr<IXMLDOMNode> root;
            ASSERT_EQ(S_OK, doc->createNode(elementType.Get(), qname.Get(), uri.Get(), root.GetAddressOf())) << label;
            ComPtr<IXMLDOMNode> appended;
            ASSERT_EQ(S_OK, doc->appendChild(root.Get(), appended.ReleaseAndGetAddressOf()));

            ComPtr<IXMLDOMElement> element;
            ASSERT_EQ(S_OK, root.As(&element));
            ScopedBstr attributeName(u"v");
            ScopedVariant value(tricky);
            ASSERT_EQ(S_OK, element->setAttribute(attributeName.Get(), value.Get()));

            ScopedBstr childName(u"q:c"), childUri(u"urn:q&\"");
            ComPtr<IXMLDOMNode> child;
            ASSERT_EQ(S_OK, doc->createNode(elementType.Get(), childName.Get(), childUri.Get(), child.GetAddressOf()));
            ASSERT_EQ(S_OK, root->appendChild(child.Get(), appended.ReleaseAndGetAddressOf()));
            ScopedBstr data(tricky);
            ComPtr<IXMLDOMNode> textNode;
            ASSERT_EQ(S_OK, doc->createTextNode(data.Get(), textNode.GetAddressOf()));
            ASSERT_EQ(S_OK, child->appendChild(textNode.Get(), appended.ReleaseAndGetAddressOf()));

            // Names that could not be written so that they load again are refused.
            for (const char16_t* badName : {u"a b", u"1a", u"a:b:c", u"a<", u":a"}) {
                ScopedBstr bad(badName);
                EXPECT_EQ(E_FAIL, element->setAttribute(bad.Get(), value.Get())) << Narrow(badName);
            }

            ExpectWrittenTextLoadsAgain(doc.Get(), label);
            ExpectWrittenTextLoadsAgain(child.Get(), label + ", inner element");
        }
    }
}

}  // namespace
