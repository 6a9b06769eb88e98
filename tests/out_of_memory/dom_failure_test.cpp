// The DOM document when memory runs out part way through a call: its nodes, attributes,
// namespaces, moves between documents, loads, reads, selections and writing. Each call is swept
// over every allocation it makes with operator new and, apart, over every allocation libxml2
// makes (refused below the platform's counting hooks). Each answers a code, never an exception:
// a failure with both documents as before the call, or S_OK with the whole result; the call
// made again does what it does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/xml_allocation_failure.h"
#include <libxml/xpath.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace {

namespace fa = failing_allocation;
namespace xf = xml_allocation_failure;

// Which allocations fail: those of operator new, or those of libxml2.
enum class Allocator { OperatorNew, Libxml };

const char* NameOf(Allocator allocator) { return allocator == Allocator::OperatorNew ? "operator new" : "libxml2"; }

// Runs call with the nth allocation of allocator failing. True when that allocation was
// reached; *threw tells whether the call ended in std::bad_alloc, *result what it answered.
bool RunFailingAt(Allocator allocator, std::size_t n, const std::function<HRESULT()>& call, HRESULT* result,
                  bool* threw)
{
    *threw = false;
    *result = S_OK;
    if (allocator == Allocator::OperatorNew)
        fa::FailNth(n);
    else
        xf::FailNth(n);
    try {
        *result = call();
    } catch (const std::bad_alloc&) {
        *threw = true;
    }
    fa::StopFailing();
    xf::StopFailing();
    return allocator == Allocator::OperatorNew ? fa::Failed() : xf::Failed();
}

std::u16string XmlOf(IXMLDOMNode* node)
{
    ScopedBstr text;
    return SUCCEEDED(node->get_xml(text.Receive())) ? std::u16string(text.View()) : u"(no xml)";
}

std::u16string NameAndNamespaceOf(IXMLDOMNode* node)
{
    ScopedBstr name, uri;
    node->get_nodeName(name.Receive());
    node->get_namespaceURI(uri.Receive());
    return std::u16string(name.View()) + u" {" + std::u16string(uri.View()) + u"}";
}

std::u16string NamesOf(IXMLDOMNodeList* list)
{
    std::u16string names;
    LONG length = 0;
    list->get_length(&length);
    for (LONG k = 0; k < length; ++k) {
        ComPtr<IXMLDOMNode> item;
        list->get_item(k, item.GetAddressOf());
        names += NameAndNamespaceOf(item.Get()) + u";";
    }
    return names;
}

ComPtr<IXMLDOMNode> Child(IXMLDOMNode* parent, LONG index)
{
    ComPtr<IXMLDOMNodeList> children;
    ComPtr<IXMLDOMNode> child;
    parent->get_childNodes(children.GetAddressOf());
    children->get_item(index, child.GetAddressOf());
    return child;
}

// A prefix longer than a string holds in place, so that a name made from it allocates.
constexpr std::u16string_view kSceneText =
    u"<root xmlns:p=\"urn:p\" xmlns:a-long-prefix-name=\"urn:long\" a=\"1\"><first>text</first><!--note-->"
    u"<p:second p:c=\"3\"/><last/></root>";

// A document as each change starts from it, the nodes the changes work on, and what a change
// hands back.
struct Scene {
    ComPtr<IXMLDOMDocument2> doc;
    ComPtr<IXMLDOMElement> root;
    ComPtr<IXMLDOMNode> first, comment, second, last;
    ComPtr<IXMLDOMNamedNodeMap> attributes, secondAttributes;
    ComPtr<IXMLDOMNodeList> children;  // the root's children, none handed out yet
    ComPtr<IXMLDOMNode> item;           // an element made for the change, with an attribute
    ComPtr<IXMLDOMAttribute> a;         // an attribute a="9" made for the change
    ComPtr<IXMLDOMAttribute> xmlns;     // a declaration xmlns="urn:d" made as an attribute
    ComPtr<IXMLDOMNode> foreign;        // an attribute whose prefix means another namespace here
    ComPtr<IXMLDOMDocument2> other;  // another document, and its elements
    ComPtr<IXMLDOMNode> otherItem;   // declares its own namespace
    ComPtr<IXMLDOMNode> otherDeep;   // uses a namespace its parent declares
    ComPtr<IXMLDOMNode> firstText, typed;
    ComPtr<IXMLDOMNode> rootA, secondC;  // the attributes a and p:c in the tree
    // What the change hands back.
    ComPtr<IXMLDOMNode> made;
    ComPtr<IXMLDOMNodeList> list;
    ScopedBstr text;

