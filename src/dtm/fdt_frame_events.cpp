// IFdtEvents: what the frame tells the DTM about its neighbours and its data set.
#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::OnChildParameterChanged(BSTR)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::OnParameterChanged(BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::OnLockDataSet(BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::OnUnlockDataSet(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
