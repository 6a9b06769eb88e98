// IDtmInformation: what the DTM tells the frame about itself.
#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::GetInformation(BSTR*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