    Scene()
    {
        MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf()));
        Load(doc.Get(), kSceneText);
        doc->get_documentElement(root.GetAddressOf());
        first = Child(root.Get(), 0);
        comment = Child(root.Get(), 1);
        second = Child(root.Get(), 2);
        last = Child(root.Get(), 3);
        root->get_attributes(attributes.GetAddressOf());
        second->get_attributes(secondAttributes.GetAddressOf());
        root->get_childNodes(children.GetAddressOf());
        ComPtr<IXMLDOMElement> element;
        doc->createElement(ScopedBstr(u"item").Get(), element.GetAddressOf());
        element->setAttribute(ScopedBstr(u"n").Get(), ScopedVariant(u"5").Get());
        item = element;
        doc->createAttribute(ScopedBstr(u"a").Get(), a.GetAddressOf());
        a->put_value(ScopedVariant(u"9").Get());
        doc->createAttribute(ScopedBstr(u"xmlns").Get(), xmlns.GetAddressOf());
        xmlns->put_value(ScopedVariant(u"urn:d").Get());
        doc->createNode(ScopedVariant(static_cast<LONG>(NODE_ATTRIBUTE)).Get(),
                        ScopedBstr(u"a-long-prefix-name:z").Get(), ScopedBstr(u"urn:zzz").Get(),
                        foreign.GetAddressOf());
        foreign->put_nodeValue(ScopedVariant(u"v").Get());
        MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(other.GetAddressOf()));
        Load(other.Get(), u"<other xmlns:r=\"urn:r\"><q:item xmlns:q=\"urn:q\" q:v=\"7\">x</q:item>"
                          u"<r:deep r:a=\"1\"><r:leaf>y</r:leaf></r:deep></other>");
        ComPtr<IXMLDOMElement> otherRoot;
        other->get_documentElement(otherRoot.GetAddressOf());
        otherItem = Child(otherRoot.Get(), 0);
        otherDeep = Child(otherRoot.Get(), 1);
        firstText = Child(first.Get(), 0);
        typed = Child(root.Get(), 1);
        attributes->getNamedItem(ScopedBstr(u"a").Get(), rootA.GetAddressOf());
        secondAttributes->get_item(0, secondC.GetAddressOf());
    }

    static void Load(IXMLDOMDocument2* document, std::u16string_view text)
    {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(ScopedBstr(text).Get(), &loaded);
    }

    // Everything a change may have changed: the documents' text, the parse error, and what the
    // change handed back.
    std::u16string State()
    {
        fa::NoFailures quiet;
        std::u16string state = XmlOf(doc.Get()) + u"\n| other " + XmlOf(other.Get());
        ComPtr<IXMLDOMParseError> error;
        LONG code = 0;
        ScopedBstr reason;
        doc->get_parseError(error.GetAddressOf());
        error->get_errorCode(&code);
        error->get_reason(reason.Receive());
        const std::string number = std::to_string(code);
        state += u"\n| error " + std::u16string(number.begin(), number.end()) + u" " + std::u16string(reason.View());
        if (made)
            state += u"\n| made " + NameAndNamespaceOf(made.Get()) + u" " + XmlOf(made.Get());
        if (list)
            state += u"\n| list " + NamesOf(list.Get());
        state += u"\n| text " + std::u16string(text.View());
        return state;
    }
};

