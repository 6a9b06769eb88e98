// Enumeration lists: a one-dimensional VT_ARRAY|VT_BSTR of entries "value;text",
// such as "1001;°C". Only the first semicolon separates; an "x" or "X" before it
// makes the value hexadecimal (the digits after the x).
#pragma once

#include <span>
#include <string_view>

#include "platform/automation/variant.h"

namespace k7140 {

// E_INVALIDARG for another type or not one dimension, E_UNEXPECTED for a null array.
HRESULT GetEnumEntryCount(const VARIANT& list, ULONG* count);
// Reads entry index: its value (the 32-bit pattern of the number, so values up to
// 4294967295 are kept) and a new BSTR with its text. The out-arguments are only
// written on success; an index at or past the end gives E_UNEXPECTED.
HRESULT GetEnumEntryAt(const VARIANT& list, ULONG index, LONG* value, BSTR* text);
// Reads one entry's number (as GetEnumEntryAt does) and, when text is not null, the text
// after the first semicolon (a view into entry).
LONG ParseEnumEntry(std::u16string_view entry, std::u16string_view* text);

// A new BSTR of a UTF-8 text (ASCII texts are widened directly); null without memory.
BSTR AllocUtf8Text(std::string_view text);
// The list of the entries up to the first empty one (UTF-8 texts "value;text"), as
// VT_ARRAY|VT_BSTR with lower bound 0; VT_EMPTY for no entries or when the array cannot
// be made. *out is cleared first.
void EnumerationListFromTexts(std::span<const std::string_view> texts, VARIANT* out);

}  // namespace k7140
