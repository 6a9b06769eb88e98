// The registry: HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT and HKEY_CURRENT_USER with keys,
// REG_SZ and REG_DWORD values and default values, as the Win32 registry functions give them.
//
// All three live in one file named by the environment variable K7140_REGISTRY (default
// ~/.local/share/k7140-dtm/registry), so that a registration lasts from one process to the
// next. HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Key and value names compare
// without regard to case. Every change is written to a new file that then replaces the old
// one, under a lock shared by all processes, so concurrent writers never lose each other's
// changes nor leave a half-written file.
//
// A function that runs out of memory answers ERROR_NOT_ENOUGH_MEMORY and changes nothing.
#pragma once

#include <cstdint>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Access rights of an open key.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
inline constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Options and dispositions of RegCreateKeyEx.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key functions. subKey may be null or empty for the key itself (a new handle to it).
LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, HKEY* result);
LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM desired,
                    void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED while it has some).
LONG RegDeleteKey(HKEY key, LPCWSTR subKey);
// Deletes a key with all its subkeys and values; a null subKey empties the key itself.
LONG RegDeleteTree(HKEY key, LPCWSTR subKey);
// Names the index-th subkey; cchName holds the buffer size in characters and receives the
// length without the NUL. ERROR_NO_MORE_ITEMS past the last one.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, DWORD* cchName, DWORD* reserved, LPWSTR keyClass,
                  DWORD* cchClass, FILETIME* lastWriteTime);
// Counts subkeys and values (the other outputs may be null and are not filled).
LONG RegQueryInfoKey(HKEY key, LPWSTR keyClass, DWORD* cchClass, DWORD* reserved, DWORD* subKeys,
                     DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                     DWORD* maxValueLength, DWORD* securityDescriptor, FILETIME* lastWriteTime);

// Value functions. A null or empty valueName is the key's default value. A REG_SZ value
// is UTF-16 with its terminating NUL counted in cbData.
LONG RegQueryValueEx(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData);
LONG RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValue(HKEY key, LPCWSTR valueName);
