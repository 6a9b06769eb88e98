// What the DOM copies with libxml2 (a node moved in from another document, a clone, the copy
// an element is written from) when one of libxml2's allocations fails. libxml2 then answers a
// copy with parts left out: a name, an attribute, a text, a subtree. The call fails and
// changes nothing, or does all it does; never does it answer success with less.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "out_of_memory/xml_allocation_failure.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"

#if defined(__SANITIZE_ADDRESS__)
#define K7140_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K7140_LEAK_CHECKS 1
#endif
#endif
#if defined(K7140_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

namespace xf = xml_allocation_failure;

// libxml2 loses what it had copied of a subtree when a later allocation of the copy fails: a
// leak of libxml2's own, out of the DOM's reach, which the leak checker is not to report.
class LibxmlLeaksIgnored {
public:
    LibxmlLeaksIgnored()
    {
#if defined(K7140_LEAK_CHECKS)
        __lsan_disable();
#endif
    }
    ~LibxmlLeaksIgnored()
    {
#if defined(K7140_LEAK_CHECKS)
        __lsan_enable();
#endif
    }
    LibxmlLeaksIgnored(const LibxmlLeaksIgnored&) = delete;
    LibxmlLeaksIgnored& operator=(const LibxmlLeaksIgnored&) = delete;
};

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
    // What the call hands back, or the text it writes.
    ComPtr<IXMLDOMNode> out;
    ScopedBstr text;

    std::u16string State()
    {
        return XmlOf(doc.Get()) + u"|" + XmlOf(other.Get()) + u"|" + (out ? XmlOf(out.Get()) : std::u16string(text.View()));
    }
};

struct Copying {
    const char* name;
    std::function<HRESULT(Scene&)> call;
};

const Copying kCopyings[] = {
    {"appendChild of another document's element",
     [](Scene& s) { return s.root->appendChild(s.item.Get(), s.out.GetAddressOf()); }},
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
        bool reached = true;
        for (std::size_t n = 1; reached; ++n) {
            Scene scene;
            HRESULT result = S_OK;
            {
                const LibxmlLeaksIgnored ignored;
                xf::FailNth(n);
                result = copying.call(scene);
                xf::StopFailing();
                reached = xf::Failed();
            }
            EXPECT_EQ(scene.State(), FAILED(result) ? before : after)
                << copying.name << ", failing at " << n << " answered " << std::hex << result;
        }
    }
}

}  // namespace
