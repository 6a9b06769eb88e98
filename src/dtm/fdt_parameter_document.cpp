// IDtmParameter: the data set read and written as an FDT parameter document.
#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::GetParameters(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::SetParameters(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
