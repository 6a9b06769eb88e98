// What a request in flight asked for, kept with it until its answer: for a parameter's read
// or write a VT_ARRAY|VT_VARIANT of [record id as VT_UI4, value, kind as VT_I4]; for a connect
// or disconnect an empty VARIANT; for a direct read the text kDirectReadRequest.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

inline constexpr char16_t kDirectReadRequest[] = u"___direct read___";

inline constexpr LONG kRequestKindRead = 1;
inline constexpr LONG kRequestKindWrite = 2;

// E_OUTOFMEMORY when the array cannot be made, the failure of an element store.
HRESULT PackRequestInfo(ULONG id, const VARIANT& value, const VARIANT& kind, VARIANT* info);

// E_UNEXPECTED unless info is VT_ARRAY|VT_VARIANT with an array; E_FAIL when element 0 is
// not VT_UI4; the failure of an element fetch. The outputs are written only on success.
HRESULT UnpackRequestInfo(const VARIANT& info, ULONG* id, VARIANT* value, VARIANT* kind);

// Whether info is the text of a direct read, exactly.
bool IsDirectReadRequest(const VARIANT& info);

}  // namespace k7140
