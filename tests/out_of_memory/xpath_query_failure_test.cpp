// A thread keeps the queries it compiled. A query whose compiling ran out of memory in libxml2
// is kept only whole: the next selection with it, with memory enough, finds what it finds. A
// selection whose evaluation ran out of memory fails: it never answers some of the nodes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <libxml/xpath.h>

#include "out_of_memory/xml_allocation_failure.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/selection.h"
#include "support/seed_sweep.h"

namespace {

namespace xf = xml_allocation_failure;

// The names of the nodes a query selects, or "(failed)".
std::u16string Selected(IXMLDOMNode* node, const ScopedBstr& query)
{
    ComPtr<IXMLDOMNodeList> list;
    if (FAILED(node->selectNodes(query.Get(), list.GetAddressOf())))
        return u"(failed)";
    std::u16string names;
    for (ComPtr<IXMLDOMNode> item; list->nextNode(item.ReleaseAndGetAddressOf()) == S_OK;) {
        ScopedBstr name;
        item->get_nodeName(name.Receive());
        names += std::u16string(name.View()) + u";";
    }
    return names;
}

constexpr std::u16string_view kDocument =
    u"<r xmlns:p=\"urn:p\"><a n=\"1\"><p:b/></a><a n=\"2\"><c/><p:b/></a><d><a n=\"3\"/></d></r>";

// Queries of several steps, predicates and functions, so that compiling them takes many
// allocations of libxml2's.
const char16_t* const kQueries[] = {
    u"/r/a[@n='2']/p:b | //d/a",
    u"//a[count(*) > 1 or @n = 3]/@n",
    u"r/*[position() = last()]//a[not(@m)]",
};

TEST(XPathQueryFailure, AQueryWhoseCompilingRanOutOfMemoryIsNotKeptBroken)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    for (const char16_t* text : kQueries) {
        const ScopedBstr query(text);
        std::u16string expected;
        std::size_t compileAllocations = 0;
        std::thread([&] {
            const ComPtr<IXMLDOMDocument2> doc = xf::Loaded(kDocument);
            expected = Selected(doc.Get(), query);
            std::string rewritten;
            ASSERT_TRUE(msxml::RewriteQuery(std::string(query.View().begin(), query.View().end()), &rewritten));
            const std::size_t before = xf::Allocations();
            xmlXPathFreeCompExpr(xmlXPathCompile(reinterpret_cast<const xmlChar*>(rewritten.c_str())));
            compileAllocations = xf::Allocations() - before;
        }).join();
        ASSERT_NE(expected, u"(failed)");
        ASSERT_NE(expected, u"");
        ASSERT_GT(compileAllocations, 0u);
        for (std::size_t n = 1; n <= compileAllocations; ++n) {
            // A thread of its own for each run: the compiled queries are the thread's.
            std::thread([&] {
                const ComPtr<IXMLDOMDocument2> doc = xf::Loaded(kDocument);
                const ScopedBstr other(u"*");
                Selected(doc.Get(), other);  // the thread's context, made before the failure
                xf::FailNth(n);
                const std::u16string first = Selected(doc.Get(), query);
                xf::StopFailing();
                EXPECT_TRUE(first == expected || first == u"(failed)")
                    << std::string(query.View().begin(), query.View().end()) << " failing at " << n;
                EXPECT_EQ(Selected(doc.Get(), query), expected)
                    << std::string(query.View().begin(), query.View().end()) << " failing at " << n;
            }).join();
        }
    }
}

// A document of 300 elements, and queries over all of them.
std::u16string ManyNodes()
{
    std::u16string text = u"<r>";
    for (int k = 0; k < 300; ++k)
        text += u"<e n=\"" + std::u16string(1, static_cast<char16_t>(u'a' + k % 26)) + u"\"/>";
    return text + u"</r>";
}

std::size_t Length(IXMLDOMNodeList* list)
{
    LONG length = -1;
    list->get_length(&length);
    return static_cast<std::size_t>(length);
}

// The points of a long sweep that run: all where K7140_FULL_XPATH_SWEEP is set to 1, else the
// first ones and every 23rd.
bool Swept(std::size_t n)
{
    static const bool full = k7140::test::WholeNumberVariable("K7140_FULL_XPATH_SWEEP").value_or(0) != 0;
    return full || n <= 40 || n % 23 == 0;
}

// libxml2 2.9.14 reads through a null parser context inside xmlXPathCompiledEval where either of
// the evaluation's first two allocations fails: the sweeps let those two succeed. They are the
// parser context and its stack of ten values, made first once the thread's context and the
// compiled query are there. (The sweeps also let the XPath objects succeed: a literal whose
// copy failed is pushed as null, and a comparison reads through it.)
TEST(XPathQueryFailure, TheAllocationsLetSucceedAreTheEvaluationsParserContext)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    std::thread([&] {
        const ComPtr<IXMLDOMDocument2> doc = xf::Loaded(u"<r><a/></r>");
        const ScopedBstr query(u"//a");
        ASSERT_NE(Selected(doc.Get(), query), u"(failed)");
        xf::FailNth(0);
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(doc->selectNodes(query.Get(), list.GetAddressOf()), S_OK);
        EXPECT_EQ(xf::SizeOfAllocation(1), sizeof(xmlXPathParserContext));
        EXPECT_EQ(xf::SizeOfAllocation(2), 10 * sizeof(xmlXPathObjectPtr));
    }).join();
}

TEST(XPathQueryFailure, ASelectionThatRanOutOfMemoryFailsRatherThanLeaveNodesOut)
{
    ASSERT_TRUE(xf::SetUpLibxml());
    const xf::XmlAllocationHooks hooks;
    std::thread([&] {
        const ComPtr<IXMLDOMDocument2> doc = xf::Loaded(ManyNodes());
        for (const char16_t* text : {u"//*", u"r/e[@n != 'zz']", u"//e | r"}) {
            const ScopedBstr query(text);
            ComPtr<IXMLDOMNodeList> whole;
            ASSERT_EQ(doc->selectNodes(query.Get(), whole.GetAddressOf()), S_OK);
            const std::size_t expected = Length(whole.Get());
            ASSERT_GE(expected, 300u);
            xf::FailNth(0);  // the sizes of a selection whose context and query are there
            const std::size_t before = xf::Allocations();
            ASSERT_EQ(doc->selectNodes(query.Get(), whole.ReleaseAndGetAddressOf()), S_OK);
            const std::size_t made = xf::Allocations() - before;
            std::vector<bool> spared;
            for (std::size_t n = 1; n <= made; ++n)
                spared.push_back(xf::EvaluationCrashesWithout(n));
            bool reached = true;
            for (std::size_t n = 1; reached; ++n) {
                if ((n <= spared.size() && spared[n - 1]) || !Swept(n))
                    continue;
                ComPtr<IXMLDOMNodeList> warm, list;
                ASSERT_EQ(doc->selectNodes(query.Get(), warm.GetAddressOf()), S_OK);  // context and query there
                HRESULT hr = S_OK;
                {
                    const xf::LibxmlLeaksIgnored ignored;
                    xf::FailNth(n);
                    hr = doc->selectNodes(query.Get(), list.GetAddressOf());
                    xf::StopFailing();
                    reached = xf::Failed();
                }
                if (hr == S_OK)
                    EXPECT_EQ(Length(list.Get()), expected) << "failing at " << n;
                else
                    EXPECT_EQ(hr, E_OUTOFMEMORY) << "failing at " << n;
                if (hr == S_OK && reached)
                    ADD_FAILURE() << "S_OK although allocation " << n << " failed";
            }
        }
    }).join();
}

}  // namespace