struct Change {
    const char* name;
    std::function<HRESULT(Scene&)> call;
    // What the call has libxml2 do that loses what it made where a later allocation fails (a
    // leak of libxml2's own, which the leak checker is not to report for the call): copying a
    // subtree, or evaluating a selection. libxml2 2.9.14 also reads through a null pointer where
    // some allocations of an evaluation fail (xf::EvaluationCrashesWithout). Those are let
    // succeed: the call is made once before, so that the thread's XPath context and compiled
    // query are there and the evaluation's allocations come first.
    enum { Plain, Copies, Evaluates } libxml = Plain;
};

ScopedVariant Kind(DOMNodeType type) { return ScopedVariant(static_cast<LONG>(type)); }

// A variant's text, for the state.
HRESULT TextOfVariant(HRESULT hr, const ScopedVariant& value, ScopedBstr* text)
{
    if (SUCCEEDED(hr) && value.Get().vt == VT_BSTR)
        *text = ScopedBstr(std::u16string_view(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)));
    return hr;
}

const Change kChanges[] = {
    {"createElement",
     [](Scene& s) {
         ComPtr<IXMLDOMElement> element;
         const HRESULT hr = s.doc->createElement(ScopedBstr(u"made-element").Get(), element.GetAddressOf());
         s.made = element;
         return hr;
     }},
    {"createTextNode",
     [](Scene& s) { return s.doc->createTextNode(ScopedBstr(u"some text").Get(), s.made.GetAddressOf()); }},
    {"createAttribute",
     [](Scene& s) {
         ComPtr<IXMLDOMAttribute> attribute;
         const HRESULT hr = s.doc->createAttribute(ScopedBstr(u"made-attribute").Get(), attribute.GetAddressOf());
         s.made = attribute;
         return hr;
     }},
    {"createNode of an element in a namespace",
     [](Scene& s) {
         return s.doc->createNode(Kind(NODE_ELEMENT).Get(), ScopedBstr(u"q:made").Get(),
                                  ScopedBstr(u"urn:made").Get(), s.made.GetAddressOf());
     }},
    {"createNode of an element in the xml namespace",
     [](Scene& s) {
         return s.doc->createNode(Kind(NODE_ELEMENT).Get(), ScopedBstr(u"xml:made").Get(),
                                  ScopedBstr(u"http://www.w3.org/XML/1998/namespace").Get(), s.made.GetAddressOf());
     }},
    {"createNode of an attribute in a namespace",
     [](Scene& s) {
         return s.doc->createNode(Kind(NODE_ATTRIBUTE).Get(), ScopedBstr(u"q:made").Get(),
                                  ScopedBstr(u"urn:made").Get(), s.made.GetAddressOf());
     }},
    {"appendChild of a new element", [](Scene& s) { return s.root->appendChild(s.item.Get(), nullptr); }},
    {"insertBefore moving a child",
     [](Scene& s) {
         ScopedVariant before;
         before.Set(static_cast<IUnknown*>(s.first.Get()));
         return s.root->insertBefore(s.last.Get(), before.Get(), nullptr);
     }},
    {"appendChild of another document's element",
     [](Scene& s) { return s.root->appendChild(s.otherItem.Get(), nullptr); }, Change::Copies},
    {"appendChild of another document's element handing back its copy",
     [](Scene& s) { return s.root->appendChild(s.otherItem.Get(), s.made.GetAddressOf()); }, Change::Copies},
    {"removeChild", [](Scene& s) { return s.root->removeChild(s.first.Get(), nullptr); }},
    {"putref_documentElement",
     [](Scene& s) {
         ComPtr<IXMLDOMElement> element;
         s.item.As(&element);
         return s.doc->putref_documentElement(element.Get());
     }},
    {"cloneNode of an element using its parent's declaration",
     [](Scene& s) { return s.second->cloneNode(VARIANT_TRUE, s.made.GetAddressOf()); }, Change::Copies},
    {"put_text of an element", [](Scene& s) { return s.first->put_text(ScopedBstr(u"new text").Get()); }},
    {"put_nodeValue of a comment",
     [](Scene& s) { return s.comment->put_nodeValue(ScopedVariant(u"changed note").Get()); }},
    {"setAttribute of a new attribute",
     [](Scene& s) { return s.root->setAttribute(ScopedBstr(u"b").Get(), ScopedVariant(u"two").Get()); }},
    {"setAttribute of an attribute there",
     [](Scene& s) { return s.root->setAttribute(ScopedBstr(u"a").Get(), ScopedVariant(u"changed").Get()); }},
    {"setAttribute declaring a prefix anew",
     [](Scene& s) { return s.root->setAttribute(ScopedBstr(u"xmlns:p").Get(), ScopedVariant(u"urn:other").Get()); }},
    {"removeAttribute", [](Scene& s) { return s.root->removeAttribute(ScopedBstr(u"a").Get()); }},
    {"setNamedItem replacing an attribute", [](Scene& s) { return s.attributes->setNamedItem(s.a.Get(), nullptr); }},
    {"setNamedItem of a namespace declaration",
     [](Scene& s) { return s.secondAttributes->setNamedItem(s.xmlns.Get(), nullptr); }},
    {"setNamedItem of an attribute whose prefix means another namespace there",
     [](Scene& s) { return s.secondAttributes->setNamedItem(s.foreign.Get(), nullptr); }},
    {"removeNamedItem", [](Scene& s) { return s.attributes->removeNamedItem(ScopedBstr(u"a").Get(), nullptr); }},
    {"removeNamedItem handing back the attribute",
     [](Scene& s) { return s.attributes->removeNamedItem(ScopedBstr(u"a").Get(), s.made.GetAddressOf()); }},
    {"loadXML while its nodes are held",
     [](Scene& s) {
         VARIANT_BOOL loaded = VARIANT_FALSE;
         return s.doc->loadXML(ScopedBstr(u"<new><child at=\"1\"/></new>").Get(), &loaded);
     }},
    {"loadXML of a text that is not well-formed",
     [](Scene& s) {
         VARIANT_BOOL loaded = VARIANT_FALSE;
         return s.doc->loadXML(ScopedBstr(u"<new><child></new>").Get(), &loaded);
     }},
    {"loadXML of a text with a document type",
     [](Scene& s) {
         VARIANT_BOOL loaded = VARIANT_FALSE;
         return s.doc->loadXML(ScopedBstr(u"<!DOCTYPE new><new/>").Get(), &loaded);
     }},
    {"get_xml of the document", [](Scene& s) { return s.doc->get_xml(s.text.Receive()); }},
    {"nextNode of a node list", [](Scene& s) { return s.children->nextNode(s.made.GetAddressOf()); }},
    {"appendChild of another document's element using its parent's declaration",
     [](Scene& s) { return s.root->appendChild(s.otherDeep.Get(), s.made.GetAddressOf()); }, Change::Copies},
    {"insertBefore of another document's element",
     [](Scene& s) {
         ScopedVariant before;
         before.Set(static_cast<IUnknown*>(s.second.Get()));
         return s.root->insertBefore(s.otherDeep.Get(), before.Get(), nullptr);
     }, Change::Copies},
    {"removeChild of an element using its parent's declaration, handing it back",
     [](Scene& s) { return s.root->removeChild(s.second.Get(), s.made.GetAddressOf()); }},
    {"put_text of the root, whose children use its declarations",
     [](Scene& s) { return s.root->put_text(ScopedBstr(u"all new").Get()); }},
    {"putref_documentElement of a child using the root's declaration",
     [](Scene& s) {
         ComPtr<IXMLDOMElement> element;
         s.second.As(&element);
         return s.doc->putref_documentElement(element.Get());
     }},
    {"createNode of a comment", [](Scene& s) { return s.doc->createNode(Kind(NODE_COMMENT).Get(), nullptr, nullptr, s.made.GetAddressOf()); }},
    {"createNode of a text", [](Scene& s) { return s.doc->createNode(Kind(NODE_TEXT).Get(), nullptr, nullptr, s.made.GetAddressOf()); }},
    {"createNode of a CDATA section",
     [](Scene& s) { return s.doc->createNode(Kind(NODE_CDATA_SECTION).Get(), nullptr, nullptr, s.made.GetAddressOf()); }},
    {"get_text of the root", [](Scene& s) { return s.root->get_text(s.text.Receive()); }},
    {"get_text of a text", [](Scene& s) { return s.firstText->get_text(s.text.Receive()); }},
    {"get_nodeValue of a text",
     [](Scene& s) {
         ScopedVariant value;
         return TextOfVariant(s.firstText->get_nodeValue(value.Receive()), value, &s.text);
     }},
    {"get_nodeTypedValue of a comment",
     [](Scene& s) {
         ScopedVariant value;
         return TextOfVariant(s.typed->get_nodeTypedValue(value.Receive()), value, &s.text);
     }},
    {"get_xml of an element below the root", [](Scene& s) { return s.second->get_xml(s.text.Receive()); }},
    {"selectNodes of every element", [](Scene& s) { return s.doc->selectNodes(ScopedBstr(u"//*").Get(), s.list.GetAddressOf()); },
     Change::Evaluates},
    {"selectNodes with a predicate",
     [](Scene& s) { return s.root->selectNodes(ScopedBstr(u"*[@p:c = 3] | first").Get(), s.list.GetAddressOf()); }, Change::Evaluates},
    {"selectSingleNode of an attribute",
     [](Scene& s) { return s.root->selectSingleNode(ScopedBstr(u"p:second/@p:c").Get(), s.made.GetAddressOf()); }, Change::Evaluates},
    {"selectNodes of a detached element",
     [](Scene& s) { return s.item->selectNodes(ScopedBstr(u"@n | self::item").Get(), s.list.GetAddressOf()); }, Change::Evaluates},
    {"cloneNode, shallow, of an element with an attribute in its parent's namespace",
     [](Scene& s) { return s.second->cloneNode(VARIANT_FALSE, s.made.GetAddressOf()); }, Change::Copies},
    {"cloneNode of an attribute in a namespace",
     [](Scene& s) { return s.secondC->cloneNode(VARIANT_TRUE, s.made.GetAddressOf()); }, Change::Copies},
    {"put_value of an attribute in the tree",
     [](Scene& s) { return s.rootA->put_nodeValue(ScopedVariant(u"a longer value than before").Get()); }},
    {"put_text of an attribute in a namespace",
     [](Scene& s) { return s.secondC->put_text(ScopedBstr(u"a longer value than before").Get()); }},
    {"appendChild of another document's element into a detached element",
     [](Scene& s) { return s.item->appendChild(s.otherDeep.Get(), s.made.GetAddressOf()); }, Change::Copies},
    {"get_xml of an attribute in a namespace",
     [](Scene& s) { return s.secondC->get_xml(s.text.Receive()); }},
    {"get_namespaceURI of an element", [](Scene& s) { return s.second->get_namespaceURI(s.text.Receive()); }},
    {"getAttribute", [](Scene& s) {
         ScopedVariant value;
         return TextOfVariant(s.root->getAttribute(ScopedBstr(u"a").Get(), value.Receive()), value, &s.text);
     }},
};

