#include "xml/schema_fallback_folder.h"

#include "platform/registry/registry.h"
#include "platform/registry/scoped_hkey.h"

namespace k7140 {

bool ReadFallbackSchemaFolder(std::u16string* folder)
{
    ScopedHkey key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSchemaPathsKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    char16_t buffer[kSchemaPathBytes / sizeof(char16_t)] = {};
    DWORD type = 0;
    DWORD bytes = sizeof(buffer);
    const LONG read =
        RegQueryValueEx(key.Get(), kSchemaPathsValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The stored length is not trusted: the text ends at its first NUL within the buffer.
    std::size_t length = 0;
    const std::size_t capacity = std::min<std::size_t>(bytes / sizeof(char16_t), std::size(buffer));
    while (length < capacity && buffer[length] != u'\0') ++length;
    folder->assign(buffer, length);
    return true;
}

}  // namespace k7140
