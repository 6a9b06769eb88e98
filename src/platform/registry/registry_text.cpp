#include "platform/registry/registry_text.h"
#include "platform/registry/scoped_hkey.h"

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
    ScopedHkey opened;
    LONG result = RegOpenKeyEx(key, subKey, 0, KEY_QUERY_VALUE, opened.Receive());
    if (result != ERROR_SUCCESS)
        return result;
    DWORD found = REG_NONE;
    DWORD size = 0;
    result = RegQueryValueEx(opened.Get(), valueName, nullptr, &found, nullptr, &size);
    if (result != ERROR_SUCCESS)
        return result;
    if (!Allowed(found, flags))
        return ERROR_UNSUPPORTED_TYPE;
    if (type != nullptr)
        *type = found;
    return RegQueryValueEx(opened.Get(), valueName, nullptr, nullptr, static_cast<BYTE*>(data), cbData);
}

LONG RegSetKeyValue(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const void* data, DWORD cbData)
{
    ScopedHkey opened;
    const LONG result =
        RegCreateKeyEx(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, opened.Receive(), nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    return RegSetValueEx(opened.Get(), valueName, 0, type, static_cast<const BYTE*>(data), cbData);
}

LONG RegReadText(HKEY key, LPCWSTR subKey, LPCWSTR valueName, std::u16string& text)
{
    DWORD size = 0;
    LONG result = RegGetValue(key, subKey, valueName, RRF_RT_REG_SZ, nullptr, nullptr, &size);
    if (result != ERROR_SUCCESS)
        return result;
    std::vector<char16_t> buffer(size / sizeof(char16_t) + 1, u'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    result = RegGetValue(key, subKey, valueName, RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
    if (result != ERROR_SUCCESS)
        return result;
    // The stored bytes need not end in a NUL: the text ends at the first one or at the size.
    std::size_t length = size / sizeof(char16_t);
    std::size_t end = 0;
    while (end < length && buffer[end] != u'\0')
        ++end;
    text.assign(buffer.data(), end);
    return ERROR_SUCCESS;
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
