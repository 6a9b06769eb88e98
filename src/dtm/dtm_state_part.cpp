#include "dtm/dtm_state_part.h"

namespace k7140 {

HRESULT DtmStatePart::ExecuteCommand(VARIANT, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::Environment(BSTR, IUnknown*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::InitNew(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::Config(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::SetCommunication(IUnknown*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::PrepareToRelease(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::PrepareToReleaseCommunication(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::ReleaseCommunication(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::PrepareToDelete(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::SetLanguage(LONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::GetFunctions(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
