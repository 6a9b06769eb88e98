// Makes one of libxml2's allocations on the calling thread fail, as failing_allocation does for
// operator new: a test puts an allocator of its own below the platform's counting hooks for its
// time (XmlAllocationHooks), so that the platform sees each refusal as it sees memory running
// out. A failing libxml2 allocation answers null, as the C library does.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/msxml/msxml.h"

namespace xml_allocation_failure {

// The nth libxml2 allocation of this thread from now on (1: the next) fails; 0 makes none fail.
void FailNth(std::size_t n);
void StopFailing();
// Whether the allocation armed by the last FailNth was reached.
bool Failed();
// How many libxml2 allocations this thread has asked for while the hooks were in place.
std::size_t Allocations();

// Sets up libxml2 by making a first DOM document, so that an XmlAllocationHooks made after it
// wraps libxml2's own hooks; false when the document could not be made.
bool SetUpLibxml();
// A DOM document loaded from the text (empty where the load failed).
ComPtr<IXMLDOMDocument2> Loaded(std::u16string_view text);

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
