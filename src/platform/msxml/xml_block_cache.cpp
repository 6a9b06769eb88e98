#include "platform/msxml/xml_block_cache.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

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

constexpr std::size_t BytesOfClass(std::size_t c) { return 16 * c + 8; }
constexpr std::size_t kLargestClassBytes = BytesOfClass(kClasses - 1);

// kClasses for a request no class holds: it goes to the C library as it was asked, so that the
// library refuses what it would refuse (a size near SIZE_MAX must not wrap into a small class).
std::size_t ClassOfRequest(std::size_t size)
{
    if (size > kLargestClassBytes)
        return kClasses;
    return size <= 24 ? 1 : (size - 8 + 15) / 16;
}
std::size_t ClassOfBlock(std::size_t usable) { return usable < 24 ? 0 : (usable - 8) / 16; }

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so that it can be reached until the thread's very end: libxml2's
// own clean-up of a thread frees blocks after the C++ thread-local objects have gone.
// The counts are written by their own thread only; other threads read them for the process's
// figure, hence relaxed atomics (plain loads and stores on the machines we build for).
struct ThreadBlocks {
    FreeBlock* lists[kClasses];
    std::atomic<std::size_t> counts[kClasses];
    std::size_t bytes;
    std::size_t taken;   // small requests served from the lists
    std::size_t passed;  // small requests passed to the C library
    bool open;           // the closer below is in place and the thread is listed
    bool closed;         // the thread is ending: blocks go back to the C library
    ThreadBlocks* nextListed;
};
static_assert(std::is_trivially_destructible_v<ThreadBlocks>);
thread_local ThreadBlocks t_blocks{};

void Add(std::atomic<std::size_t>& count, std::size_t n)
{
    count.store(count.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// The threads that keep blocks, for the process's figure. Reached from a thread's end, which may
// come after static destruction (a thread detached at exit), so it is never destroyed. Reached
// from libxml2's free hook, which no exception may leave, so it is made in static storage
// rather than allocated.
struct ListedThreads {
    std::mutex lock;
    ThreadBlocks* first = nullptr;
    std::size_t keptByEndedThreads = 0;  // blocks a thread still held when it was unlisted
};
ListedThreads& Listed()
{
    alignas(ListedThreads) static unsigned char storage[sizeof(ListedThreads)];
    static ListedThreads* const listed = new (storage) ListedThreads;
    return *listed;
}

std::size_t KeptBlocks(const ThreadBlocks& blocks)
{
    std::size_t n = 0;
    for (const auto& count : blocks.counts)
        n += count.load(std::memory_order_relaxed);
    return n;
}

void List(ThreadBlocks& blocks)
{
    ListedThreads& listed = Listed();
    const std::lock_guard<std::mutex> guard(listed.lock);
    blocks.nextListed = listed.first;
    listed.first = &blocks;
}

void Unlist(ThreadBlocks& blocks)
{
    ListedThreads& listed = Listed();
    const std::lock_guard<std::mutex> guard(listed.lock);
    for (ThreadBlocks** link = &listed.first; *link != nullptr; link = &(*link)->nextListed) {
        if (*link == &blocks) {
            *link = blocks.nextListed;
            break;
        }
    }
    listed.keptByEndedThreads += KeptBlocks(blocks);
}

void GiveBackAll(ThreadBlocks& blocks)
{
    for (std::size_t c = 0; c < kClasses; ++c) {
        while (FreeBlock* block = blocks.lists[c]) {
            blocks.lists[c] = block->next;
            std::free(block);
        }
        blocks.counts[c].store(0, std::memory_order_relaxed);
    }
    blocks.bytes = 0;
}

// Gives the thread's blocks back when it ends.
struct Closer {
    ~Closer()
    {
        t_blocks.closed = true;
        GiveBackAll(t_blocks);
        Unlist(t_blocks);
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
        Add(blocks.counts[c], std::size_t(0) - 1);
        blocks.bytes -= BytesOfClass(c);
        ++blocks.taken;
        return block;
    }
    if (c >= kClasses)
        return std::malloc(size);
    // A block of the class's whole room: freed, it is kept in that class again, also where
    // malloc_usable_size answers the size asked for rather than the room (the sanitizers).
    ++blocks.passed;
    return std::malloc(BytesOfClass(c));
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
        List(blocks);
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = blocks.lists[c];
    blocks.lists[c] = block;
    Add(blocks.counts[c], 1);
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
    contents.blocks = KeptBlocks(t_blocks);
    contents.bytes = t_blocks.bytes;
    contents.taken = t_blocks.taken;
    contents.passed = t_blocks.passed;
    return contents;
}

std::size_t ProcessXmlBlockCacheBlocks()
{
    ListedThreads& listed = Listed();
    const std::lock_guard<std::mutex> guard(listed.lock);
    std::size_t n = listed.keptByEndedThreads;
    for (const ThreadBlocks* blocks = listed.first; blocks != nullptr; blocks = blocks->nextListed)
        n += KeptBlocks(*blocks);
    return n;
}

}  // namespace msxml