class DomFailure : public ::testing::Test {
protected:
    const bool libxmlSetUp_ = xf::SetUpLibxml();
    const xf::XmlAllocationHooks hooks_;
};

TEST_F(DomFailure, AChangeThatFailsLeavesTheDocumentAsItWas)
{
    for (const Change& change : kChanges) {
        Scene untouched, changed;
        const std::u16string before = untouched.State();
        ASSERT_TRUE(SUCCEEDED(change.call(changed))) << change.name;
        const std::u16string after = changed.State();
        // A selection's allocations that libxml2 does not survive failing, by a run of it
        // whose thread has the XPath context and the compiled query.
        std::vector<bool> spared;
        if (change.libxml == Change::Evaluates) {
            Scene warm, recorded;
            ASSERT_TRUE(SUCCEEDED(change.call(warm)));
            xf::FailNth(0);
            const std::size_t first = xf::Allocations();
            ASSERT_TRUE(SUCCEEDED(change.call(recorded)));
            for (std::size_t n = 1; n <= xf::Allocations() - first; ++n)
                spared.push_back(xf::EvaluationCrashesWithout(n));
        }
        for (const Allocator allocator : {Allocator::OperatorNew, Allocator::Libxml}) {
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                if (allocator == Allocator::Libxml && n <= spared.size() && spared[n - 1])
                    continue;
                Scene scene;
                if (change.libxml == Change::Evaluates) {
                    Scene warm;
                    ASSERT_TRUE(SUCCEEDED(change.call(warm)));
                }
                HRESULT result = S_OK;
                bool threw = false;
                {
                    const std::optional<xf::LibxmlLeaksIgnored> ignored =
                        allocator == Allocator::Libxml && change.libxml != Change::Plain
                            ? std::optional<xf::LibxmlLeaksIgnored>(std::in_place)
                            : std::nullopt;
                    reached = RunFailingAt(allocator, n, [&] { return change.call(scene); }, &result, &threw);
                }
                ASSERT_FALSE(threw) << change.name << ", " << NameOf(allocator) << " failing at " << n;
                const bool failed = FAILED(result);
                if (failed) {
                    EXPECT_EQ(result, E_OUTOFMEMORY) << change.name << ", " << NameOf(allocator) << " failing at " << n;
                }
                const std::u16string state = scene.State();
                ASSERT_EQ(state, failed ? before : after)
                    << change.name << ", " << NameOf(allocator) << " failing at " << n;
                if (!failed)
                    continue;
                // The same call made again, with memory enough, does what it does.
                ASSERT_TRUE(SUCCEEDED(change.call(scene))) << change.name;
                ASSERT_EQ(scene.State(), after) << change.name << ", again after " << NameOf(allocator) << " " << n;
            }
        }
    }
}

