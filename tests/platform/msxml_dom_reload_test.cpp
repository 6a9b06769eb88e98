// What the DOM writes loads again, to the same values, names and namespaces: characters XML
// cannot hold are refused where they are set, names follow the reserved prefixes and
// namespace declarations of Namespaces in XML, and an element keeps its namespace wherever
// it is moved.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/utf_text.h"
#include "platform/msxml_test_documents.h"

namespace {

using msxml_test::CreateNode;
using msxml_test::DocumentElement;
using msxml_test::LoadDocument;
using msxml_test::NamespaceUri;
using msxml_test::NewDocument;
using msxml_test::NodeName;
using msxml_test::Xml;

constexpr std::u16string_view kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

std::string Narrow(std::u16string_view text) { return WideToUtf8(text); }

// The text as a readable label: characters below U+0020 and above U+007E as \uXXXX.
std::string Label(std::u16string_view text)
{
    std::string label;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            label += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            label += hex;
        }
    }
    return label;
}

ComPtr<IXMLDOMNode> Select(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNode> found;
    const ScopedBstr q(query);
    node->selectSingleNode(q.Get(), found.GetAddressOf());
    return found;
}

std::u16string Text(IXMLDOMNode* node)
{
    ScopedBstr text;
    EXPECT_EQ(S_OK, node->get_text(text.Receive()));
    return std::u16string(text.View());
}

// The characters XML 1.0 cannot hold, each in the middle of a text.
std::vector<std::u16string> UnholdableTexts()
{
    std::vector<std::u16string> texts;
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            texts.push_back(std::u16string(u"a") + c + u"b");
    for (std::u16string text : {u"a\uFFFEb", u"a\uFFFFb"})
        texts.push_back(text);
    texts.push_back(std::u16string(u"a") + static_cast<char16_t>(0xD800) + u"b");  // a lone high surrogate
    texts.push_back(std::u16string(u"a") + static_cast<char16_t>(0xDC00));         // a lone low one at the end
    return texts;
}

// Every way a text enters a document: refused where it is set with E_INVALIDARG, and the
// document is as before.
TEST(MsxmlDomReload, ACharacterXmlCannotHoldIsRefusedWhereItIsSet)
{
    for (const std::u16string& bad : UnholdableTexts()) {
        const std::string label = Label(bad);
        auto doc = LoadDocument(u"<r v=\"old\">old<e/></r>");
        ComPtr<IXMLDOMElement> root = DocumentElement(doc.Get());
        ComPtr<IXMLDOMNode> attribute = Select(doc.Get(), u"r/@v");
        ComPtr<IXMLDOMNode> text = Select(doc.Get(), u"r/text()");
        ASSERT_TRUE(attribute && text) << label;
        const std::u16string before = Xml(doc.Get());
        const ScopedBstr value(bad);
        const ScopedVariant variant(bad);

        EXPECT_EQ(E_INVALIDARG, root->setAttribute(ScopedBstr(u"v").Get(), variant.Get())) << label;
        EXPECT_EQ(E_INVALIDARG, root->setAttribute(ScopedBstr(u"w").Get(), variant.Get())) << label;
        EXPECT_EQ(E_INVALIDARG, attribute->put_nodeValue(variant.Get())) << label;
        EXPECT_EQ(E_INVALIDARG, attribute->put_text(value.Get())) << label;
        EXPECT_EQ(E_INVALIDARG, text->put_nodeValue(variant.Get())) << label;
        EXPECT_EQ(E_INVALIDARG, text->put_text(value.Get())) << label;
        EXPECT_EQ(E_INVALIDARG, root->put_text(value.Get())) << label;
        ComPtr<IXMLDOMNode> made;
        EXPECT_EQ(E_INVALIDARG, doc->createTextNode(value.Get(), made.GetAddressOf())) << label;
        EXPECT_FALSE(made) << label;
        EXPECT_EQ(before, Xml(doc.Get())) << label;

        // A name or namespace name holding it is no name the DOM creates.
        HRESULT hr = S_OK;
        EXPECT_FALSE(CreateNode(doc.Get(), NODE_ELEMENT, bad, u"", &hr)) << label;
        EXPECT_TRUE(FAILED(hr)) << label;
        EXPECT_FALSE(CreateNode(doc.Get(), NODE_ELEMENT, u"p:e", std::u16string(u"urn:") + bad, &hr)) << label;
        EXPECT_TRUE(FAILED(hr)) << label;
        ComPtr<IXMLDOMElement> element;
        EXPECT_TRUE(FAILED(doc->createElement(ScopedBstr(bad).Get(), element.GetAddressOf()))) << label;
        ComPtr<IXMLDOMAttribute> named;
        EXPECT_TRUE(FAILED(doc->createAttribute(ScopedBstr(bad).Get(), named.GetAddressOf()))) << label;
        EXPECT_TRUE(FAILED(root->setAttribute(ScopedBstr(bad).Get(), ScopedVariant(u"x").Get()))) << label;
        EXPECT_EQ(before, Xml(doc.Get())) << label;
    }
}

