// The DOM's memory under changes a caller may make in any order: a reference node that is
// not a child, a child removed from under the declaration it used, and a loaded document
// written by several threads at once, small and large.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml_test_documents.h"

namespace {

using msxml_test::CreateNode;
using msxml_test::DocumentElement;
using msxml_test::LoadDocument;
using msxml_test::NamespaceUri;
using msxml_test::NodeName;
using msxml_test::Xml;

ComPtr<IXMLDOMNode> Select(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNode> found;
    const ScopedBstr q(query);
    node->selectSingleNode(q.Get(), found.GetAddressOf());
    return found;
}

ScopedVariant AsReference(IXMLDOMNode* node)
{
    ScopedVariant reference;
    reference.Set(static_cast<IUnknown*>(node));
    return reference;
}

// insertBefore links a new child only before a child of the node: an attribute of the node
// (whose parent is the node too), a node elsewhere in the tree or in another document is
// refused and nothing moves, whether the new child is of this document or another one.
TEST(MsxmlDomSafety, InsertBeforeTakesOnlyAChildAsTheReference)
{
    constexpr std::u16string_view kText = u"<r><e q=\"1\">text<c/></e><f><g/></f></r>";
    auto doc = LoadDocument(kText);
    auto other = LoadDocument(u"<o a=\"2\"><m/></o>");
    ComPtr<IXMLDOMNode> e = Select(doc.Get(), u"r/e");
    ASSERT_TRUE(e);
    struct Reference {
        const char* label;
        ComPtr<IXMLDOMNode> node;
    };
    const Reference references[] = {
        {"an attribute of the node", Select(doc.Get(), u"r/e/@q")},
        {"a child of another element", Select(doc.Get(), u"r/f/g")},
        {"the node itself", e},
        {"an element of another document", Select(other.Get(), u"o/m")},
        {"an attribute of another document", Select(other.Get(), u"o/@a")},
    };
    for (const Reference& reference : references) {
        ASSERT_TRUE(reference.node) << reference.label;
        const ScopedVariant before = AsReference(reference.node.Get());
        ComPtr<IXMLDOMNode> made = CreateNode(doc.Get(), NODE_ELEMENT, u"n", u"");
        ComPtr<IXMLDOMNode> inserted;
        EXPECT_EQ(E_INVALIDARG, e->insertBefore(made.Get(), before.Get(), inserted.GetAddressOf())) << reference.label;
        EXPECT_FALSE(inserted) << reference.label;
        // A node of another document is refused the same way, and stays where it was.
        ComPtr<IXMLDOMNode> foreign = Select(other.Get(), u"o/m");
        ASSERT_TRUE(foreign) << reference.label;
        EXPECT_EQ(E_INVALIDARG, e->insertBefore(foreign.Get(), before.Get(), nullptr)) << reference.label;
        EXPECT_EQ(kText, Xml(doc.Get()).substr(0, kText.size())) << reference.label;
        EXPECT_EQ(u"<o a=\"2\"><m/></o>", Xml(Select(other.Get(), u"o").Get())) << reference.label;
    }
    // A child is a reference, and the attribute stays an attribute.
    const ScopedVariant child = AsReference(Select(doc.Get(), u"r/e/c").Get());
    ASSERT_EQ(S_OK, e->insertBefore(CreateNode(doc.Get(), NODE_ELEMENT, u"n", u"").Get(), child.Get(), nullptr));
    EXPECT_EQ(u"<e q=\"1\">text<n/><c/></e>", Xml(e.Get()));
}

// A child that took its parent's declaration and was then removed keeps its namespace
// however many declarations the document makes and drops afterwards.
TEST(MsxmlDomSafety, ARemovedChildKeepsTheNamespaceItTookFromItsParent)
{
    auto doc = LoadDocument(u"<r xmlns:p=\"urn:p\"/>");
    ComPtr<IXMLDOMElement> r = DocumentElement(doc.Get());
    ComPtr<IXMLDOMNode> e0 = CreateNode(doc.Get(), NODE_ELEMENT, u"p:e", u"urn:p");
    ComPtr<IXMLDOMNode> c = CreateNode(doc.Get(), NODE_ELEMENT, u"p:c", u"urn:p");
    ASSERT_TRUE(e0 && c);
    ASSERT_EQ(S_OK, e0->appendChild(c.Get(), nullptr));
    ASSERT_EQ(S_OK, e0->removeChild(c.Get(), nullptr));
    // Sixteen made before any is placed, each with a declaration of its own that it then drops.
    std::vector<ComPtr<IXMLDOMNode>> fs;
    for (int i = 0; i < 16; ++i)
        fs.push_back(CreateNode(doc.Get(), NODE_ELEMENT, u"p:f", u"urn:p"));
    for (const ComPtr<IXMLDOMNode>& f : fs)
        ASSERT_EQ(S_OK, r->appendChild(f.Get(), nullptr));
    ASSERT_EQ(S_OK, r->appendChild(e0.Get(), nullptr));

    EXPECT_EQ(u"urn:p", NamespaceUri(c.Get()));
    EXPECT_EQ(u"p:c", NodeName(c.Get()));
    EXPECT_EQ(u"<p:c xmlns:p=\"urn:p\"/>", Xml(c.Get()));
    ASSERT_EQ(S_OK, r->appendChild(c.Get(), nullptr));
    const std::u16string written = Xml(doc.Get());
    EXPECT_EQ(std::u16string(u"<r xmlns:p=\"urn:p\">") + [] {
        std::u16string fs;
        for (int i = 0; i < 16; ++i)
            fs += u"<p:f/>";
        return fs;
    }() + u"<p:e/><p:c/></r>\r\n",
              written);
    HRESULT hr = E_FAIL;
    auto again = LoadDocument(written, &hr);
    EXPECT_EQ(S_OK, hr);
}

// Writing changes nothing in the tree: threads that write one loaded document at once, its
// namespace name escaped in the text, each get the whole text.
TEST(MsxmlDomSafety, ThreadsWriteOneLoadedDocumentAtOnce)
{
    auto doc = LoadDocument(u"<r xmlns:a=\"urn:a&amp;b\"><a:x n=\"1\"/><y/></r>");
    ComPtr<IXMLDOMNode> x = Select(doc.Get(), u"r/a:x");
    ASSERT_TRUE(x);
    const std::u16string whole = u"<r xmlns:a=\"urn:a&amp;b\"><a:x n=\"1\"/><y/></r>\r\n";
    const std::u16string inner = u"<a:x xmlns:a=\"urn:a&amp;b\" n=\"1\"/>";
    ASSERT_EQ(whole, Xml(doc.Get()));
    ASSERT_EQ(inner, Xml(x.Get()));
    std::atomic<int> wrong{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                ScopedBstr text;
                IXMLDOMNode* node = t % 2 == 0 ? static_cast<IXMLDOMNode*>(doc.Get()) : x.Get();
                if (node->get_xml(text.Receive()) != S_OK || text.View() != (t % 2 == 0 ? whole : inner))
                    ++wrong;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(u"urn:a&b", NamespaceUri(x.Get()));
}

// A text of 128 K characters is grown past the size at which its string is mapped from the
// system and moved as it grows: eight threads writing one such document at once each get the
// whole text, and the thread sanitizer's build sees every move the allocator makes.
TEST(MsxmlDomSafety, ThreadsWriteOneLargeLoadedDocumentAtOnce)
{
    std::u16string whole = u"<r>";
    for (int i = 0; whole.size() < 128 * 1024; ++i)
        whole += u"<e n=\"" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\">text of the element</e>";
    whole += u"</r>\r\n";
    auto doc = LoadDocument(whole);
    ASSERT_EQ(whole, Xml(doc.Get()));
    std::atomic<int> wrong{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 4; ++i) {
                ScopedBstr text;
                if (doc->get_xml(text.Receive()) != S_OK || text.View() != whole)
                    ++wrong;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(0, wrong.load());
}

// Setting a value replaces the text nodes that held the old one; a caller holding one of
// them keeps a node that stays valid, detached, with the old text.
TEST(MsxmlDomSafety, AReplacedValueLeavesItsHeldTextValid)
{
    auto doc = LoadDocument(u"<r v=\"old\"/>");
    ComPtr<IXMLDOMElement> r = DocumentElement(doc.Get());
    ComPtr<IXMLDOMNode> attribute = Select(doc.Get(), u"r/@v");
    ASSERT_TRUE(attribute);
    ComPtr<IXMLDOMNode> held;
    ASSERT_EQ(S_OK, attribute->get_firstChild(held.GetAddressOf()));
    ASSERT_EQ(S_OK, r->setAttribute(ScopedBstr(u"v").Get(), ScopedVariant(u"new").Get()));
    ScopedVariant value;
    ASSERT_EQ(S_OK, held->get_nodeValue(value.Receive()));
    EXPECT_EQ(u"old", std::u16string_view(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)));
    ComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(S_FALSE, held->get_parentNode(parent.GetAddressOf()));
    EXPECT_EQ(u"<r v=\"new\"/>\r\n", Xml(doc.Get()));
}

}  // namespace