// The document keeps the UTF-8 form of the names and of the namespace it created nodes with
// lately. A conversion that throws leaves them naming nothing, never a name with another's text.
TEST_F(DomFailure, ANameOrNamespaceKeptForTheNextNodeIsWholeAfterAFailure)
{
    // Longer than a string holds in place, so that keeping them allocates.
    const ScopedBstr name(u"p:an-element-name-of-some-length");
    const ScopedBstr ns(u"urn:a-namespace-name-of-some-length");
    const ScopedBstr noNamespace(u"");
    for (const Allocator allocator : {Allocator::OperatorNew, Allocator::Libxml}) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            Scene scene;
            ComPtr<IXMLDOMNode> made;
            HRESULT result = S_OK;
            bool threw = false;
            reached = RunFailingAt(
                allocator, n,
                [&] { return scene.doc->createNode(Kind(NODE_ELEMENT).Get(), name.Get(), ns.Get(), made.GetAddressOf()); },
                &result, &threw);
            // The next node of that name in no namespace has that name, in no namespace.
            ComPtr<IXMLDOMNode> next;
            ASSERT_EQ(scene.doc->createNode(Kind(NODE_ELEMENT).Get(), name.Get(), noNamespace.Get(),
                                            next.GetAddressOf()),
                      S_OK);
            EXPECT_EQ(NameAndNamespaceOf(next.Get()), u"p:an-element-name-of-some-length {}")
                << NameOf(allocator) << " failing at " << n;
        }
    }
}

