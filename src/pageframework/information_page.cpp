#include "pageframework/information_page.h"

#include "interfaces/IParameterAttributes.h"
#include "platform/ui/window.h"

namespace k7140 {

HRESULT InformationPage::OnHostNotification(ULONG code, VARIANT data)
{
    if (code == kNotifyAttributesChanged)
        return AttributesChanged(data);
    return DispatchNotification(code, data);
}

HRESULT InformationPage::StoreParameterById(LONG parameterId) { return StoreShownValue(parameterId, true); }

HRESULT InformationPage::SetDtmValue(LONG parameterId, VARIANT value)
{
    if (value.vt == VT_EMPTY)
        return E_INVALIDARG;
    if (!dtm_)
        return E_FAIL;
    if (!DtmInterface<IParameterAttributes>())
        return E_POINTER;
    return ParameterPage::SetDtmValue(parameterId, value);
}

HRESULT InformationPage::ReadParameterAndWaitById(LONG) { return S_OK; }

HRESULT InformationPage::ApplyParameterById(LONG parameterId)
{
    ScopedVariant value;
    LONG dtmFlags = 0;
    HRESULT hr = ShownValueToStore(parameterId, DtmInterface<IParameterAccess2>() != nullptr, value.Receive(), &dtmFlags);
    if (hr != S_OK)
        return hr;
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return E_POINTER;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    const HRESULT stored = dtm_->SetParameterValue(id.Get(), value.Get());
    // Stored or not, the value now differs from the device's until the next download.
    ScopedVariant mask(static_cast<ULONG>(kAttributeStateFlags));
    ScopedVariant flags(static_cast<ULONG>(dtmFlags | kRowModified));
    attributes->SetParameterAttribute(id.Get(), mask.Get(), flags.Get());
    if (FAILED(stored))
        return stored;
    if (FAILED(hr = GetParameterState(parameterId, &dtmFlags)))
        return hr;
    return SetRowStateById(parameterId, dtmFlags);
}

bool InformationPage::PreTranslatePageKey(MSG* msg, int* leave)
{
    return PreTranslateKeys(msg, leave, KeyRules::Information);
}

HRESULT InformationPage::SetFirstShowPending()
{
    firstShowPending_ = true;
    return S_OK;
}

HRESULT InformationPage::FitToParent()
{
    HWND page = Window();
    RECT parent{};
    GetWindowRect(GetParent(page), &parent);
    const int width = parent.right - parent.left;
    const int height = parent.bottom - parent.top;
    RECT client{};
    if (GetClientRect(page, &client)) {
        client.right = width;
        client.bottom = height;
        const auto style = static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(page, GWL_EXSTYLE));
        // Only a window that is no child window can have a menu; a page has none.
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
        SetWindowPos(page, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                     SWP_NOZORDER | SWP_NOMOVE);
    }
    MoveWindow(GetDlgItem(page, kInformationGridId), 0, 0, width - 2, height - 2, FALSE);
    return S_OK;
}

}  // namespace k7140
