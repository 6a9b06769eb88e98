// String resources: LoadString over the string tables that modules supply.
// A module registers its table under its instance handle when it is loaded.
#pragma once

#include <span>

#include "platform/com/wintypes.h"

struct StringTableEntry {
    UINT id;
    const WCHAR* text;  // static storage: handed out by pointer when bufferMax is 0
};

// Makes table the string resources of module (replacing an earlier table of it).
// The table's storage must outlive the registration.
void RegisterStringTable(HINSTANCE module, std::span<const StringTableEntry> table);
void UnregisterStringTable(HINSTANCE module);

// Copies string id of module into buffer, cut to bufferMax - 1 characters and
// terminated; returns the characters copied, 0 when there is no such string.
// With bufferMax 0, *buffer receives a read-only pointer to the text (not
// terminated by contract) and the result is its length. A null module searches
// every registered table in registration order.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);
// The narrow form converts to the ANSI code page (Windows-1252).
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax);
inline int LoadString(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax)
{
    return LoadStringW(module, id, buffer, bufferMax);
}