// A thread's selections share one XPath context of libxml2's, made by its first selection
// before anything else. One that could not be made, or was made without all its functions, is
// made again by the thread's next selection. (The sweep stops at the context: libxml2 itself
// does not survive every failing allocation of an evaluation.)
TEST_F(DomFailure, ASelectionAfterTheXPathContextRanOutOfMemoryFindsItsNodes)
{
    std::size_t contextAllocations = 0;
    std::thread([&] {
        const Scene scene;  // libxml2 set up for the thread
        const std::size_t before = xf::Allocations();
        xmlXPathFreeContext(xmlXPathNewContext(nullptr));
        contextAllocations = xf::Allocations() - before;
    }).join();
    ASSERT_GT(contextAllocations, 0u);
    const ScopedBstr query(u"root/p:second");
    for (std::size_t n = 1; n <= contextAllocations; ++n) {
        // A thread of its own for each run: the context is the thread's.
        std::thread([&] {
            Scene scene;
            ComPtr<IXMLDOMNode> found;
            HRESULT result = S_OK;
            bool threw = false;
            EXPECT_TRUE(RunFailingAt(
                Allocator::Libxml, n, [&] { return scene.doc->selectSingleNode(query.Get(), found.GetAddressOf()); },
                &result, &threw));
            found.Reset();
            EXPECT_EQ(scene.doc->selectSingleNode(query.Get(), found.GetAddressOf()), S_OK) << "failing at " << n;
            if (found) {
                EXPECT_EQ(NameAndNamespaceOf(found.Get()), u"p:second {urn:p}");
            }
        }).join();
    }
}

