// GUIDs as the 36-character text that names requests and instances: upper-case hexadecimal
// digits in the groups 8-4-4-4-12, separated by hyphens, without braces.
#pragma once

#include "platform/automation/bstr.h"
#include "platform/com/rpc_uuid.h"

namespace k7140 {

inline constexpr UINT kGuidTextLength = 36;

// E_POINTER for a null out, E_OUTOFMEMORY when the text cannot be made.
HRESULT GuidToString(REFGUID guid, BSTR* text);

// The text of a new GUID from the system's UUID generator (generate stands in for it in
// tests). Its plain and its local-only success are taken; any other result gives E_FAIL.
using UuidGenerator = RPC_STATUS (*)(UUID* uuid);
HRESULT CreateGuidString(BSTR* text, UuidGenerator generate = UuidCreate);

}  // namespace k7140
