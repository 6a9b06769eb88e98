// libxml2 set up once per process, and the owning holders of its objects.
#pragma once

#include <memory>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace msxml {

// Initializes the parser once; every entry point that reaches libxml2 calls it first.
void EnsureLibxml();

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

// Appends the UTF-8 text libxml2 writes for node (without a declaration) to out; false
// when the writer cannot be made.
bool AppendNodeText(xmlNode* node, std::string* out);

inline const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
inline const xmlChar* AsXmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace msxml