// A document is made whole or not at all, and goes without allocating: its destructor frees
// the nodes detached from it, and a throw there would end the process.
TEST_F(DomFailure, ADocumentIsMadeWholeAndGoesWithoutAllocating)
{
    bool reached = true;
    for (std::size_t n = 1; reached; ++n) {
        ComPtr<IXMLDOMDocument2> doc;
        HRESULT result = S_OK;
        bool threw = false;
        reached = RunFailingAt(
            Allocator::Libxml, n,
            [&] { return MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())); }, &result,
            &threw);
        if (FAILED(result) || threw) {
            EXPECT_FALSE(doc) << "failing at " << n;
            continue;
        }
        EXPECT_EQ(XmlOf(doc.Get()), u"") << "failing at " << n;
        Scene::Load(doc.Get(), u"<made/>");
        EXPECT_EQ(XmlOf(doc.Get()), u"<made/>\r\n") << "failing at " << n;
    }

    auto scene = std::make_unique<Scene>();
    scene->root->removeChild(scene->first.Get(), nullptr);
    scene->root->removeChild(scene->second.Get(), nullptr);
    auto held = std::make_unique<Scene>();
    Scene::Load(held->doc.Get(), u"<moved/>");  // the old tree is kept for the nodes that reach it
    ComPtr<IXMLDOMDocument2> first = scene->doc, second = held->doc;
    scene.reset();
    held.reset();
    // Only the documents are left: their last references go while allocations fail.
    fa::FailNth(1);
    first.Reset();
    second.Reset();
    fa::StopFailing();
    EXPECT_FALSE(fa::Failed());
}

// load() of a file longer than a first read buffer: where memory runs out while the file is
// read, it answers E_OUTOFMEMORY, never a parse error over the part it read.
TEST_F(DomFailure, ALoadOfAFileThatRunsOutOfMemoryLeavesTheDocumentAsItWas)
{
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / ("k7140-oom-load-" + std::to_string(::getpid()) + ".xml")).string();
    {
        std::ofstream file(path, std::ios::binary);
        file << "<loaded>";
        for (int k = 0; k < 40; ++k)
            file << "<entry n=\"" << k << "\"/>";
        file << "</loaded>";
    }
    const ScopedVariant source(std::u16string(path.begin(), path.end()));
    const auto load = [&](Scene& s) {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        return s.doc->load(source.Get(), &loaded);
    };
    Scene untouched, changed;
    const std::u16string before = untouched.State();
    ASSERT_EQ(load(changed), S_OK);
    const std::u16string after = changed.State();
    for (const Allocator allocator : {Allocator::OperatorNew, Allocator::Libxml}) {
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            Scene scene;
            HRESULT result = S_OK;
            bool threw = false;
            reached = RunFailingAt(allocator, n, [&] { return load(scene); }, &result, &threw);
            ASSERT_FALSE(threw) << NameOf(allocator) << " failing at " << n;
            ASSERT_TRUE(result == S_OK || result == E_OUTOFMEMORY) << NameOf(allocator) << " failing at " << n;
            ASSERT_EQ(scene.State(), result == S_OK ? after : before) << NameOf(allocator) << " failing at " << n;
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
