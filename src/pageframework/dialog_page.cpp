#include "pageframework/dialog_page.h"

#include "platform/com/com_boundary.h"

namespace k7140 {

HRESULT DialogPage::SetDtmState(LONG state)
{
    return ComBoundary([&]() -> HRESULT {
        dtmState_ = state;
        online_ = state == kDtmStateOnline;
        EnableEditing(EditingAllowed());
        return S_OK;
    });
}

HRESULT DialogPage::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = ParameterPage::AttachDtm(dtm, attached);
        if (FAILED(hr))
            return hr;
        EnableEditing(EditingAllowed());
        return S_OK;
    }, attached);
}

HRESULT DialogPage::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (code == kNotifyEditable) {
            // Any data counts by its 16-bit value (nothing counts as false).
            editable_ = data.vt != VT_EMPTY && data.vt != VT_NULL && data.iVal != 0;
            EnableEditing(EditingAllowed());
            return S_OK;
        }
        if (code == kNotifyAttributesChanged)
            return AttributesChanged(data);
        return DispatchNotification(code, data);
    });
}

HRESULT DialogPage::SetRowState(LONG row, LONG flags) { return SetRowStateAt(row, flags, true); }

}  // namespace k7140
