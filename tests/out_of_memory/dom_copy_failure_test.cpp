// What the DOM copies with libxml2 (a node moved in from another document, a clone, the copy
// an element is written from) when one of libxml2's allocations, or of operator new, fails.
// libxml2 then answers a copy with parts left out: a name, an attribute, a text, a subtree. The
// call fails with E_OUTOFMEMORY and changes nothing, or does all it does; never does it answer
// success with less, nor throw.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "out_of_memory/failing_allocation.h"
#include "out_of_memory/xml_allocation_failure.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"


namespace {

namespace xf = xml_allocation_failure;
namespace fa = failing_allocation;


std::u16string XmlOf(IXMLDOMNode* node)
{
    ScopedBstr text;
    return SUCCEEDED(node->get_xml(text.Receive())) ? std::u16string(text.View()) : u"(no xml)";
}

ComPtr<IXMLDOMNode> Select(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNode> found;
    node->selectSingleNode(ScopedBstr(query).Get(), found.GetAddressOf());
    return found;
}

// A fragment of doc holding a comment and an element using a namespace.
ComPtr<IXMLDOMNode> Fragment(IXMLDOMDocument2* doc)
{
    ComPtr<IXMLDOMNode> fragment, element, comment;
    doc->createNode(ScopedVariant(static_cast<LONG>(NODE_DOCUMENT_FRAGMENT)).Get(), nullptr, nullptr,
                    fragment.GetAddressOf());
    doc->createNode(ScopedVariant(static_cast<LONG>(NODE_ELEMENT)).Get(), ScopedBstr(u"z:part").Get(),
                    ScopedBstr(u"urn:z").Get(), element.GetAddressOf());
    doc->createNode(ScopedVariant(static_cast<LONG>(NODE_COMMENT)).Get(), nullptr, nullptr, comment.GetAddressOf());
    fragment->appendChild(comment.Get(), nullptr);
    fragment->appendChild(element.Get(), nullptr);
    return fragment;
}

// Two documents; the node of the other that the calls copy has names in a namespace,
// attributes, text, a comment and a child.
struct Scene {
    ComPtr<IXMLDOMDocument2> doc = xf::Loaded(u"<root><kept/></root>");
    ComPtr<IXMLDOMDocument2> other = xf::Loaded(
        u"<o xmlns:q=\"urn:q\"><q:item q:v=\"7\" w=\"x\">text<!--c--><q:sub>s</q:sub></q:item>"
        u"<e xmlns:a=\"a&amp;b\"><a:f/></e></o>");
    ComPtr<IXMLDOMNode> root = Select(doc.Get(), u"root");
    ComPtr<IXMLDOMNode> item = Select(other.Get(), u"o/q:item");
    ComPtr<IXMLDOMNode> escaped = Select(other.Get(), u"o/e");
    ComPtr<IXMLDOMNode> attribute = Select(other.Get(), u"o/q:item/@q:v");
    ComPtr<IXMLDOMNode> sub = Select(other.Get(), u"o/q:item/q:sub");  // uses its parent's declaration
    ComPtr<IXMLDOMNode> fragment = Fragment(other.Get());
    // What the call hands back, or the text it writes.
    ComPtr<IXMLDOMNode> out;
    ScopedBstr text;

    std::u16string State()
    {
        const fa::NoFailures quiet;
        return XmlOf(doc.Get()) + u"|" + XmlOf(other.Get()) + u"|" + XmlOf(fragment.Get()) + u"|" +
               (out ? XmlOf(out.Get()) : std::u16string(text.View()));
    }
};

struct Copying {
    const char* name;
    std::function<HRESULT(Scene&)> call;
};

const Copying kCopyings[] = {
    {"appendChild of another document's element",
     [](Scene& s) { return s.root->appendChild(s.item.Get(), s.out.GetAddressOf()); }},
    {"appendChild of another document's element using its parent's declaration",
     [](Scene& s) { return s.root->appendChild(s.sub.Get(), s.out.GetAddressOf()); }},
    {"insertBefore of another document's fragment",
     [](Scene& s) { return s.root->insertBefore(s.fragment.Get(), ScopedVariant().Get(), s.out.GetAddressOf()); }},
    {"cloneNode of an element using its parent's declaration",
     [](Scene& s) { return s.sub->cloneNode(VARIANT_TRUE, s.out.GetAddressOf()); }},
    {"cloneNode of an element", [](Scene& s) { return s.item->cloneNode(VARIANT_TRUE, s.out.GetAddressOf()); }},
    {"cloneNode of an attribute",
     [](Scene& s) { return s.attribute->cloneNode(VARIANT_TRUE, s.out.GetAddressOf()); }},
    {"get_xml of an element below the root", [](Scene& s) { return s.item->get_xml(s.text.Receive()); }},
    {"get_xml of an element with a namespace name to escape",
     [](Scene& s) { return s.escaped->get_xml(s.text.Receive()); }},
};

TEST(DomCopyFailure, ACopyWithPartsLeftOutIsNeverAnsweredAsDone)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    for (const Copying& copying : kCopyings) {
        Scene untouched, done;
        const std::u16string before = untouched.State();
        ASSERT_EQ(copying.call(done), S_OK) << copying.name;
        const std::u16string after = done.State();
        for (const bool libxml : {true, false}) {
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                Scene scene;
                HRESULT result = S_OK;
                bool threw = false;
                {
                    const xf::LibxmlLeaksIgnored ignored;
                    libxml ? xf::FailNth(n) : fa::FailNth(n);
                    try {
                        result = copying.call(scene);
                    } catch (const std::bad_alloc&) {
                        threw = true;
                    }
                    xf::StopFailing();
                    fa::StopFailing();
                    reached = libxml ? xf::Failed() : fa::Failed();
                }
                const char* allocator = libxml ? "libxml2" : "operator new";
                ASSERT_FALSE(threw) << copying.name << ", " << allocator << " failing at " << n;
                EXPECT_TRUE(SUCCEEDED(result) || result == E_OUTOFMEMORY)
                    << copying.name << ", " << allocator << " failing at " << n << " answered " << std::hex << result;
                EXPECT_EQ(scene.State(), FAILED(result) ? before : after)
                    << copying.name << ", " << allocator << " failing at " << n << " answered " << std::hex << result;
            }
        }
    }
}

}  // namespace