// The characters next to them are held: the written text loads again to the same value.
TEST(MsxmlDomReload, EveryCharacterXmlHoldsLoadsAgainToTheSameValue)
{
    std::u16string held = u"\t\n\r \u007F\u0080\uD7FF\uE000\uFFFD<&>\"'";
    held += u"\U00010000\U0010FFFF]]>";
    // Long enough that the writer hands its text out in pieces, some ending inside a character.
    for (int i = 0; i < 3000; ++i)
        held += u"\u20AC\U0001F600x";
    auto doc = LoadDocument(u"<r/>");
    ComPtr<IXMLDOMElement> root = DocumentElement(doc.Get());
    ASSERT_EQ(S_OK, root->setAttribute(ScopedBstr(u"v").Get(), ScopedVariant(held).Get()));
    ComPtr<IXMLDOMNode> text;
    ASSERT_EQ(S_OK, doc->createTextNode(ScopedBstr(held).Get(), text.GetAddressOf()));
    ASSERT_EQ(S_OK, root->appendChild(text.Get(), nullptr));
    HRESULT hr = E_FAIL;
    auto again = LoadDocument(Xml(doc.Get()), &hr);
    ASSERT_EQ(S_OK, hr) << Narrow(Xml(doc.Get()));
    ASSERT_EQ(S_OK, again->put_preserveWhiteSpace(VARIANT_TRUE));
    ComPtr<IXMLDOMNode> value = Select(again.Get(), u"r/@v");
    ASSERT_TRUE(value);
    // An attribute's white space is written as character references, so it comes back.
    EXPECT_EQ(held, Text(value.Get()));
    ComPtr<IXMLDOMNode> content = Select(again.Get(), u"r/text()");
    ASSERT_TRUE(content);
    ScopedVariant read;
    ASSERT_EQ(S_OK, content->get_nodeValue(read.Receive()));
    EXPECT_EQ(held, std::u16string_view(read.Get().bstrVal, SysStringLen(read.Get().bstrVal)));
}

// The writer's text is decoded into the BSTR as it comes, piece by piece; a piece may end
// inside a character, which the next one finishes.
TEST(MsxmlDomReload, TheWrittenTextIsDecodedWhereverItsPiecesEnd)
{
    const std::u16string text = u"a\u00E9\u20AC\U0001F600z\u00FF";
    const std::string utf8 = WideToUtf8(text);
    for (std::size_t split = 0; split <= utf8.size(); ++split) {
        msxml::BstrBuilder builder(split % 3);
        ASSERT_TRUE(builder.Append(std::string_view(utf8).substr(0, split)));
        ASSERT_TRUE(builder.Append(std::string_view(utf8).substr(split)));
        ScopedBstr decoded;
        decoded.Reset(builder.Release());
        EXPECT_EQ(text, decoded.View()) << split;
    }
    msxml::BstrBuilder bytes;
    for (char c : utf8)
        ASSERT_TRUE(bytes.Append(std::string_view(&c, 1)));
    ScopedBstr decoded;
    decoded.Reset(bytes.Release());
    EXPECT_EQ(text, decoded.View());
}

struct NameRow {
    DOMNodeType type;
    std::u16string_view name;
    std::u16string_view uri;
    bool created;
};

// Names and namespaces as Namespaces in XML reserves them: xml: is the XML namespace and
// only it, which no other prefix takes; xmlns and its namespace name no element, and no
// attribute but a namespace declaration. What is created reloads in the namespace it reports.
TEST(MsxmlDomReload, ReservedPrefixesAndNamespacesNameOnlyWhatTheyReserve)
{
    const NameRow rows[] = {
        {NODE_ELEMENT, u"xml:a", kXmlNamespace, true},
        {NODE_ELEMENT, u"xml:a", u"urn:x", false},
        {NODE_ELEMENT, u"p:a", kXmlNamespace, false},
        {NODE_ELEMENT, u"a", kXmlNamespace, false},
        {NODE_ELEMENT, u"xmlns:a", u"urn:x", false},
        {NODE_ELEMENT, u"xmlns:a", kXmlnsNamespace, false},
        {NODE_ELEMENT, u"xmlns:a", u"", false},
        {NODE_ELEMENT, u"a", kXmlnsNamespace, false},
        {NODE_ELEMENT, u"p:a", kXmlnsNamespace, false},
        {NODE_ATTRIBUTE, u"xml:lang", kXmlNamespace, true},
        {NODE_ATTRIBUTE, u"xml:lang", u"urn:x", false},
        {NODE_ATTRIBUTE, u"p:lang", kXmlNamespace, false},
        {NODE_ATTRIBUTE, u"lang", kXmlNamespace, false},
        {NODE_ATTRIBUTE, u"xmlns:a", u"urn:x", false},
        {NODE_ATTRIBUTE, u"xmlns", u"urn:x", false},
        {NODE_ATTRIBUTE, u"p:a", kXmlnsNamespace, false},
        {NODE_ATTRIBUTE, u"a", kXmlnsNamespace, false},
        {NODE_ATTRIBUTE, u"p:a", u"urn:p", true},
        {NODE_ATTRIBUTE, u"a", u"urn:p", false},  // an attribute has no default namespace
    };
    for (const NameRow& row : rows) {
        const std::string label = Narrow(row.name) + " in '" + Narrow(row.uri) + "'";
        auto doc = LoadDocument(u"<r xmlns=\"urn:d\"><e/></r>");
        const std::u16string before = Xml(doc.Get());
        HRESULT hr = E_FAIL;
        ComPtr<IXMLDOMNode> node = CreateNode(doc.Get(), row.type, row.name, row.uri, &hr);
        if (!row.created) {
            EXPECT_EQ(E_FAIL, hr) << label;
            EXPECT_FALSE(node) << label;
            continue;
        }
        ASSERT_EQ(S_OK, hr) << label;
        ASSERT_TRUE(node) << label;
        EXPECT_EQ(row.name, NodeName(node.Get())) << label;
        EXPECT_EQ(row.uri, NamespaceUri(node.Get())) << label;
        ComPtr<IXMLDOMNode> e = Select(doc.Get(), u"r/e");
        if (row.type == NODE_ELEMENT) {
            ASSERT_EQ(S_OK, e->appendChild(node.Get(), nullptr)) << label;
        } else {
            ComPtr<IXMLDOMNamedNodeMap> attributes;
            ASSERT_EQ(S_OK, e->get_attributes(attributes.GetAddressOf()));
            ASSERT_EQ(S_OK, attributes->setNamedItem(node.Get(), nullptr)) << label;
        }
        EXPECT_EQ(row.uri, NamespaceUri(node.Get())) << label;
        const std::u16string written = Xml(doc.Get());
        auto again = LoadDocument(written, &hr);
        ASSERT_EQ(S_OK, hr) << label << ": " << Narrow(written);
        ComPtr<IXMLDOMNode> reloaded =
            Select(again.Get(), row.type == NODE_ELEMENT ? u"r/e/*" : std::u16string(u"r/e/@") + std::u16string(row.name));
        ASSERT_TRUE(reloaded) << label << ": " << Narrow(written);
        EXPECT_EQ(row.name, NodeName(reloaded.Get())) << label;
        EXPECT_EQ(row.uri, NamespaceUri(reloaded.Get())) << label << ": " << Narrow(written);
    }
}

