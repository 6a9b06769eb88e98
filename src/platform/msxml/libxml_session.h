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

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocHolder = std::unique_ptr<xmlDoc, XmlDocDeleter>;

struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlCharHolder = std::unique_ptr<xmlChar, XmlCharDeleter>;

struct XmlParserCtxtDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using XmlParserCtxtHolder = std::unique_ptr<xmlParserCtxt, XmlParserCtxtDeleter>;

struct XPathContextDeleter {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
using XPathContextHolder = std::unique_ptr<xmlXPathContext, XPathContextDeleter>;

struct XPathObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using XPathObjectHolder = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

struct XPathCompExprDeleter {
    void operator()(xmlXPathCompExpr* expression) const { xmlXPathFreeCompExpr(expression); }
};
using XPathCompExprHolder = std::unique_ptr<xmlXPathCompExpr, XPathCompExprDeleter>;

// Appends the UTF-8 text libxml2 writes for node (without a declaration) to out; false
// when the writer cannot be made.
bool AppendNodeText(xmlNode* node, std::string* out);

inline const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
inline const xmlChar* AsXmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace msxml
