// libxml2 set up once per process, and the owning holders of its objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace msxml {

// Initializes the parser once; every entry point that reaches libxml2 calls it first.
void EnsureLibxml();
// How many of libxml2's allocations were refused on the calling thread (xml_allocation_count.h;
// the hooks are put in place first). libxml2 answers many a thing made with parts left out
// rather than nothing where memory ran out: a count that moved over a call tells the caller
// not to use what it answered.
unsigned long XmlRefusals();
// Whether libxml2's allocator refused anything on this thread since the watch was made.
class XmlRefusalWatch {
public:
    XmlRefusalWatch() : at_(XmlRefusals()) {}
    bool Refused() const { return XmlRefusals() != at_; }

private:
    unsigned long at_;
};
// xmlDocCopyNode of node for doc (extended 1 deep, 2 without children); null where memory ran
// out. libxml2 answers a copy with parts left out (a name, a text, an attribute, a subtree)
// where one of its allocations failed: such a copy is freed, not answered.
xmlNode* CopyWhole(xmlNode* node, xmlDoc* doc, int extended);

// Frees a libxml2 object with the function libxml2 gives for it.
template <auto Free>
struct FreeWith {
    template <class T>
    void operator()(T* object) const { Free(object); }
};

using XmlDocHolder = std::unique_ptr<xmlDoc, FreeWith<&xmlFreeDoc>>;
using XmlParserCtxtHolder = std::unique_ptr<xmlParserCtxt, FreeWith<&xmlFreeParserCtxt>>;
using XPathContextHolder = std::unique_ptr<xmlXPathContext, FreeWith<&xmlXPathFreeContext>>;
using XPathObjectHolder = std::unique_ptr<xmlXPathObject, FreeWith<&xmlXPathFreeObject>>;
using XPathCompExprHolder = std::unique_ptr<xmlXPathCompExpr, FreeWith<&xmlXPathFreeCompExpr>>;

// Text libxml2 allocated (xmlFree is a variable, so it is called here rather than named).
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlCharHolder = std::unique_ptr<xmlChar, XmlCharDeleter>;

// Why ReadXmlText gave no document: the first error of the parse, or the document type
// declaration that stopped it.
struct XmlReadError {
    bool set = false;
    bool documentType = false;  // stopped at a document type declaration
    int code = 0;               // libxml2's error number (none for a declaration)
    int line = 0;
    int column = 0;
    std::string message;
    bool outOfMemory = false;  // memory ran out: the parse says nothing of the text
};

// Parses text (in encoding, or as it declares when encoding is null) with the given
// options. A document type declaration stops the parse where it stands and fails it:
// no declaration is read, so no entity can be expanded and no text grows beyond the
// document. Null, with *error filled, when the text is not well-formed, or with
// error->outOfMemory when memory ran out (in libxml2, or keeping the error).
XmlDocHolder ReadXmlText(std::string_view text, const char* encoding, int options, XmlReadError* error);

// Takes the UTF-8 text of a write piece by piece, as the writer hands it out; false ends
// the write.
class TextReceiver {
public:
    virtual bool Receive(std::string_view piece) = 0;

protected:
    ~TextReceiver() = default;
};

// Gives the UTF-8 text libxml2 writes for node (without a declaration) to out; false when
// the write failed. The node's tree is only read: several threads may write one document
// at once.
bool AppendNodeText(xmlNode* node, TextReceiver* out);
bool AppendNodeText(xmlNode* node, std::string* out);
// The same for an element written with the declarations it uses from its ancestors, so
// that its text stands on its own.
bool AppendNodeTextWithScope(xmlNode* node, TextReceiver* out);

inline const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
inline const xmlChar* AsXmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace msxml
