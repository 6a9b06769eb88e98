// What a transaction answer says: the frame's communication error, or the device's read or
// write response with its error code, communication reference and, for a read, the bytes.
#pragma once

#include "platform/automation/variant.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

enum class TransactionAnswer { CommunicationError, ReadResponse, WriteResponse };

// A communication error answers S_OK with nothing else read. Otherwise the response element
// (E_INVALIDARG when neither a ReadResponse nor a WriteResponse is there), its errorCode as
// VT_ARRAY|VT_UI1 (E_FAIL when missing), its communicationReference as text and, for a read,
// the byteArray of its fdt:CommunicationData as bytes; each failure is returned. E_POINTER
// for a null argument.
HRESULT DPV1_UnpackTransactionDoc(IXMLDOMNode* document, TransactionAnswer* kind, VARIANT* errorCode,
                                  VARIANT* reference, VARIANT* byteArray);

}  // namespace k7140
