#include "platform/msxml/libxml_session.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include <libxml/xmlIO.h>

#include "platform/msxml/xml_allocation_count.h"
#include "platform/msxml/xml_block_cache.h"

namespace msxml {
namespace {
// libxml2 refuses a text node that grows beyond its limit (10 MB without XML_PARSE_HUGE) with
// the code of memory that ran out, and leaves the parse well-formed with the text left out. It
// is a document beyond what the parser takes, as a name or a value beyond its limit is.
bool IsTextBeyondLimit(const xmlError* error)
{
    return error->code == XML_ERR_NO_MEMORY && error->message != nullptr &&
           std::strstr(error->message, "huge text node") != nullptr;
}

// libxml2 reports through these unless a caller asks for its errors; the DOM takes
// errors from the parser context instead, so nothing is printed.
void SilentGeneric(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

// The parser's callbacks run inside libxml2's C code, which no exception may cross: one that
// cannot keep what it was told stops the parse, which then ran out of memory.
void KeepMessage(xmlParserCtxt* ctxt, XmlReadError* first, const char* message)
{
    try {
        first->message = message;
    } catch (const std::bad_alloc&) {
        first->outOfMemory = true;
        xmlStopParser(ctxt);
    }
}

// Keeps the first error of a parse: later ones are consequences of it.
void KeepFirstError(void* context, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    if (error != nullptr && IsTextBeyondLimit(error))
        ctxt->wellFormed = 0;  // the text was dropped: the parse gives no tree
    auto* first = static_cast<XmlReadError*>(ctxt->_private);
    if (first == nullptr || first->set || error == nullptr || error->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->code = error->code;
    first->line = error->line;
    first->column = error->int2;
    KeepMessage(ctxt, first, error->message != nullptr ? error->message : "");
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
        KeepMessage(ctxt, first, "DTD is prohibited.");
    }
    xmlStopParser(ctxt);
}
}  // namespace

void EnsureLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UseXmlBlockCache();
        CountXmlAllocations();
        xmlInitParser();
    });
    // The error handlers are per thread in libxml2.
    thread_local bool silenced = false;
    if (!silenced) {
        xmlSetGenericErrorFunc(nullptr, SilentGeneric);
        xmlSetStructuredErrorFunc(nullptr, SilentStructured);
        silenced = true;
    }
}

// Read around every DOM call, so kept to the thread's count: before the counting hooks are set
// up the count is 0, and it moves only through them.
unsigned long XmlRefusals() { return RefusedXmlAllocations(); }

namespace {

// Whether a text node, comment, CDATA section or processing instruction lost its text.
bool LostContent(const xmlNode* source, const xmlNode* copy)
{
    switch (source->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return source->content != nullptr && copy->content == nullptr;
    default: return false;
    }
}

bool Named(const xmlNode* source) { return source->type == XML_ELEMENT_NODE || source->type == XML_ATTRIBUTE_NODE || source->type == XML_PI_NODE; }

// Whether copy holds every part of source (down to `depth` levels of children, all for -1):
// each name, each text that was there, each attribute and child. Walks without recursion.
bool CopiedWhole(xmlNode* source, xmlNode* copy, bool children)
{
    if (source->type != copy->type || (Named(source) && copy->name == nullptr) || LostContent(source, copy))
        return false;
    if (source->type == XML_ELEMENT_NODE) {
        const xmlAttr* a = source->properties;
        const xmlAttr* b = copy->properties;
        for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
            if (b->name == nullptr)
                return false;
            const xmlNode* x = a->children;
            const xmlNode* y = b->children;
            for (; x != nullptr && y != nullptr; x = x->next, y = y->next)
                if (LostContent(x, y))
                    return false;
            if (x != nullptr || y != nullptr)
                return false;
        }
        if (a != nullptr || b != nullptr)
            return false;
    } else if (source->type == XML_ATTRIBUTE_NODE) {
        const xmlNode* x = source->children;
        const xmlNode* y = copy->children;
        for (; x != nullptr && y != nullptr; x = x->next, y = y->next)
            if (LostContent(x, y))
                return false;
        return x == nullptr && y == nullptr;
    }
    if (!children || source->type != XML_ELEMENT_NODE)
        return true;
    // The subtrees side by side, in document order.
    xmlNode* s = source->children;
    xmlNode* c = copy->children;
    while (s != nullptr || c != nullptr) {
        if (s == nullptr || c == nullptr || !CopiedWhole(s, c, false))
            return false;
        if (s->type == XML_ELEMENT_NODE && (s->children != nullptr || c->children != nullptr)) {
            s = s->children;
            c = c->children;
            continue;
        }
        while (s->next == nullptr && s->parent != source) {
            if (c->next != nullptr || c->parent == copy)
                return false;
            s = s->parent;
            c = c->parent;
        }
        if ((s->next == nullptr) != (c->next == nullptr))
            return false;
        s = s->next;
        c = c->next;
    }
    return true;
}

}  // namespace

xmlNode* CopyWhole(xmlNode* node, xmlDoc* doc, int extended)
{
    const unsigned long refusedBefore = XmlRefusals();
    xmlNode* copy = xmlDocCopyNode(node, doc, extended);
    if (copy == nullptr || (XmlRefusals() == refusedBefore && CopiedWhole(node, copy, extended == 1)))
        return copy;
    if (copy->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttr*>(copy));
    else
        xmlFreeNode(copy);
    return nullptr;
}

