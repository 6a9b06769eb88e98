#include "dtm/user_interface_part.h"

namespace k7140 {

HRESULT UserInterfacePart::GetFunctionEntries(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::RegisterUserInterfaceRequest(BSTR, IUnknown*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::SetDtmState(LONG)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT UserInterfacePart::BroadcastMessage(VARIANT, BSTR, VARIANT)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT UserInterfacePart::BroadcastNotification(VARIANT, VARIANT)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT UserInterfacePart::CloseUserInterface(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::OpenUserInterface(LONG, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::EnableFunction(LONG, BOOL)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::ShowUserMessage(BSTR, BSTR, VARIANT, LONG*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::BroadcastMessageCode(ULONG, BSTR, VARIANT)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT UserInterfacePart::BroadcastNotificationCode(ULONG, VARIANT)
{
    return S_OK;  // nothing listed to tell yet
}

HRESULT UserInterfacePart::ShowUserMessageStyle(BSTR, BSTR, ULONG, LONG*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::GetFunctionEntry(LONG, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::RegisterUserInterface(BSTR, IUnknown*, LONG)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::UnregisterUserInterface(BSTR)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::GetActiveXGuid(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::GetActiveXProgId(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::GetDocumentation(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::StartApplication(BSTR, BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT UserInterfacePart::ExitApplication(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace k7140