// A processing instruction's target is a name: one that is none is refused, as its text
// would not load.
TEST(MsxmlDomReload, AProcessingInstructionTakesOnlyANameAsItsTarget)
{
    struct TargetRow {
        std::u16string_view target;
        bool created;
    };
    const TargetRow rows[] = {
        {u"pi", true}, {u"p-i.2", true}, {u"\u00E9t\u00E9", true}, {u"", false}, {u"2pi", false}, {u"p i", false}, {u"-pi", false},
        // xml in any other case is reserved; names that only begin with it are not.
        {u"XML", false}, {u"Xml", false}, {u"xmL", false}, {u"xml-stylesheet", true}, {u"xmlpi", true},
    };
    for (const TargetRow& row : rows) {
        const std::string label = "'" + Narrow(row.target) + "'";
        auto doc = LoadDocument(u"<r/>");
        HRESULT hr = S_OK;
        ComPtr<IXMLDOMNode> pi = CreateNode(doc.Get(), NODE_PROCESSING_INSTRUCTION, row.target, u"", &hr);
        if (!row.created) {
            EXPECT_EQ(E_FAIL, hr) << label;
            EXPECT_FALSE(pi) << label;
            continue;
        }
        ASSERT_EQ(S_OK, hr) << label;
        ASSERT_EQ(S_OK, doc->appendChild(pi.Get(), nullptr)) << label;
        const std::u16string written = Xml(doc.Get());
        auto again = LoadDocument(written, &hr);
        ASSERT_EQ(S_OK, hr) << label << ": " << Narrow(written);
        ComPtr<IXMLDOMNode> last;
        ASSERT_EQ(S_OK, again->get_lastChild(last.GetAddressOf())) << label;
        EXPECT_EQ(row.target, NodeName(last.Get())) << label;
    }
}

// A comment and a processing instruction are written between fixed delimiters: a text that
// would end one early ("?>" in an instruction's data; "--" in a comment, or a "-" at its end)
// is refused by put_text and put_nodeValue alike, inside the root and at the top, and the node
// keeps its text. What is taken, and what is kept, loads again as it is.
TEST(MsxmlDomReload, ACommentOrInstructionTextThatWouldEndItEarlyIsRefused)
{
    struct TextRow {
        DOMNodeType type;
        std::u16string_view text;
        bool taken;
    };
    const TextRow rows[] = {
        {NODE_PROCESSING_INSTRUCTION, u"a?>b", false}, {NODE_PROCESSING_INSTRUCTION, u"?>", false},
        {NODE_PROCESSING_INSTRUCTION, u"a?>", false},  {NODE_PROCESSING_INSTRUCTION, u"a?b>c?", true},
        {NODE_COMMENT, u"a-", false},                  {NODE_COMMENT, u"-", false},
        {NODE_COMMENT, u"a--b", false},                {NODE_COMMENT, u"--", false},
        {NODE_COMMENT, u"-a-b", true},
    };
    for (const TextRow& row : rows) {
        for (const bool asNodeValue : {false, true}) {
            for (const bool atTheTop : {false, true}) {
                const std::string label = std::string(row.type == NODE_COMMENT ? "comment '" : "instruction '") +
                                          Narrow(row.text) + (asNodeValue ? "' by put_nodeValue" : "' by put_text") +
                                          (atTheTop ? " at the top" : " inside the root");
                auto doc = LoadDocument(u"<r/>");
                ComPtr<IXMLDOMNode> node = CreateNode(doc.Get(), row.type, u"t", u"");
                ASSERT_TRUE(node) << label;
                ASSERT_EQ(S_OK, node->put_text(ScopedBstr(u"old").Get())) << label;
                ComPtr<IXMLDOMNode> parent = atTheTop ? ComPtr<IXMLDOMNode>(doc.Get()) : Select(doc.Get(), u"r");
                ASSERT_EQ(S_OK, parent->appendChild(node.Get(), nullptr)) << label;

                const HRESULT hr = asNodeValue ? node->put_nodeValue(ScopedVariant(row.text).Get())
                                               : node->put_text(ScopedBstr(row.text).Get());
                EXPECT_EQ(row.taken ? S_OK : E_INVALIDARG, hr) << label;
                const std::u16string expected(row.taken ? row.text : u"old");
                EXPECT_EQ(expected, Text(node.Get())) << label;

                const std::u16string written = Xml(doc.Get());
                HRESULT loaded = E_FAIL;
                auto again = LoadDocument(written, &loaded);
                ASSERT_EQ(S_OK, loaded) << label << ": " << Narrow(written);
                ComPtr<IXMLDOMNode> back;
                if (atTheTop)
                    again->get_lastChild(back.GetAddressOf());
                else
                    DocumentElement(again.Get())->get_firstChild(back.GetAddressOf());
                ASSERT_TRUE(back) << label;
                EXPECT_EQ(expected, Text(back.Get())) << label << ": " << Narrow(written);
            }
        }
    }
}

