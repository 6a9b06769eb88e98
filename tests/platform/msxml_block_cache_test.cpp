// The small blocks libxml2 frees stay with the thread for its next document, up to a bound: a
// document built again of the same sizes takes them rather than the C library's heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include <libxml/xmlmemory.h>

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

}  // namespace

#if defined(__SANITIZE_THREAD__) || K7140_TEST_HAS_FEATURE(thread_sanitizer)
// ThreadSanitizer's allocator ends the process on a request it cannot serve, where the C library
// answers null; the tests of the cache's refusals need the C library's answer.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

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

// The first build of a document leaves what libxml2 and the DOM keep for the next one (a
// dictionary entry, a buffer grown once) outside the cache; from the second build on, every
// build asks for the same blocks, takes them from the cache and gives them back to it.
TEST(MsxmlBlockCache, ADocumentBuiltAgainTakesTheBlocksTheLastOneFreed)
{
    if (!kBlocksKept)
        GTEST_SKIP() << "blocks go back to the C library under AddressSanitizer";
    std::thread([] {
        BuildAndFree(500);
        EXPECT_GE(msxml::ThreadXmlBlockCache().blocks, 3u * 500);  // at least element, attribute and text of each

        const msxml::XmlBlockCacheContents before = msxml::ThreadXmlBlockCache();
        BuildAndFree(500);
        const msxml::XmlBlockCacheContents second = msxml::ThreadXmlBlockCache();
        const std::size_t taken = second.taken - before.taken;
        const std::size_t passed = second.passed - before.passed;
        EXPECT_GE(taken * 10, (taken + passed) * 9) << taken << " taken from the cache, " << passed << " passed on";

        for (int build = 3; build <= 10; ++build) {
            BuildAndFree(500);
            EXPECT_EQ(second.blocks, msxml::ThreadXmlBlockCache().blocks) << "build " << build;
            EXPECT_EQ(second.bytes, msxml::ThreadXmlBlockCache().bytes) << "build " << build;
        }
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

TEST(MsxmlBlockCache, AThreadThatEndsGivesBackWhatItKept)
{
    if (!kBlocksKept)
        GTEST_SKIP() << "blocks go back to the C library under AddressSanitizer";
    const std::size_t before = msxml::ProcessXmlBlockCacheBlocks();
    std::thread([before] {
        BuildAndFree(500);
        EXPECT_GE(msxml::ProcessXmlBlockCacheBlocks(), before + 3u * 500);
    }).join();
    EXPECT_EQ(before, msxml::ProcessXmlBlockCacheBlocks());
}

// A size near SIZE_MAX must not wrap into a small class: the C library refuses it, and so must
// the cache, for a new block and for a block grown.
TEST(MsxmlBlockCache, RefusesWhatTheCLibraryRefuses)
{
    if (!kBlocksKept)
        GTEST_SKIP() << "blocks go back to the C library under AddressSanitizer";
    std::thread([] {
        BuildAndFree(10);  // libxml2 allocates through the cache from here on
        for (std::size_t k = 0; k <= 300; ++k) {
            EXPECT_EQ(nullptr, xmlMalloc(SIZE_MAX - k)) << "SIZE_MAX - " << k;
            EXPECT_EQ(nullptr, xmlMallocAtomic(SIZE_MAX - k)) << "SIZE_MAX - " << k;
        }
        EXPECT_EQ(nullptr, xmlMalloc(SIZE_MAX / 2 + 1));
        void* block = xmlMalloc(16);
        ASSERT_NE(nullptr, block);
        std::memset(block, 0x5a, 16);
        EXPECT_EQ(nullptr, xmlRealloc(block, SIZE_MAX - 6));
        EXPECT_EQ(0x5a, static_cast<unsigned char*>(block)[15]);  // still the caller's, unchanged
        xmlFree(block);
    }).join();
}

}  // namespace
