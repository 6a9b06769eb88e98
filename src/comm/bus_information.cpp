// The bus information of the device: station address and bus configuration, as the FDT
// parameter document carries them.
#include "dtm/communication_part.h"

namespace k7140 {

HRESULT CommunicationPart::GetBusInformation(BSTR*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::SetBusInformation(IUnknown*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