// Where the XML declaration may go, as the processing instruction with the target xml.
enum class DeclarationPlace {
    kFirst,                     // before the document's first child
    kFirstThroughAFragment,     // the same, alone in a fragment
    kFirstFromAnotherDocument,  // the same, created by another document
    kAfterACommentInAFragment,  // second in a fragment placed first
    kInsideTheRoot,
    kAfterTheRoot,
    kSecondOne,                 // first, where another one stands first already
    kANodeBeforeIt,             // a comment placed before the one that stands first
};

// Places a declaration with `data` into doc as `place` says: the answer of the placing that
// decides, after the steps before it were taken.
HRESULT PlaceDeclaration(IXMLDOMDocument2* doc, std::u16string_view data, DeclarationPlace place)
{
    const auto declaration = [&](IXMLDOMDocument2* creator) {
        ComPtr<IXMLDOMNode> made = CreateNode(creator, NODE_PROCESSING_INSTRUCTION, u"xml", u"");
        EXPECT_TRUE(made);
        made->put_text(ScopedBstr(data).Get());  // refused data leaves it empty
        return made;
    };
    const auto beforeFirst = [&](IXMLDOMNode* node) {
        ComPtr<IXMLDOMNode> first;
        doc->get_firstChild(first.GetAddressOf());
        ScopedVariant reference;
        reference.Set(static_cast<IUnknown*>(first.Get()));
        return doc->insertBefore(node, reference.Get(), nullptr);
    };
    const auto inFragment = [&](std::initializer_list<IXMLDOMNode*> parts) {
        ComPtr<IXMLDOMNode> fragment = CreateNode(doc, NODE_DOCUMENT_FRAGMENT, u"", u"");
        for (IXMLDOMNode* part : parts)
            EXPECT_EQ(S_OK, fragment->appendChild(part, nullptr));
        return fragment;
    };
    ComPtr<IXMLDOMNode> comment = CreateNode(doc, NODE_COMMENT, u"", u"");
    switch (place) {
    case DeclarationPlace::kFirst: return beforeFirst(declaration(doc).Get());
    case DeclarationPlace::kFirstThroughAFragment: return beforeFirst(inFragment({declaration(doc).Get()}).Get());
    case DeclarationPlace::kFirstFromAnotherDocument: return beforeFirst(declaration(NewDocument().Get()).Get());
    case DeclarationPlace::kAfterACommentInAFragment:
        return beforeFirst(inFragment({comment.Get(), declaration(doc).Get()}).Get());
    case DeclarationPlace::kInsideTheRoot: return Select(doc, u"r")->appendChild(declaration(doc).Get(), nullptr);
    case DeclarationPlace::kAfterTheRoot: return doc->appendChild(declaration(doc).Get(), nullptr);
    case DeclarationPlace::kSecondOne:
        EXPECT_EQ(S_OK, beforeFirst(declaration(doc).Get()));
        return beforeFirst(declaration(doc).Get());
    case DeclarationPlace::kANodeBeforeIt:
        EXPECT_EQ(S_OK, beforeFirst(declaration(doc).Get()));
        return beforeFirst(comment.Get());
    }
    return E_UNEXPECTED;
}

