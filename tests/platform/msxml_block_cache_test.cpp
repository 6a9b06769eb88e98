// The small blocks libxml2 frees stay with the thread for its next document, up to a bound: a
// document built again of the same sizes takes them rather than the C library's heap.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/xml_block_cache.h"
#include "platform/msxml_test_documents.h"

namespace {

#if defined(__has_feature)
#define K7140_TEST_HAS_FEATURE(feature) __has_feature(feature)
#else
#define K7140_TEST_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || K7140_TEST_HAS_FEATURE(address_sanitizer)
constexpr bool kBlocksKept = false;  // every block goes back, for the sanitizer's checks
#else
constexpr bool kBlocksKept = true;
#endif

// A document built element by element, as the DTM builds its parameter document, then freed.
void BuildAndFree(int elements)
{
    ComPtr<IXMLDOMDocument2> doc = msxml_test::NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(S_OK, doc->loadXML(ScopedBstr(u"<r xmlns:p=\"urn:p\"/>"), &loaded));
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(S_OK, doc->get_documentElement(root.GetAddressOf()));
    const ScopedBstr name(u"p:e"), space(u"urn:p"), attribute(u"value");
    for (int i = 0; i < elements; ++i) {
        ComPtr<IXMLDOMNode> created;
        ASSERT_EQ(S_OK, doc->createNode(ScopedVariant(LONG{NODE_ELEMENT}).Get(), name.Get(), space.Get(),
                                        created.GetAddressOf()));
        ComPtr<IXMLDOMElement> element;
        ASSERT_EQ(S_OK, created.As(&element));
        const std::string n = std::to_string(i % 10);
        ASSERT_EQ(S_OK, element->setAttribute(attribute.Get(), ScopedVariant(std::u16string(n.begin(), n.end())).Get()));
        ASSERT_EQ(S_OK, root->appendChild(created.Get(), nullptr));
    }
}

TEST(MsxmlBlockCache, ADocumentBuiltAgainTakesTheBlocksTheLastOneFreed)
{
    if (!kBlocksKept)
        GTEST_SKIP() << "blocks go back to the C library under AddressSanitizer";
    std::thread([] {
        BuildAndFree(500);
        const msxml::XmlBlockCacheContents kept = msxml::ThreadXmlBlockCache();
        EXPECT_GE(kept.blocks, 3u * 500);  // at least element, attribute and text of each
        BuildAndFree(500);
        EXPECT_EQ(kept.blocks, msxml::ThreadXmlBlockCache().blocks);  // taken and kept again, none more
        EXPECT_EQ(kept.bytes, msxml::ThreadXmlBlockCache().bytes);
    }).join();
}

TEST(MsxmlBlockCache, AThreadKeepsNoMoreThanItsBound)
{
    if (!kBlocksKept)
        GTEST_SKIP() << "blocks go back to the C library under AddressSanitizer";
    std::thread([] {
        BuildAndFree(10000);  // some 4 MiB of blocks
        const msxml::XmlBlockCacheContents kept = msxml::ThreadXmlBlockCache();
        EXPECT_LE(kept.bytes, msxml::kMostXmlBlockCacheBytes);
        EXPECT_GT(kept.bytes, msxml::kMostXmlBlockCacheBytes - 512);
    }).join();
}

}  // namespace
