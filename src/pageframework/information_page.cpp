#include "pageframework/information_page.h"

#include "interfaces/IParameterAttributes.h"
#include "pageframework/fit_to_parent.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/window.h"

namespace k7140 {

HRESULT InformationPage::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (code == kNotifyAttributesChanged)
            return AttributesChanged(data);
        return DispatchNotification(code, data);
    });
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
    const WriteScope writing(*this);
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
    // Stored or not, the value now differs from the device's until the next download. Added
    // to the flags as the store left them: the word read before it lacks the change mark the
    // store sets, and writing it back would keep the change from the next change document.
    LONG afterStore = 0;
    if (SUCCEEDED(GetParameterState(parameterId, &afterStore)))
        dtmFlags = afterStore;
    ScopedVariant mask(static_cast<ULONG>(kAttributeStateFlags));
    ScopedVariant flags(static_cast<ULONG>(dtmFlags | kRowModified));
    attributes->SetParameterAttribute(id.Get(), mask.Get(), flags.Get());
    if (FAILED(stored))
        return stored;
    return TakeWrittenValue(parameterId, writing.Since());
}

bool InformationPage::PreTranslatePageKey(MSG* msg, int* leave)
{
    return PreTranslateKeys(msg, leave, KeyRules::Information);
}

HRESULT InformationPage::SetFirstShowPending()
{
    return ComBoundary([&]() -> HRESULT {
        firstShowPending_ = true;
        return S_OK;
    });
}

HRESULT InformationPage::FitToParent()
{
    return ComBoundary([&]() -> HRESULT {
        HWND page = Window();
        const SIZE area = FitPageToParent(page);
        const int width = area.cx;
        const int height = area.cy;
        MoveWindow(GetDlgItem(page, kInformationGridId), 0, 0, width - 2, height - 2, FALSE);
        return S_OK;
    });
}

}  // namespace k7140
