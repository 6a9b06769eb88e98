// One text setting of the DTM under HKEY_LOCAL_MACHINE, read as the DTM reads its folders:
// with read access only, into a buffer of fixed size.
#pragma once

#include <cstddef>
#include <string>

namespace k7140 {

// The text of value under key (HKEY_LOCAL_MACHINE), ending at its first NUL. False when the
// key or the value is missing, the value is not a text, or it does not fit into capacity
// characters with its terminator.
bool ReadMachineSettingText(const char16_t* key, const char16_t* value, std::size_t capacity, std::u16string* text);

}  // namespace k7140
