// BSTR: a UTF-16 string with a 32-bit byte-length prefix, allocated by the system.
// A NULL BSTR is an empty string wherever the platform treats it so.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);          // length in characters; text may be null
BSTR SysAllocStringByteLen(const char* bytes, UINT length);        // length in bytes
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);      // characters, 0 for NULL
UINT SysStringByteLen(BSTR text);  // bytes, 0 for NULL

// Compares two BSTRs; NULL equals the empty string. VARCMP_LT, VARCMP_EQ, VARCMP_GT.
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags);
HRESULT VarBstrCat(BSTR left, BSTR right, BSTR* result);
