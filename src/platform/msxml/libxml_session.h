// libxml2 set up once per process, and the owning holders of its objects.
#pragma once

#include <memory>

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

inline const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }
inline const xmlChar* AsXmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace msxml
