// Texts of the catalogue: the source writes them as UTF-8 literals ("°C", "µV"); records
// hold UTF-16. They never pass through the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace k7140 {

// Decodes UTF-8; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace k7140
