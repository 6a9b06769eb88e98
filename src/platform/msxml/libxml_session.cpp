#include "platform/msxml/libxml_session.h"

#include <limits>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <libxml/xmlsave.h>

namespace msxml {
namespace {
// libxml2 reports through these unless a caller asks for its errors; the DOM takes
// errors from the parser context instead, so nothing is printed.
void SilentGeneric(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

// Keeps the first error of a parse: later ones are consequences of it.
void KeepFirstError(void* context, xmlErrorPtr error)
{
    auto* first = static_cast<XmlReadError*>(static_cast<xmlParserCtxt*>(context)->_private);
    if (first == nullptr || first->set || error == nullptr || error->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->code = error->code;
    first->line = error->line;
    first->column = error->int2;
    first->message = error->message != nullptr ? error->message : "";
}

// Called once the parser has read "<!DOCTYPE name" and its external id, before any
// declaration of the internal subset: the parse ends here.
void RefuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    auto* first = static_cast<XmlReadError*>(ctxt->_private);
    if (first != nullptr && !first->set) {
        first->set = true;
        first->documentType = true;
        first->line = ctxt->input != nullptr ? ctxt->input->line : 0;
        first->column = ctxt->input != nullptr ? ctxt->input->col : 0;
        first->message = "DTD is prohibited.";
    }
    xmlStopParser(ctxt);
}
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

XmlDocHolder ReadXmlText(std::string_view text, const char* encoding, int options, XmlReadError* error)
{
    EnsureLibxml();
    *error = {};
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;  // beyond what libxml2 reads in one piece
    const XmlParserCtxtHolder ctxt(xmlNewParserCtxt());
    if (!ctxt)
        return nullptr;
    ctxt->_private = error;
    ctxt->sax->serror = KeepFirstError;
    ctxt->sax->internalSubset = RefuseDocumentType;
    XmlDocHolder doc(
        xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, encoding, options));
    ctxt->_private = nullptr;
    if (!ctxt->wellFormed || error->documentType)
        doc.reset();
    return doc;
}

namespace {

// The text of a namespace name as it must stand between double quotes.
std::string EscapedNamespaceName(std::string_view href)
{
    std::string out;
    for (char c : href) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// libxml2 writes a namespace declaration's name as it is, where an attribute's value is
// escaped: for the time of one write, every declaration of the subtree whose name needs
// escaping holds its escaped text (which has no double quote, so libxml2 writes it
// between double quotes unchanged), and gets its own name back afterwards.
class EscapedNamespaceNames {
public:
    explicit EscapedNamespaceNames(xmlNode* top)
    {
        if (top->type != XML_ELEMENT_NODE && top->type != XML_DOCUMENT_FRAG_NODE)
            return;
        // Walks the subtree without recursion: its depth is the document's to decide.
        for (xmlNode* node = top; node != nullptr; node = NextInSubtree(top, node)) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            for (xmlNs* declared = node->nsDef; declared != nullptr; declared = declared->next) {
                if (declared->href == nullptr)
                    continue;
                const std::string_view href = AsChars(declared->href);
                if (href.find_first_of("&<>\"\t\n\r") == std::string_view::npos)
                    continue;
                xmlChar* escaped = xmlStrdup(AsXmlChars(EscapedNamespaceName(href).c_str()));
                if (escaped == nullptr)
                    continue;
                swapped_.push_back({declared, declared->href});
                declared->href = escaped;
            }
        }
    }
    ~EscapedNamespaceNames()
    {
        for (const auto& [declared, original] : swapped_) {
            xmlFree(const_cast<xmlChar*>(declared->href));
            declared->href = original;
        }
    }
    EscapedNamespaceNames(const EscapedNamespaceNames&) = delete;
    EscapedNamespaceNames& operator=(const EscapedNamespaceNames&) = delete;

private:
    static xmlNode* NextInSubtree(xmlNode* top, xmlNode* node)
    {
        if (node->children != nullptr && node->type != XML_ENTITY_REF_NODE)
            return node->children;
        while (node != top && node->next == nullptr)
            node = node->parent;
        return node == top ? nullptr : node->next;
    }

    std::vector<std::pair<xmlNs*, const xmlChar*>> swapped_;
};

}  // namespace

namespace {

// Where the writer puts its text: straight at the end of the caller's string, with no
// buffer of libxml2's own between them.
int AppendWritten(void* context, const char* text, int length)
{
    try {
        static_cast<std::string*>(context)->append(text, static_cast<std::size_t>(length));
        return length;
    } catch (...) {
        return -1;  // libxml2 ends the write
    }
}

}  // namespace

bool AppendNodeText(xmlNode* node, std::string* out)
{
    xmlSaveCtxt* save = xmlSaveToIO(AppendWritten, nullptr, out, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (save == nullptr)
        return false;
    const EscapedNamespaceNames escaped(node);
    xmlSaveTree(save, node);
    return xmlSaveClose(save) >= 0;
}

}  // namespace msxml
