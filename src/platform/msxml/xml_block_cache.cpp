#include "platform/msxml/xml_block_cache.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include <libxml/xmlmemory.h>

namespace msxml {
namespace {

// clang names its sanitizers through __has_feature, g++ through __SANITIZE_*__ macros.
#if defined(__has_feature)
#define K7140_XML_HAS_FEATURE(feature) __has_feature(feature)
#else
#define K7140_XML_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || K7140_XML_HAS_FEATURE(address_sanitizer)
constexpr bool kCacheBlocks = false;
#else
constexpr bool kCacheBlocks = true;
#endif

// Blocks are kept by the room they offer in steps of 16 bytes, as the C library hands them out
// (24, 40, 56 ... usable bytes): class c holds blocks with at least 16 c + 8 bytes. Nodes,
// attributes and short texts are smaller than the largest class; anything larger goes back
// to the C library at once.
constexpr std::size_t kClasses = 17;  // 1 to 16; 0 unused

std::size_t ClassOfRequest(std::size_t size) { return size <= 24 ? 1 : (size - 8 + 15) / 16; }
std::size_t ClassOfBlock(std::size_t usable) { return usable < 24 ? 0 : (usable - 8) / 16; }
std::size_t BytesOfClass(std::size_t c) { return 16 * c + 8; }

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so that it can be reached until the thread's very end: libxml2's
// own clean-up of a thread frees blocks after the C++ thread-local objects have gone.
struct ThreadBlocks {
    FreeBlock* lists[kClasses];
    std::size_t counts[kClasses];
    std::size_t bytes;
    bool open;    // the closer below is in place
    bool closed;  // the thread is ending: blocks go back to the C library
};
thread_local ThreadBlocks t_blocks{};

void GiveBackAll(ThreadBlocks& blocks)
{
    for (std::size_t c = 0; c < kClasses; ++c) {
        while (FreeBlock* block = blocks.lists[c]) {
            blocks.lists[c] = block->next;
            std::free(block);
        }
        blocks.counts[c] = 0;
    }
    blocks.bytes = 0;
}

// Gives the thread's blocks back when it ends.
struct Closer {
    ~Closer()
    {
        t_blocks.closed = true;
        GiveBackAll(t_blocks);
    }
};

void* Allocate(std::size_t size)
{
    ThreadBlocks& blocks = t_blocks;
    const std::size_t c = ClassOfRequest(size);
    if (c < kClasses && blocks.lists[c] != nullptr) {
        FreeBlock* block = blocks.lists[c];
        blocks.lists[c] = block->next;
        // The blocks were freed some time ago: the next one is fetched while this one is used.
        if (block->next != nullptr)
            __builtin_prefetch(block->next);
        --blocks.counts[c];
        blocks.bytes -= BytesOfClass(c);
        return block;
    }
    // A block of the class's whole room: freed, it is kept in that class again, also where
    // malloc_usable_size answers the size asked for rather than the room (the sanitizers).
    return std::malloc(c < kClasses ? BytesOfClass(c) : size);
}

void Free(void* memory)
{
    if (memory == nullptr)
        return;
    ThreadBlocks& blocks = t_blocks;
    const std::size_t c = ClassOfBlock(malloc_usable_size(memory));
    if (c == 0 || c >= kClasses || blocks.closed || blocks.bytes + BytesOfClass(c) > kMostXmlBlockCacheBytes) {
        std::free(memory);
        return;
    }
    if (!blocks.open) {
        thread_local Closer closer;  // constructed on the thread's first kept block
        blocks.open = true;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = blocks.lists[c];
    blocks.lists[c] = block;
    ++blocks.counts[c];
    blocks.bytes += BytesOfClass(c);
}

void* Reallocate(void* memory, std::size_t size) { return std::realloc(memory, size); }

char* Duplicate(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocate(size));
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

}  // namespace

void UseXmlBlockCache()
{
    if (kCacheBlocks)
        xmlMemSetup(Free, Allocate, Reallocate, Duplicate);
}

XmlBlockCacheContents ThreadXmlBlockCache()
{
    XmlBlockCacheContents contents;
    for (std::size_t c = 0; c < kClasses; ++c)
        contents.blocks += t_blocks.counts[c];
    contents.bytes = t_blocks.bytes;
    return contents;
}

}  // namespace msxml
