// Validates a parsed document against the XDR schemas of a schema cache, as MSXML
// does on load: elements in a namespace the cache holds are checked against their
// declarations; a document that declares an "x-schema:" namespace the cache lacks fails.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// What a validation changed in a document that the caller keeps: the data types it set and the
// default attributes it added, so that a call failing after it can take them back. Each is
// recorded in storage taken before the change; Undo allocates nothing.
class ValidationChanges {
public:
    ValidationChanges() = default;
    ValidationChanges(const ValidationChanges&) = delete;
    ValidationChanges& operator=(const ValidationChanges&) = delete;

    // Sets a node's data type, its former one recorded.
    void SetType(void** field, const void* type);
    // Room to record the next added attribute, taken before libxml2 makes it.
    void ReserveAttribute() { added_.reserve(added_.size() + 1); }
    void Added(xmlAttr* attribute) noexcept { added_.push_back(attribute); }
    void Undo() noexcept;

private:
    std::vector<std::pair<void**, void*>> types_;
    std::vector<xmlAttr*> added_;
};

// Checks doc and records the data type of each typed element and attribute in its psvi
// field; missing attributes with a declared default are added. False with error set when
// the document is invalid. With changes, what it changed is recorded there.
bool ValidateDocument(xmlDoc* doc, const SchemaSet& schemas, ValidationError* error,
                      ValidationChanges* changes = nullptr);

}  // namespace msxml