// The processing instruction with the target xml is the XML declaration. The DOM takes it only
// with data that makes a declaration (version 1.0, then optionally an encoding and standalone)
// and only as the first child of a document that has none yet, a loaded one included; every
// other data or place is refused, and the document's text loads as it did.
TEST(MsxmlDomReload, TheXmlDeclarationStandsOnlyFirstInADocumentWithoutOne)
{
    constexpr std::u16string_view kVersion = u"version=\"1.0\"";
    struct Row {
        const char* label;
        std::u16string_view document;
        std::u16string_view data;
        bool dataTaken;
        DeclarationPlace place;
        bool placed;
    };
    const Row rows[] = {
        {"version 1.0 first", u"<r/>", kVersion, true, DeclarationPlace::kFirst, true},
        {"with encoding and standalone", u"<r/>", u"version='1.0' encoding=\"UTF-8\" standalone='no'", true,
         DeclarationPlace::kFirst, true},
        {"first through a fragment", u"<r/>", kVersion, true, DeclarationPlace::kFirstThroughAFragment, true},
        {"first from another document", u"<r/>", kVersion, true, DeclarationPlace::kFirstFromAnotherDocument, true},
        {"data v", u"<r/>", u"v", false, DeclarationPlace::kFirst, false},
        {"version 1.1", u"<r/>", u"version=\"1.1\"", false, DeclarationPlace::kFirst, false},
        {"standalone before the version", u"<r/>", u"standalone='yes' version='1.0'", false, DeclarationPlace::kFirst,
         false},
        {"a loaded document with one", u"<?xml version=\"1.0\"?><r/>", kVersion, true, DeclarationPlace::kFirst, false},
        {"inside the root", u"<r/>", kVersion, true, DeclarationPlace::kInsideTheRoot, false},
        {"after the root", u"<r/>", kVersion, true, DeclarationPlace::kAfterTheRoot, false},
        {"after a comment in a fragment", u"<r/>", kVersion, true, DeclarationPlace::kAfterACommentInAFragment, false},
        {"a second one", u"<r/>", kVersion, true, DeclarationPlace::kSecondOne, false},
        {"a node before it", u"<r/>", kVersion, true, DeclarationPlace::kANodeBeforeIt, false},
    };
    for (const Row& row : rows) {
        auto doc = LoadDocument(row.document);
        ComPtr<IXMLDOMNode> probe = CreateNode(doc.Get(), NODE_PROCESSING_INSTRUCTION, u"xml", u"");
        ASSERT_TRUE(probe) << row.label;
        EXPECT_EQ(row.dataTaken ? S_OK : E_INVALIDARG, probe->put_text(ScopedBstr(row.data).Get())) << row.label;
        EXPECT_EQ(row.dataTaken ? S_OK : E_INVALIDARG, probe->put_nodeValue(ScopedVariant(row.data).Get())) << row.label;
        EXPECT_EQ(row.dataTaken ? std::u16string(row.data) : u"", Text(probe.Get())) << row.label;

        const std::u16string before = Xml(doc.Get());
        const HRESULT hr = PlaceDeclaration(doc.Get(), row.data, row.place);
        EXPECT_EQ(row.placed ? S_OK : E_FAIL, hr) << row.label;
        // Refused, the document is as it was, or as the steps before the refused one left it.
        const bool oneStands = row.placed || row.place == DeclarationPlace::kSecondOne ||
                               row.place == DeclarationPlace::kANodeBeforeIt;
        const std::u16string written = Xml(doc.Get());
        EXPECT_EQ(oneStands ? u"<?xml " + std::u16string(row.data) + u"?>\r\n" + before : before, written) << row.label;
        HRESULT loaded = E_FAIL;
        LoadDocument(written, &loaded);
        EXPECT_EQ(S_OK, loaded) << row.label << ": " << Narrow(written);
    }
}

// The declaration of a text that loaded goes with its tree: after a load that fails, or one
// of a text without a declaration, the empty or new document writes none.
TEST(MsxmlDomReload, TheLoadedDeclarationGoesWithItsTree)
{
    const struct {
        const char* label;
        std::u16string_view next;
        std::u16string_view written;
    } rows[] = {
        {"a text that does not load", u"<r", u""},
        {"a text without a declaration", u"<s/>", u"<s/>\r\n"},
        {"a text with one", u"<?xml version=\"1.0\"?><s/>", u"<?xml version=\"1.0\"?>\r\n<s/>\r\n"},
    };
    for (const auto& row : rows) {
        auto doc = LoadDocument(u"<?xml version=\"1.0\"?><r/>");
        ASSERT_EQ(u"<?xml version=\"1.0\"?>\r\n<r/>\r\n", Xml(doc.Get())) << row.label;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        doc->loadXML(ScopedBstr(row.next).Get(), &loaded);
        EXPECT_EQ(row.written, Xml(doc.Get())) << row.label;
    }
}

struct DeclarationRow {
    std::u16string_view element;  // created in urn:p for a prefix, urn:d for none; "e" in none
    std::u16string_view name;
    std::u16string_view value;
    bool taken;
};

// An xmlns or xmlns:p attribute declares a namespace: one that contradicts the element's
// own namespace is refused and changes nothing; one that agrees is written once; either way
// the text loads again with the element in its namespace.
TEST(MsxmlDomReload, ANamespaceDeclarationThatContradictsTheElementIsRefused)
{
    const DeclarationRow rows[] = {
        {u"p:e", u"xmlns:p", u"urn:other", false},
        {u"p:e", u"xmlns:p", u"urn:p", true},
        {u"p:e", u"xmlns:q", u"urn:q", true},
        {u"p:e", u"xmlns", u"urn:d", true},
        {u"p:e", u"xmlns:q", u"", false},  // a prefix is never undeclared
        {u"p:e", u"xmlns:xml", kXmlNamespace, true},
        {u"p:e", u"xmlns:xml", u"urn:x", false},
        {u"p:e", u"xmlns:xmlns", kXmlnsNamespace, false},
        {u"p:e", u"xmlns:q", kXmlNamespace, false},
        {u"p:e", u"xmlns:q", kXmlnsNamespace, false},
        {u"d", u"xmlns", u"urn:other", false},
        {u"d", u"xmlns", u"urn:d", true},
        {u"d", u"xmlns", u"", false},
        {u"e", u"xmlns", u"urn:d", false},
        {u"e", u"xmlns", u"", true},
    };
    for (const DeclarationRow& row : rows) {
        const std::string label = Narrow(row.element) + " " + Narrow(row.name) + "='" + Narrow(row.value) + "'";
        auto doc = LoadDocument(u"<r/>");
        ComPtr<IXMLDOMElement> root = DocumentElement(doc.Get());
        const std::u16string uri = row.element == u"p:e" ? u"urn:p" : row.element == u"d" ? u"urn:d" : u"";
        ComPtr<IXMLDOMNode> node = CreateNode(doc.Get(), NODE_ELEMENT, row.element, uri);
        ASSERT_TRUE(node) << label;
        ComPtr<IXMLDOMElement> element;
        ASSERT_EQ(S_OK, node->QueryInterface(IID_PPV_ARGS(element.GetAddressOf())));
        ASSERT_EQ(S_OK, element->appendChild(CreateNode(doc.Get(), NODE_ELEMENT, u"p:c", u"urn:p").Get(), nullptr));
        ASSERT_EQ(S_OK, root->appendChild(node.Get(), nullptr));
        const std::u16string before = Xml(doc.Get());
        const HRESULT hr = element->setAttribute(ScopedBstr(row.name).Get(), ScopedVariant(row.value).Get());
        if (!row.taken) {
            EXPECT_EQ(E_FAIL, hr) << label;
            EXPECT_EQ(before, Xml(doc.Get())) << label;
            continue;
        }
        EXPECT_EQ(S_OK, hr) << label;
        const std::u16string written = Xml(doc.Get());
        HRESULT loaded = E_FAIL;
        auto again = LoadDocument(written, &loaded);
        ASSERT_EQ(S_OK, loaded) << label << ": " << Narrow(written);
        ComPtr<IXMLDOMNode> reloaded = Select(again.Get(), u"r/*");
        ASSERT_TRUE(reloaded) << label;
        EXPECT_EQ(row.element, NodeName(reloaded.Get())) << label;
        EXPECT_EQ(uri, NamespaceUri(reloaded.Get())) << label << ": " << Narrow(written);
        ComPtr<IXMLDOMNode> child = Select(reloaded.Get(), u"p:c");
        ASSERT_TRUE(child) << label;
        EXPECT_EQ(u"urn:p", NamespaceUri(child.Get())) << label << ": " << Narrow(written);
    }
}

