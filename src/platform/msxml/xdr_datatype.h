// The XDR data types (dt:type): their lexical forms and the VARIANT type of a node's
// typed value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"

namespace msxml {

struct XdrDataType {
    const char* name;
    VARTYPE vt;                           // type of the typed value
    bool (*lexical)(std::string_view);    // accepts the (trimmed) text
    bool trims;                           // surrounding blanks are not part of the value
};

// The type named name ("i4", "bin.hex" ...), or null when the name is unknown.
const XdrDataType* FindDataType(std::string_view name);

// Whether text is a valid value of type (and, for "enumeration", one of values).
bool IsValidValue(const XdrDataType& type, std::string_view text, const std::vector<std::string>& values);

// The typed value of text; DISP_E_TYPEMISMATCH when the text does not parse.
HRESULT MakeTypedValue(const XdrDataType& type, std::string_view text, VARIANT* out);

std::string_view TrimBlanks(std::string_view text);

}  // namespace msxml
