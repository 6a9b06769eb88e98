// IDtmImportExport: the parameter values exported to and imported from a stream.
#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::Export(IStream*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::Import(IStream*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
