// Selection with names matched as written in the document. The version-independent
// DOM document matches a name test "p:x" against nodes whose name is written "p:x",
// whatever namespace p is bound to, and "x" against unprefixed nodes also when a
// default namespace applies; libxml2's XPath matches by namespace instead. A query is
// therefore rewritten so that each name test compares name(): "FDT/fdt:X/@a" becomes
// "*[name()='FDT']/*[name()='fdt:X']/@*[name()='a']".
#pragma once

#include <string>
#include <string_view>

namespace msxml {

// The rewritten query; false when the query is malformed.
bool RewriteQuery(std::string_view query, std::string* out);

}  // namespace msxml
