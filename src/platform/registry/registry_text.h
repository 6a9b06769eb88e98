// Reading and writing one value by key path, as RegGetValue and RegSetKeyValue do, and a
// text form of them for the platform's own readers of class registrations.
#pragma once

#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/registry/registry.h"

// Types RegGetValue accepts.
inline constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_ANY = 0x0000FFFF;

// The type and bytes of a value of subKey (null: the key itself), read at once.
LONG RegReadValueBytes(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD* type, std::vector<BYTE>* data);

// Reads a value of subKey (null: key itself); ERROR_UNSUPPORTED_TYPE when its type is not
// allowed by flags.
LONG RegGetValue(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, DWORD* type, void* data, DWORD* cbData);
// Writes a value of subKey, creating the key when it is missing.
LONG RegSetKeyValue(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const void* data, DWORD cbData);

// A REG_SZ value as text (without its terminating NUL).
LONG RegReadText(HKEY key, LPCWSTR subKey, LPCWSTR valueName, std::u16string& text);
LONG RegWriteText(HKEY key, LPCWSTR subKey, LPCWSTR valueName, const std::u16string& text);

// A registry function's answer as an HRESULT: E_OUTOFMEMORY where memory ran out.
inline HRESULT RegistryHresult(LONG result)
{
    return result == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(result);
}

// A GUID as the registry names it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::u16string GuidText(REFGUID guid);
