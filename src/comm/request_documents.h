// The four DP-V1 request documents of the FDTProfibusDPV1CommunicationSchema that the DTM
// hands the frame, each formatted from its fixed template. The communication reference,
// which the frame chose, is escaped for its attribute.
#pragma once

#include <string_view>

#include "platform/automation/bstr.h"

namespace k7140 {

HRESULT FormatConnectRequest(BYTE api, BYTE busAddress, BSTR* document);
HRESULT FormatDisconnectRequest(BYTE api, BYTE busAddress, BSTR reference, BSTR* document);
HRESULT FormatReadRequest(BYTE slot, BYTE index, BSTR reference, BSTR* document);
// bytes: the record's bytes as hexadecimal text.
HRESULT FormatWriteRequest(BYTE slot, BYTE index, BSTR reference, std::u16string_view bytes, BSTR* document);

}  // namespace k7140
