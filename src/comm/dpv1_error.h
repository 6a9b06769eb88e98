// The two kinds of trouble an answer of the frame can tell of: a DP-V1 error code of the
// device in the response's errorCode, or the frame's own fdt:CommunicationError in place of
// the response; and the texts the DTM makes of them.
#pragma once

#include <string_view>

#include "platform/automation/variant.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

// The name of a DP-V1 Error_Code_1 byte; empty for a value without one.
std::u16string_view Dpv1ErrorName(BYTE errorCode1);

// An error code with bytes that are not all zero is an error: *text becomes "ErrorCode %s
// received! %s" with the bytes' hexadecimal text and the name of the second byte (of three
// at least), *isError true; a text already in *text is freed. No bytes, or zeros only: no
// error, *text untouched. E_INVALIDARG for anything but a one-dimensional VT_ARRAY|VT_UI1
// with elements, or a null text.
HRESULT CheckDpv1ErrorCode(const VARIANT& errorCode, BSTR* text, bool* isError);

// When document holds "FDT/fdt:CommunicationError": true, and *text "ERROR:" followed by
// " errorCode = " and its bytes and " descr = " and its descriptor, each when present (a text
// already in *text is freed).
bool GetCommunicationErrorText(IXMLDOMNode* document, BSTR* text);

inline constexpr char16_t kCommunicationErrorPath[] = u"FDT/fdt:CommunicationError";

}  // namespace k7140