XmlDocHolder ReadXmlText(std::string_view text, const char* encoding, int options, XmlReadError* error)
{
    EnsureLibxml();
    *error = {};
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;  // beyond what libxml2 reads in one piece
    const unsigned long refusedBefore = XmlRefusals();
    const XmlParserCtxtHolder ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        error->outOfMemory = true;
        return nullptr;
    }
    ctxt->_private = error;
    ctxt->sax->serror = KeepFirstError;
    ctxt->sax->internalSubset = RefuseDocumentType;
    XmlDocHolder doc(
        xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, encoding, options));
    ctxt->_private = nullptr;
    if (XmlRefusals() != refusedBefore)
        error->outOfMemory = true;
    if (error->outOfMemory || !ctxt->wellFormed || error->documentType)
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

// The subtree's elements in document order, without recursion: the depth is the
// document's to decide.
xmlNode* NextInSubtree(xmlNode* top, xmlNode* node)
{
    if (node->children != nullptr && node->type == XML_ELEMENT_NODE)
        return node->children;
    while (node != top && node->next == nullptr)
        node = node->parent;
    return node == top ? nullptr : node->next;
}

bool NeedsEscaping(const xmlNs* declared)
{
    return declared->href != nullptr &&
           std::string_view(AsChars(declared->href)).find_first_of("&<>\"\t\n\r") != std::string_view::npos;
}

// Whether a declaration in the subtree of top has a namespace name that must be escaped.
bool HasNameToEscape(xmlNode* top)
{
    if (top->type != XML_ELEMENT_NODE)
        return false;
    for (xmlNode* node = top; node != nullptr; node = NextInSubtree(top, node))
        if (node->type == XML_ELEMENT_NODE)
            for (const xmlNs* declared = node->nsDef; declared != nullptr; declared = declared->next)
                if (NeedsEscaping(declared))
                    return true;
    return false;
}

// libxml2 writes a namespace declaration's name as it is, where an attribute's value is
// escaped: in a copy made for writing, each such name holds its escaped text (which has no
// double quote, so libxml2 writes it between double quotes unchanged). False when a name
// could not be replaced, which would be written as it is.
bool EscapeNamespaceNames(xmlNode* top)
{
    for (xmlNode* node = top; node != nullptr; node = NextInSubtree(top, node)) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlNs* declared = node->nsDef; declared != nullptr; declared = declared->next) {
            if (!NeedsEscaping(declared))
                continue;
            xmlChar* escaped = xmlStrdup(AsXmlChars(EscapedNamespaceName(AsChars(declared->href)).c_str()));
            if (escaped == nullptr)
                return false;
            xmlFree(const_cast<xmlChar*>(declared->href));
            declared->href = escaped;
        }
    }
    return true;
}

// A copy of a node made for writing it, in a document of its own: the node's tree is only
// read, so that threads may write one loaded document at once.
class WritingCopy {
public:
    explicit WritingCopy(xmlNode* node) : doc_(xmlNewDoc(AsXmlChars("1.0")))
    {
        if (!doc_)
            return;
        // Characters outside ASCII are written as they are only where the tree names its encoding.
        doc_->encoding = xmlStrdup(AsXmlChars("UTF-8"));
        if (doc_->encoding == nullptr)
            return;  // it would write them as references
        copy_ = CopyWhole(node, doc_.get(), 1);
        if (copy_ != nullptr && !EscapeNamespaceNames(copy_)) {
            xmlFreeNode(copy_);
            copy_ = nullptr;
        }
    }
    ~WritingCopy()
    {
        if (copy_ != nullptr)
            xmlFreeNode(copy_);
    }
    WritingCopy(const WritingCopy&) = delete;
    WritingCopy& operator=(const WritingCopy&) = delete;

    xmlNode* Get() const { return copy_; }

private:
    XmlDocHolder doc_;
    xmlNode* copy_ = nullptr;
};

// Where the writer puts its text: straight to the receiver, with no buffer of libxml2's
// own between them.
int PassWritten(void* context, const char* text, int length)
{
    try {
        return static_cast<TextReceiver*>(context)->Receive(std::string_view(text, static_cast<std::size_t>(length)))
                   ? length
                   : -1;
    } catch (...) {
        return -1;  // libxml2 ends the write
    }
}

// The tree's text is UTF-8 already: written in that encoding, it goes to the receiver through
// no encoder (which would copy every piece once more), characters outside ASCII as they are.
// False where a piece could not be handed on, or memory ran out in libxml2, which then may
// leave a part out of the text and tell only the thread's error handler.
bool Write(xmlNode* node, TextReceiver* out)
{
    const unsigned long refusedBefore = XmlRefusals();
    xmlOutputBuffer* buffer = xmlOutputBufferCreateIO(PassWritten, nullptr, out, nullptr);
    if (buffer == nullptr)
        return false;
    xmlNodeDumpOutput(buffer, node->doc, node, 0, 0, "UTF-8");
    const bool closed = xmlOutputBufferClose(buffer) >= 0;
    return closed && XmlRefusals() == refusedBefore;
}

bool WriteCopy(xmlNode* node, TextReceiver* out)
{
    const WritingCopy copy(node);
    return copy.Get() != nullptr && Write(copy.Get(), out);
}

class StringReceiver final : public TextReceiver {
public:
    explicit StringReceiver(std::string* out) : out_(out) {}
    bool Receive(std::string_view piece) override
    {
        out_->append(piece);
        return true;
    }

private:
    std::string* out_;
};

}  // namespace

bool AppendNodeText(xmlNode* node, TextReceiver* out)
{
    return HasNameToEscape(node) ? WriteCopy(node, out) : Write(node, out);
}

bool AppendNodeText(xmlNode* node, std::string* out)
{
    StringReceiver receiver(out);
    return AppendNodeText(node, &receiver);
}

bool AppendNodeTextWithScope(xmlNode* node, TextReceiver* out) { return WriteCopy(node, out); }

}  // namespace msxml
