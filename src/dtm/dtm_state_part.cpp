#include "dtm/dtm_state_part.h"

#include "interfaces/IDtmChannel.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

HRESULT DtmStatePart::SetState(ULONG state)
{
    Members().state = static_cast<LONG>(state);
    return PublishState();
}

HRESULT DtmStatePart::GetState(LONG* state)
{
    if (state == nullptr)
        return E_INVALIDARG;
    *state = Members().state;
    return S_OK;
}

HRESULT DtmStatePart::NotifyAllVariant(VARIANT code, VARIANT data)
{
    ScopedVariant number;
    const HRESULT hr = VariantChangeType(number.Receive(), &code, 0, VT_UI4);
    if (FAILED(hr))
        return hr;
    if (number.Get().vt != VT_UI4)
        return E_FAIL;
    return NotifyAll(number.Get().ulVal, data);
}

HRESULT DtmStatePart::GetLanguage(LONG* lcid)
{
    if (lcid == nullptr)
        return E_INVALIDARG;
    *lcid = Members().language;
    return S_OK;
}

HRESULT DtmStatePart::GetSystemTag(BSTR* tag)
{
    if (tag == nullptr)
        return E_INVALIDARG;
    *tag = nullptr;
    const std::optional<std::u16string>& systemTag = Members().systemTag;
    if (!systemTag)
        return S_OK;
    *tag = SysAllocStringLen(systemTag->data(), static_cast<UINT>(systemTag->size()));
    return *tag == nullptr ? E_OUTOFMEMORY : S_OK;
}

// The channels first, then every registered user interface; the first failure is answered.
HRESULT DtmStatePart::NotifyAll(ULONG code, VARIANT data)
{
    if (ComPtr<IDtmChannel> channels = Query<IDtmChannel>()) {
        const HRESULT hr = channels->NotifyChannels(code, data);
        if (FAILED(hr))
            return hr;
    }
    if (ComPtr<IUserInterfaceServices> services = Query<IUserInterfaceServices>()) {
        const HRESULT hr = services->BroadcastNotificationCode(code, data);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DtmStatePart::LoadResourceText(LPCSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::PublishState()
{
    if (ComPtr<IUserInterfaceServices> services = Query<IUserInterfaceServices>())
        services->SetDtmState(Members().state);
    return S_OK;
}

HRESULT DtmStatePart::InitializeChannels()
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::ReleaseAllChannels()
{
    return E_NOTIMPL;
}

HRESULT DtmStatePart::OnChannelsInitialized()
{
    return S_OK;
}

HRESULT DtmStatePart::OnChannelsReleased()
{
    return S_OK;
}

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
