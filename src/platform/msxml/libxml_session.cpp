#include "platform/msxml/libxml_session.h"

#include <mutex>

#include <libxml/xmlsave.h>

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

bool AppendNodeText(xmlNode* node, std::string* out)
{
    const std::unique_ptr<xmlBuffer, FreeWith<&xmlBufferFree>> buffer(xmlBufferCreate());
    if (!buffer)
        return false;
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer.get(), "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (save == nullptr)
        return false;
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    out->append(AsChars(xmlBufferContent(buffer.get())), static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    return true;
}

}  // namespace msxml
