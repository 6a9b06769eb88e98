#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"
#include "platform/system/function_boundary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool Allowed(DWORD type, DWORD flags)
{
    if (flags == RRF_RT_ANY)
        return true;
    return (type == REG_SZ && (flags & RRF_RT_REG_SZ) != 0) || (type == REG_DWORD && (flags & RRF_RT_REG_DWORD) != 0);
}

}  // namespace

LONG RegGetValue(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, DWORD* type, void* data, DWORD* cbData)
{
    return StatusBoundary([&]() -> LONG {
        if (data != nullptr && cbData == nullptr)
            return ERROR_INVALID_PARAMETER;
        DWORD found = REG_NONE;
        std::vector<BYTE> bytes;
        const LONG result = RegReadValueBytes(key, subKey, valueName, &found, &bytes);
        if (result != ERROR_SUCCESS)
            return result;
        if (!Allowed(found, flags))
            return ERROR_UNSUPPORTED_TYPE;
        if (type != nullptr)
            *type = found;
        if (cbData == nullptr)
            return ERROR_SUCCESS;
        const auto size = static_cast<DWORD>(bytes.size());
        if (data != nullptr && *cbData < size) {
            *cbData = size;
            return ERROR_MORE_DATA;
        }
        if (data != nullptr && size > 0)
            std::memcpy(data, bytes.data(), size);
        *cbData = size;
        return ERROR_SUCCESS;
    });
}

LONG RegReadText(HKEY key, LPCWSTR subKey, LPCWSTR valueName, std::u16string& text)
{
    return StatusBoundary([&]() -> LONG {
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
        const LONG result = RegReadValueBytes(key, subKey, valueName, &type, &bytes);
        if (result != ERROR_SUCCESS)
            return result;
        if (!Allowed(type, RRF_RT_REG_SZ))
            return ERROR_UNSUPPORTED_TYPE;
        // The stored bytes need not end in a NUL: the text ends at the first one or at the size.
        text.resize(bytes.size() / sizeof(char16_t));
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
        text.resize(std::min(text.size(), text.find(u'\0')));
        return ERROR_SUCCESS;
    });
}

LONG RegWriteText(HKEY key, LPCWSTR subKey, LPCWSTR valueName, const std::u16string& text)
{
    return RegSetKeyValue(key, subKey, valueName, REG_SZ, text.c_str(),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

std::u16string GuidText(REFGUID guid)
{
    OLECHAR text[39];
    StringFromGUID2(guid, text, 39);
    return text;
}
