// Validates a parsed document against the XDR schemas of a schema cache, as MSXML
// does on load: elements in a namespace the cache holds are checked against their
// declarations; a document that declares an "x-schema:" namespace the cache lacks fails.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <libxml/tree.h>

#include "platform/msxml/xdr_schema.h"

namespace msxml {

// The schemas of one cache by namespace (an immutable snapshot).
using SchemaSet = TextMap<std::shared_ptr<const XdrSchema>>;

struct ValidationError {
    LONG code = 0;
    std::string reason;
    xmlNode* node = nullptr;
};

// Checks doc and records the data type of each typed element and attribute in its psvi
// field; missing attributes with a declared default are added. False with error set when
// the document is invalid.
bool ValidateDocument(xmlDoc* doc, const SchemaSet& schemas, ValidationError* error);

}  // namespace msxml
