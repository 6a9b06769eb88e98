// Modules: the executable and the shared libraries loaded into the process. A module handle
// is the address at which the module is mapped, as on the platform it stands in for.
#pragma once

#include "platform/com/wintypes.h"

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x00000001;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;

// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, moduleName is an address inside the module
// wanted (a function or variable of it); a null moduleName without it names the executable.
// Module names are not looked up, and the module's reference count is never changed, so
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT is required (else ERROR_INVALID_PARAMETER).
// FALSE with ERROR_MOD_NOT_FOUND when no module holds the address.
BOOL GetModuleHandleEx(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// The absolute path of the module's file (null: the executable's), with the length in
// characters as the result. A buffer too small takes the path cut to size - 1 characters and
// a NUL, and the result is size with the last error ERROR_INSUFFICIENT_BUFFER. 0 on failure
// (ERROR_MOD_NOT_FOUND for a handle that names no module).
DWORD GetModuleFileName(HMODULE module, LPWSTR fileName, DWORD size);
