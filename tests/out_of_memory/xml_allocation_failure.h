// Makes one of libxml2's allocations on the calling thread fail, as failing_allocation does for
// operator new: libxml2 allocates through hooks of its own, which a test installs for its time
// (XmlAllocationHooks) around whatever hooks were there. A failing libxml2 allocation answers
// null, as libxml2's allocator does when memory runs out.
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
// up (after the first DOM document), so that its own hooks are the ones wrapped.
class XmlAllocationHooks {
public:
    XmlAllocationHooks();
    ~XmlAllocationHooks();
    XmlAllocationHooks(const XmlAllocationHooks&) = delete;
    XmlAllocationHooks& operator=(const XmlAllocationHooks&) = delete;
};

}  // namespace xml_allocation_failure
