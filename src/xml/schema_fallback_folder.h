// The fallback folder of the FDT schema files: HKEY_LOCAL_MACHINE
// "Software\Norvel\K71.40 PA DTM\SchemaPaths", value "value0".
#pragma once

#include <string>

namespace k7140 {

inline constexpr const char16_t* kSchemaPathsKey = u"Software\\Norvel\\K71.40 PA DTM\\SchemaPaths";
inline constexpr const char16_t* kSchemaPathsValue = u"value0";
// The value holds at most this many bytes (terminator included).
inline constexpr unsigned kSchemaPathBytes = 512;

// Reads the folder with read access only; false when the key or the value is missing,
// is not a text, or does not fit.
bool ReadFallbackSchemaFolder(std::u16string* folder);

}  // namespace k7140
