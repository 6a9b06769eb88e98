/*
 * Installs hooks in libxml2 that forward every call to a stored allocator and count, per thread,
 * the allocations it refused. CountXmlAllocations reads libxml2's current hooks, stores them as
 * the allocator below, and only then installs the counting hooks. Tests can swap the stored
 * allocator through SetXmlAllocatorBelowCount while the hooks stay installed.
 */
#include "platform/msxml/xml_allocation_count.h"

#include <atomic>
#include <cstddef>

namespace msxml {
namespace {

// Kept per thread, so a caller can compare the count before and after its own call without other
// threads' refusals moving it.
thread_local unsigned long t_refused = 0;

// Set once before libxml2 allocates; a test may put another below while it runs. (Plain
// pointer types: libxml2's carry allocation attributes, which a template argument drops.)
using FreeFunction = void (*)(void*);
using MallocFunction = void* (*)(std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using StrdupFunction = char* (*)(const char*);
std::atomic<FreeFunction> g_free{nullptr};
std::atomic<MallocFunction> g_malloc{nullptr};
std::atomic<ReallocFunction> g_realloc{nullptr};
std::atomic<StrdupFunction> g_strdup{nullptr};

void CountedFree(void* memory) { g_free.load(std::memory_order_acquire)(memory); }

void* CountedMalloc(std::size_t size)
{
    void* memory = g_malloc.load(std::memory_order_acquire)(size);
    if (memory == nullptr)
        ++t_refused;
    return memory;
}

void* CountedRealloc(void* memory, std::size_t size)
{
    void* moved = g_realloc.load(std::memory_order_acquire)(memory, size);
    // A realloc to size zero may return null without any refusal, so that case is not counted.
    if (moved == nullptr && size != 0)
        ++t_refused;
    return moved;
}

char* CountedStrdup(const char* text)
{
    char* copy = g_strdup.load(std::memory_order_acquire)(text);
    // A null copy counts as a refusal only when there was text to copy.
    if (copy == nullptr && text != nullptr)
        ++t_refused;
    return copy;
}

}  // namespace

void CountXmlAllocations()
{
    XmlAllocator below;
    xmlMemGet(&below.free, &below.malloc, &below.realloc, &below.strdup);
    // The allocator below is stored before the hooks are installed, so no hooked call ever loads a
    // null function pointer.
    SetXmlAllocatorBelowCount(below);
    xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
}

unsigned long RefusedXmlAllocations() { return t_refused; }

XmlAllocator XmlAllocatorBelowCount()
{
    XmlAllocator below;
    below.free = g_free.load(std::memory_order_acquire);
    below.malloc = g_malloc.load(std::memory_order_acquire);
    below.realloc = g_realloc.load(std::memory_order_acquire);
    below.strdup = g_strdup.load(std::memory_order_acquire);
    return below;
}

void SetXmlAllocatorBelowCount(const XmlAllocator& allocator)
{
    g_free.store(allocator.free, std::memory_order_release);
    g_malloc.store(allocator.malloc, std::memory_order_release);
    g_realloc.store(allocator.realloc, std::memory_order_release);
    g_strdup.store(allocator.strdup, std::memory_order_release);
}

}  // namespace msxml