// An attribute set in a namespace replaces the element's attribute that loads in that
// namespace with its local name (one set before, a copy, a prefixed name set without a
// namespace), so that its prefix, renamed where its own means another namespace there, is
// never written twice and no namespace holds the name twice.
TEST(MsxmlDomReload, ASetAttributeInANamespaceIsNeverWrittenTwice)
{
    struct Row {
        const char* label;
        std::u16string_view document, plainName;  // plainName: set first without a namespace
        bool twice;                               // the same attribute set again through a copy
    };
    const Row rows[] = {
        {"set again through a copy", u"<r xmlns:p=\"urn:a\"/>", u"", true},
        {"over a prefixed name set without a namespace", u"<r xmlns:p=\"urn:a\" xmlns:q=\"urn:b\"/>", u"q:n", false},
    };
    for (const Row& row : rows) {
        auto doc = LoadDocument(row.document);
        ComPtr<IXMLDOMElement> root = DocumentElement(doc.Get());
        if (!row.plainName.empty()) {
            ASSERT_EQ(S_OK, root->setAttribute(ScopedBstr(row.plainName).Get(), ScopedVariant(u"1").Get())) << row.label;
        }
        ComPtr<IXMLDOMNode> first = CreateNode(doc.Get(), NODE_ATTRIBUTE, u"p:n", u"urn:b");
        ASSERT_TRUE(first) << row.label;
        ASSERT_EQ(S_OK, first->put_text(ScopedBstr(u"2").Get())) << row.label;
        ComPtr<IXMLDOMNamedNodeMap> attributes;
        ASSERT_EQ(S_OK, root->get_attributes(attributes.GetAddressOf()));
        ASSERT_EQ(S_OK, attributes->setNamedItem(first.Get(), nullptr)) << row.label;
        if (row.twice) {
            ComPtr<IXMLDOMNode> copy;
            ASSERT_EQ(S_OK, first->cloneNode(VARIANT_TRUE, copy.GetAddressOf()));
            ASSERT_EQ(S_OK, attributes->setNamedItem(copy.Get(), nullptr)) << row.label;
            EXPECT_EQ(u"2", Text(first.Get())) << row.label;  // replaced, still valid
        }
        const std::u16string written = Xml(doc.Get());
        HRESULT hr = E_FAIL;
        auto again = LoadDocument(written, &hr);
        ASSERT_EQ(S_OK, hr) << row.label << ": " << Narrow(written);
        ComPtr<IXMLDOMNodeList> found;
        ASSERT_EQ(S_OK, again->selectNodes(ScopedBstr(u"/*/@*").Get(), found.GetAddressOf()));
        LONG inB = 0;
        ComPtr<IXMLDOMNode> each;
        while (found->nextNode(each.ReleaseAndGetAddressOf()) == S_OK)
            inB += NamespaceUri(each.Get()) == u"urn:b" ? 1 : 0;
        EXPECT_EQ(1, inB) << row.label << ": " << Narrow(written);
    }
}

