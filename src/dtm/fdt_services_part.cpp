#include "dtm/fdt_services_part.h"

namespace k7140 {

HRESULT FdtServicesPart::GetInformation(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::GetParameters(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::SetParameters(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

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

HRESULT FdtServicesPart::Export(IStream*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT FdtServicesPart::Import(IStream*, VARIANT_BOOL*)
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
