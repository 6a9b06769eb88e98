// A thread keeps the queries it compiled. A query whose compiling ran out of memory in libxml2
// is kept only whole: the next selection with it, with memory enough, finds what it finds.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <libxml/xpath.h>

#include "out_of_memory/xml_allocation_failure.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/selection.h"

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

}  // namespace
