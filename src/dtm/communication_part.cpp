#include "dtm/communication_part.h"

namespace k7140 {

HRESULT CommunicationPart::Connect(BYTE, BYTE, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::Disconnect(BYTE, BYTE, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ReadRequest(ULONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::WriteRequest(ULONG, VARIANT, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ReadRequestAndWait(ULONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::WriteRequestAndWait(ULONG, VARIANT, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnConnectFinished(VARIANT, VARIANT_BOOL, BYTE, BYTE, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnDisconnectFinished(VARIANT, VARIANT_BOOL, BYTE, BYTE, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnCommunicationAborted()
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::SplitVariantNumber(VARIANT, BYTE*, BYTE*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::HandleReadResponse(VARIANT, IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::HandleWriteResponse(VARIANT, IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::FinalConstructDtm()
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::FinalReleaseDtm()
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ReadDirect(BYTE, BYTE, BYTE*, BYTE*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ReadBlockDirectory()
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::BlockToSlotIndex(BYTE, LONG, BYTE, BYTE*, BYTE*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::SetCommunication(IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ReadParameterAsync(VARIANT, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::WriteParameterAsync(VARIANT, VARIANT, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::StartConnect(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::StartDisconnect(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::HandleConnectResponse(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::HandleDisconnectResponse(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::HandleTransactionResponse(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::HandleAbort(BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::FormatValueBytes(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ReadParameterSync(VARIANT, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::WriteParameterSync(VARIANT, VARIANT, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::ConnectDevice(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::DisconnectDevice(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnAbort(BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnConnectResponse(BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnDisconnectResponse(BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CommunicationPart::OnTransactionResponse(BSTR, BSTR)
{
    return E_NOTIMPL;
}

}  // namespace k7140
