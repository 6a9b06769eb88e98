// Reading a class's registration back: its user type name.
#pragma once

#include "platform/com/guid.h"

inline constexpr DWORD USERCLASSTYPE_FULL = 1;
inline constexpr DWORD USERCLASSTYPE_SHORT = 2;
inline constexpr DWORD USERCLASSTYPE_APPNAME = 3;

// The full name is the default value of CLSID\{clsid}; the short and application names
// come from AuxUserType\2 and \3 and fall back to the full name. The text is allocated
// with CoTaskMemAlloc. REGDB_E_CLASSNOTREG when the class is not registered,
// REGDB_E_READREGDB when it has no name.
HRESULT OleRegGetUserType(REFCLSID clsid, DWORD form, LPOLESTR* userType);
