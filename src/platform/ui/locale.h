// The locale of the process: en-US, whose decimal separator the process may change
// (SetLocaleInfo with LOCALE_SDECIMAL), as a user changes it in the control panel.
#pragma once

#include "platform/com/wintypes.h"

using LCTYPE = DWORD;
inline constexpr LCTYPE LOCALE_SLANGUAGE = 0x00000002;
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x00001001;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
inline constexpr LCTYPE LOCALE_ILANGUAGE = 0x00000001;

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
// The count of characters written with the NUL; 0 with a zero size gives the size needed.
// 0 (ERROR_INSUFFICIENT_BUFFER) when the buffer is too small, (ERROR_INVALID_FLAGS) for a
// type not kept here.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
// Only LOCALE_SDECIMAL and LOCALE_STHOUSAND change, for every locale of the process; at
// most three characters.
BOOL SetLocaleInfoA(LCID locale, LCTYPE type, LPCSTR data);
BOOL SetLocaleInfoW(LCID locale, LCTYPE type, LPCWSTR data);
