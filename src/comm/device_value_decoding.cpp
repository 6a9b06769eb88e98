// Device value decoding: the bytes of a device's answer, as hexadecimal text, become a typed value.
#include "dtm/communication_part.h"

namespace k7140 {

HRESULT CommunicationPart::DecodeValueBytes(BSTR, VARTYPE, VARIANT*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
