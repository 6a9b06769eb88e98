// IDtmOnlineParameter: the frame's upload, download and cancel requests.
#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::CancelAction(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::DownloadRequest(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::UploadRequest(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
