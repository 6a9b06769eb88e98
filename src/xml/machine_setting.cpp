#include "xml/machine_setting.h"

#include <algorithm>
#include <vector>

#include "platform/registry/registry_text.h"

namespace k7140 {

bool ReadMachineSettingText(const char16_t* key, const char16_t* value, std::size_t capacity, std::u16string* text)
{
    std::vector<char16_t> buffer(capacity, u'\0');
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    // The key and its value in one read of the registry.
    const LONG read = RegGetValue(HKEY_LOCAL_MACHINE, key, value, RRF_RT_ANY, &type, buffer.data(), &bytes);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The stored length is not trusted: the text ends at its first NUL within the buffer.
    const std::size_t stored = std::min<std::size_t>(bytes / sizeof(char16_t), buffer.size());
    const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(stored), u'\0');
    text->assign(buffer.begin(), end);
    return true;
}

}  // namespace k7140
