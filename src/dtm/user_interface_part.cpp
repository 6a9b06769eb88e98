#include "dtm/user_interface_part.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

// The DTM does not answer IDtmApplication; its operations are never reached.
HRESULT UserInterfacePart::StartApplication(BSTR, BSTR, BSTR, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        return E_NOTIMPL;
    }, result);
}

HRESULT UserInterfacePart::ExitApplication(BSTR, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        return E_NOTIMPL;
    }, result);
}

}  // namespace k7140