// An element without a namespace inside a subtree built apart is written with xmlns="" once
// the subtree stands where a default namespace applies.
TEST(MsxmlDomReload, AnElementWithoutANamespaceStaysOutOfTheDefaultOneItIsMovedUnder)
{
    auto doc = LoadDocument(u"<r xmlns=\"urn:d\"/>");
    ComPtr<IXMLDOMElement> root = DocumentElement(doc.Get());
    ComPtr<IXMLDOMNode> top = CreateNode(doc.Get(), NODE_ELEMENT, u"p:x", u"urn:p");
    ComPtr<IXMLDOMNode> plain = CreateNode(doc.Get(), NODE_ELEMENT, u"b", u"");
    ComPtr<IXMLDOMNode> inner = CreateNode(doc.Get(), NODE_ELEMENT, u"c", u"");
    ASSERT_EQ(S_OK, plain->appendChild(inner.Get(), nullptr));
    ASSERT_EQ(S_OK, top->appendChild(plain.Get(), nullptr));
    ASSERT_EQ(S_OK, root->appendChild(top.Get(), nullptr));
    const std::u16string written = Xml(doc.Get());
    EXPECT_EQ(u"<r xmlns=\"urn:d\"><p:x xmlns:p=\"urn:p\"><b xmlns=\"\"><c/></b></p:x></r>\r\n", written);
    HRESULT hr = E_FAIL;
    auto again = LoadDocument(written, &hr);
    ASSERT_EQ(S_OK, hr);
    EXPECT_EQ(u"", NamespaceUri(Select(again.Get(), u"r/p:x/b").Get()));
    EXPECT_EQ(u"", NamespaceUri(Select(again.Get(), u"r/p:x/b/c").Get()));
}

// What stands at the top of a document is one element, comments and processing
// instructions, however it comes (directly, through a fragment, from another document): a
// second element, a text or a CDATA section is refused and moves nothing.
TEST(MsxmlDomReload, OnlyWhatLoadsStandsAtTheTopOfTheDocument)
{
    struct TopRow {
        const char* label;
        DOMNodeType type;
        bool taken;
    };
    const TopRow rows[] = {
        {"an element", NODE_ELEMENT, false},
        {"a text", NODE_TEXT, false},
        {"a CDATA section", NODE_CDATA_SECTION, false},
        {"a comment", NODE_COMMENT, true},
        {"a processing instruction", NODE_PROCESSING_INSTRUCTION, true},
    };
    for (const TopRow& row : rows) {
        for (bool throughAFragment : {false, true}) {
            for (bool fromAnother : {false, true}) {
                const std::string label = std::string(row.label) + (throughAFragment ? " in a fragment" : "") +
                                          (fromAnother ? " of another document" : "");
                auto doc = LoadDocument(u"<r/>");
                auto other = LoadDocument(u"<o/>");
                IXMLDOMDocument2* source = fromAnother ? other.Get() : doc.Get();
                ComPtr<IXMLDOMNode> part = CreateNode(source, row.type, row.type == NODE_ELEMENT ? u"a" : u"pi", u"");
                ASSERT_TRUE(part) << label;
                if (row.type != NODE_ELEMENT) {
                    ASSERT_EQ(S_OK, part->put_text(ScopedBstr(u"x").Get())) << label;
                }
                ComPtr<IXMLDOMNode> placed = part;
                if (throughAFragment) {
                    placed = CreateNode(source, NODE_DOCUMENT_FRAGMENT, u"", u"");
                    ASSERT_EQ(S_OK, placed->appendChild(part.Get(), nullptr)) << label;
                }
                const std::u16string text = Xml(placed.Get());
                const HRESULT hr = doc->appendChild(placed.Get(), nullptr);
                if (!row.taken) {
                    EXPECT_EQ(E_FAIL, hr) << label;
                    EXPECT_EQ(u"<r/>\r\n", Xml(doc.Get())) << label;
                    EXPECT_EQ(text, Xml(placed.Get())) << label;
                    continue;
                }
                EXPECT_EQ(S_OK, hr) << label;
                const std::u16string written = Xml(doc.Get());
                EXPECT_EQ(u"<r/>\r\n" + text + u"\r\n", written) << label;
                HRESULT loaded = E_FAIL;
                LoadDocument(written, &loaded);
                EXPECT_EQ(S_OK, loaded) << label << ": " << Narrow(written);
            }
        }
    }
}

// Where an element goes after it has taken its parent's declaration for its own.
enum class Move { kOutOfTheParent, kToTheDocument, kAsTheRoot, kThroughAFragment, kUnderAPlainElement, kBackIn };

struct MoveRow {
    const char* label;
    Move move;
};

// One step of a move, from where the element stands in doc.
void Apply(IXMLDOMDocument2* doc, Move move, IXMLDOMNode* element, IXMLDOMNode* parent)
{
    ComPtr<IXMLDOMNode> from;
    if (SUCCEEDED(element->get_parentNode(from.GetAddressOf())) && from) {
        ASSERT_EQ(S_OK, from->removeChild(element, nullptr));
    }
    switch (move) {
    case Move::kOutOfTheParent: break;
    case Move::kToTheDocument: {
        ComPtr<IXMLDOMElement> root;
        if (doc->get_documentElement(root.GetAddressOf()) == S_OK) {
            ASSERT_EQ(S_OK, doc->removeChild(root.Get(), nullptr));
        }
        ASSERT_EQ(S_OK, doc->appendChild(element, nullptr));
        break;
    }
    case Move::kAsTheRoot: {
        ComPtr<IXMLDOMElement> asElement;
        ASSERT_EQ(S_OK, element->QueryInterface(IID_PPV_ARGS(asElement.GetAddressOf())));
        ASSERT_EQ(S_OK, doc->putref_documentElement(asElement.Get()));
        break;
    }
    case Move::kThroughAFragment: {
        ComPtr<IXMLDOMNode> fragment = CreateNode(doc, NODE_DOCUMENT_FRAGMENT, u"", u"");
        ASSERT_TRUE(fragment);
        ASSERT_EQ(S_OK, fragment->appendChild(element, nullptr));
        ComPtr<IXMLDOMNode> plain = CreateNode(doc, NODE_ELEMENT, u"w", u"");
        ASSERT_EQ(S_OK, plain->appendChild(fragment.Get(), nullptr));
        ComPtr<IXMLDOMElement> root;
        if (doc->get_documentElement(root.GetAddressOf()) == S_OK) {
            ASSERT_EQ(S_OK, doc->removeChild(root.Get(), nullptr));
        }
        ASSERT_EQ(S_OK, doc->appendChild(plain.Get(), nullptr));
        break;
    }
    case Move::kUnderAPlainElement: {
        ComPtr<IXMLDOMNode> plain = CreateNode(doc, NODE_ELEMENT, u"w", u"");
        ASSERT_EQ(S_OK, plain->appendChild(element, nullptr));
        ComPtr<IXMLDOMElement> asElement;
        ASSERT_EQ(S_OK, plain->QueryInterface(IID_PPV_ARGS(asElement.GetAddressOf())));
        ASSERT_EQ(S_OK, doc->putref_documentElement(asElement.Get()));
        break;
    }
    case Move::kBackIn: ASSERT_EQ(S_OK, parent->appendChild(element, nullptr)); break;
    }
}

