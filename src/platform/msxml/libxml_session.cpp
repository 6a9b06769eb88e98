#include "platform/msxml/libxml_session.h"

#include <mutex>

#include <libxml/parser.h>

namespace msxml {
namespace {
// libxml2 reports through these unless a caller asks for its errors; the DOM takes
// errors from the parser context instead, so nothing is printed.
void SilentGeneric(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}
}  // namespace

void EnsureLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    // The error handlers are per thread in libxml2.
    thread_local bool silenced = false;
    if (!silenced) {
        xmlSetGenericErrorFunc(nullptr, SilentGeneric);
        xmlSetStructuredErrorFunc(nullptr, SilentStructured);
        silenced = true;
    }
}

}  // namespace msxml
