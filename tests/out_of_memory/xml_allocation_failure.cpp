/*
 * Puts a counting allocator below the platform's libxml2 counting hooks. On each thread, every
 * malloc, realloc and strdup counts down the armed number and records its size while fewer than
 * 4096 have been made since arming, and answers null when the count reaches zero. Frees, and every
 * allocation that passes, go to the allocator saved at construction. The counters are per thread,
 * while that saved allocator is shared. SetUpLibxml runs first, then XmlAllocationHooks keeps the
 * failing functions in place until it is destroyed.
 */
#include "out_of_memory/xml_allocation_failure.h"

#include <cstring>

#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/xml_allocation_count.h"

namespace xml_allocation_failure {
namespace {

thread_local std::size_t untilFailure = 0;
thread_local bool failed = false;
thread_local std::size_t allocations = 0;
// The sizes of the first allocations since FailNth.
constexpr std::size_t kSizesKept = 4096;
thread_local std::size_t sizes[kSizesKept] = {};
thread_local std::size_t sinceArmed = 0;

// Counts and records the size before the countdown, so sizes are known even when nothing is armed.
// With FailNth(2), the first call takes untilFailure to 1 and passes, and the second takes it to 0
// and fails. Later calls find 0 and pass, so one allocation fails per arming.
bool FailsNow(std::size_t size)
{
    ++allocations;
    if (sinceArmed < kSizesKept)
        sizes[sinceArmed] = size;
    ++sinceArmed;
    if (untilFailure == 0)
        return false;
    if (--untilFailure != 0)
        return false;
    failed = true;
    return true;
}

// The allocator that was below the platform's counting hooks: every allocation that does not
// fail, and every free, goes there.
msxml::XmlAllocator g_below;

void* Malloc(std::size_t size) { return FailsNow(size) ? nullptr : g_below.malloc(size); }
void* Realloc(void* memory, std::size_t size) { return FailsNow(size) ? nullptr : g_below.realloc(memory, size); }
// The size recorded is the length plus the terminator, as a malloc of the copy would ask.
char* Strdup(const char* text) { return FailsNow(std::strlen(text) + 1) ? nullptr : g_below.strdup(text); }
void Free(void* memory) { g_below.free(memory); }

}  // namespace

void FailNth(std::size_t n)
{
    untilFailure = n;
    failed = false;
    sinceArmed = 0;
}

// Answers 0 for a k of 0, past 4096, or past the allocations made since arming.
std::size_t SizeOfAllocation(std::size_t k) { return k >= 1 && k <= kSizesKept && k <= sinceArmed ? sizes[k - 1] : 0; }

bool EvaluationCrashesWithout(std::size_t n)
{
    return n <= 2 || SizeOfAllocation(n) == sizeof(xmlXPathObject);
}

// Leaves failed and the recorded sizes as they are, so Failed and SizeOfAllocation can still be
// read afterwards.
void StopFailing() { untilFailure = 0; }

bool Failed() { return failed; }

std::size_t Allocations() { return allocations; }

bool SetUpLibxml()
{
    ComPtr<IXMLDOMDocument2> doc;
    return SUCCEEDED(MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())));
}

ComPtr<IXMLDOMDocument2> Loaded(std::u16string_view text)
{
    ComPtr<IXMLDOMDocument2> doc;
    MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    doc->loadXML(ScopedBstr(text).Get(), &loaded);
    return doc;
}

XmlAllocationHooks::XmlAllocationHooks()
{
    g_below = msxml::XmlAllocatorBelowCount();
    msxml::XmlAllocator failing;
    failing.free = Free;
    failing.malloc = Malloc;
    failing.realloc = Realloc;
    failing.strdup = Strdup;
    msxml::SetXmlAllocatorBelowCount(failing);
}

XmlAllocationHooks::~XmlAllocationHooks() { msxml::SetXmlAllocatorBelowCount(g_below); }

}  // namespace xml_allocation_failure
