// Makes one of libxml2's allocations on the calling thread fail, as failing_allocation does for
// operator new: a test puts an allocator of its own below the platform's counting hooks for its
// time (XmlAllocationHooks), so that the platform sees each refusal as it sees memory running
// out. A failing libxml2 allocation answers null, as the C library does.
#pragma once

#include <cstddef>
#include <string_view>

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

namespace xml_allocation_failure {

// The nth libxml2 allocation of this thread from now on (1: the next) fails; 0 makes none fail.
void FailNth(std::size_t n);
void StopFailing();
// Whether the allocation armed by the last FailNth was reached.
bool Failed();
// The size the kth libxml2 allocation of this thread since the last FailNth asked for (1: the
// first, up to 4096; 0 for one not made).
std::size_t SizeOfAllocation(std::size_t k);
// libxml2 2.9.14 reads through a null pointer where some allocations of an XPath evaluation
// fail: the first two of an evaluation (its parser context, and the stack of values of that
// context), and an XPath object (the copy of a literal of the query pushed on that stack). The
// sweeps let those succeed. Whether the nth allocation of a selection whose thread has its
// XPath context and compiled query is one of them, as a run of that selection without failure
// (FailNth(0)) recorded the sizes.
bool EvaluationCrashesWithout(std::size_t n);
// How many libxml2 allocations this thread has asked for while the hooks were in place.
std::size_t Allocations();

// Sets up libxml2 by making a first DOM document, so that an XmlAllocationHooks made after it
// wraps libxml2's own hooks; false when the document could not be made.
bool SetUpLibxml();
// A DOM document loaded from the text (empty where the load failed).
ComPtr<IXMLDOMDocument2> Loaded(std::u16string_view text);

// libxml2 loses what it had made when a later allocation fails (what it had copied of a subtree,
// the node sets of an evaluation): a leak of libxml2's own, out of the DOM's reach, which the
// leak checker is not to report for the scope of a call made to fail.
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

// libxml2 allocates through the countdown for the life of the object. Made once libxml2 is set
// up (after the first DOM document), so that the platform's counting hooks are above it.
class XmlAllocationHooks {
public:
    XmlAllocationHooks();
    ~XmlAllocationHooks();
    XmlAllocationHooks(const XmlAllocationHooks&) = delete;
    XmlAllocationHooks& operator=(const XmlAllocationHooks&) = delete;
};

}  // namespace xml_allocation_failure