// Elements in a namespace (by prefix, by default, with a child and an attribute in it) that
// dropped their declaration under a parent declaring the same: each move keeps their name
// and namespace, and what they and their document write reloads in that namespace.
TEST(MsxmlDomReload, AMovedElementKeepsItsNameAndNamespace)
{
    struct Built {
        std::u16string_view name, uri;
    };
    const Built builds[] = {{u"p:b", u"urn:x"}, {u"b", u"urn:x"}};
    const MoveRow moves[] = {
        {"removed from its parent", Move::kOutOfTheParent},
        {"appended to the document", Move::kToTheDocument},
        {"made the root", Move::kAsTheRoot},
        {"passed through a fragment", Move::kThroughAFragment},
        {"moved under a root declaring nothing", Move::kUnderAPlainElement},
        {"moved back under its parent", Move::kBackIn},
    };
    for (const Built& built : builds) {
        for (const MoveRow& move : moves) {
            const std::string label = Narrow(built.name) + " " + move.label;
            auto doc = LoadDocument(u"<r xmlns:p=\"urn:x\" xmlns=\"urn:x\"><a/></r>");
            ComPtr<IXMLDOMNode> parent = Select(doc.Get(), u"r/a");
            ASSERT_TRUE(parent) << label;
            ComPtr<IXMLDOMNode> element = CreateNode(doc.Get(), NODE_ELEMENT, built.name, built.uri);
            ComPtr<IXMLDOMNode> child = CreateNode(doc.Get(), NODE_ELEMENT, built.name, built.uri);
            ComPtr<IXMLDOMNode> attribute = CreateNode(doc.Get(), NODE_ATTRIBUTE, u"p:n", u"urn:x");
            ASSERT_TRUE(element && child && attribute) << label;
            ASSERT_EQ(S_OK, element->appendChild(child.Get(), nullptr)) << label;
            ComPtr<IXMLDOMNamedNodeMap> attributes;
            ASSERT_EQ(S_OK, child->get_attributes(attributes.GetAddressOf()));
            ASSERT_EQ(S_OK, attributes->setNamedItem(attribute.Get(), nullptr)) << label;
            ASSERT_EQ(S_OK, parent->appendChild(element.Get(), nullptr)) << label;
            // Placed under the parent, the element declares nothing of its own.
            ASSERT_NE(std::u16string::npos, Xml(doc.Get()).find(u"<a><" + std::u16string(built.name) + u"><")) << label;

            Apply(doc.Get(), move.move, element.Get(), parent.Get());
            for (IXMLDOMNode* node : {element.Get(), child.Get()}) {
                EXPECT_EQ(built.name, NodeName(node)) << label;
                EXPECT_EQ(built.uri, NamespaceUri(node)) << label;
            }
            EXPECT_EQ(u"urn:x", NamespaceUri(attribute.Get())) << label;
            for (IXMLDOMNode* writer : {static_cast<IXMLDOMNode*>(doc.Get()), element.Get()}) {
                const std::u16string written = Xml(writer);
                if (writer == doc.Get() && move.move == Move::kOutOfTheParent)
                    continue;  // the element is in no document text
                EXPECT_EQ(std::u16string::npos, written.find(u"default")) << label << ": " << Narrow(written);
                HRESULT hr = E_FAIL;
                auto again = LoadDocument(written, &hr);
                ASSERT_EQ(S_OK, hr) << label << ": " << Narrow(written);
                ComPtr<IXMLDOMNodeList> found;
                const ScopedBstr all(u"//*");
                ASSERT_EQ(S_OK, again->selectNodes(all.Get(), found.GetAddressOf()));
                int matching = 0;
                ComPtr<IXMLDOMNode> each;
                while (found->nextNode(each.ReleaseAndGetAddressOf()) == S_OK) {
                    if (NodeName(each.Get()) != built.name)
                        continue;
                    ++matching;
                    EXPECT_EQ(built.uri, NamespaceUri(each.Get())) << label << ": " << Narrow(written);
                    ComPtr<IXMLDOMNode> n = Select(each.Get(), u"@p:n");
                    if (n) {
                        EXPECT_EQ(u"urn:x", NamespaceUri(n.Get())) << label << ": " << Narrow(written);
                    }
                }
                EXPECT_EQ(2, matching) << label << ": " << Narrow(written);
            }
        }
    }
}

}  // namespace
