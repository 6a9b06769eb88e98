// IDtmDiagnosis and IDtmOnlineDiagnosis: checking the data set and comparing it.
#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::Verify(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::InitCompare(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::Compare(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::ReleaseCompare(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::Compare(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::GetDeviceStatus(BSTR*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
