// libxml2 allocates through hooks that count, for each thread, every allocation the allocator
// below them refused. libxml2 does not report each of them: it may answer a node without its
// name, an evaluation without some of its nodes, or a write with a part left out. A call whose
// thread's count moved while it ran had memory run out in libxml2, whatever libxml2 answered.
#pragma once

#include <libxml/xmlmemory.h>

namespace msxml {

// Puts the counting hooks over the allocator in place (the block cache where it is on, else
// libxml2's own); once, before libxml2 is initialised.
void CountXmlAllocations();

// How many of libxml2's allocations were refused on the calling thread.
unsigned long RefusedXmlAllocations();

// The allocator below the counting hooks. Tests put one below that refuses on purpose, so that
// the DOM sees each refusal as it would see memory running out; what it does not refuse, and
// every free, it passes to the one it replaced.
struct XmlAllocator {
    xmlFreeFunc free = nullptr;
    xmlMallocFunc malloc = nullptr;
    xmlReallocFunc realloc = nullptr;
    xmlStrdupFunc strdup = nullptr;
};
XmlAllocator XmlAllocatorBelowCount();
void SetXmlAllocatorBelowCount(const XmlAllocator& allocator);

}  // namespace msxml
