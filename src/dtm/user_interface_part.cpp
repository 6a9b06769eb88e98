#include "dtm/user_interface_part.h"

namespace k7140 {

// The DTM does not answer IDtmApplication; its operations are never reached.
HRESULT UserInterfacePart::StartApplication(BSTR, BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::ExitApplication(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
