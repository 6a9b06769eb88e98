// Attaching and detaching the DTM: the DTM's IParameterAccess becomes the framework's DTM
// pointer, the embedded controls are bound and every row is refreshed.
#include "pageframework/page_framework.h"

#include "platform/com/com_boundary.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// The row flags of a row whose parameter could not be refreshed: invalid and unavailable,
// not modified (so that it never blocks Apply).
LONG UnrefreshedFlags(LONG flags) { return (flags | kRowInvalid | kRowEditable | kRowUnavailable) & ~kRowModified; }

}  // namespace

HRESULT PageFramework::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT { return Attach(dtm, attached, false); }, attached);
}

HRESULT PageFramework::ViewAttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) { return Attach(dtm, attached, true); }

HRESULT PageFramework::Attach(IUnknown* dtm, VARIANT_BOOL* attached, bool view)
{
    if (attached == nullptr)
        return E_POINTER;
    *attached = VARIANT_FALSE;
    if (dtm == nullptr)
        return E_POINTER;
    dtm_.Reset();
    ComPtr<IParameterAccess> access;
    const HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    if (!access)
        return view ? E_INVALIDARG : E_FAIL;
    dtm_ = access;
    if (view)
        ViewInitControls();
    else
        InitParameterControls();  // controls that cannot be bound do not stop the attach
    const HRESULT refreshed = RefreshAllRows(view);
    if (FAILED(refreshed))
        return refreshed;
    ScopedVariant language(language_);
    OnHostNotification(kNotifyLanguage, language.Get());
    *attached = VARIANT_TRUE;
    return S_OK;
}

HRESULT PageFramework::RefreshAllRows(bool clearUnavailableOnSuccess)
{
    if (!dtm_)
        return E_INVALIDARG;
    const bool was = refreshingAll_;
    refreshingAll_ = true;
    lastTranslatedControlId_ = 0;
    typedRows_.assign(typedRows_.size(), false);  // every row shows the DTM's value again
    refusedRows_.assign(refusedRows_.size(), false);
    HRESULT result = S_OK;
    for (LONG index = 0; index < RowCount(); ++index) {
        const HRESULT refreshed = RefreshParameter(index);
        const ParameterMapRow& row = map_[index];
        HRESULT hr = S_OK;
        if (FAILED(refreshed))
            hr = SetRowStateById(row.parameterId, UnrefreshedFlags(row.stateFlags));
        else if (clearUnavailableOnSuccess && (row.stateFlags & kRowUnavailable))
            hr = SetRowStateById(row.parameterId, row.stateFlags & ~kRowUnavailable);
        if (FAILED(hr)) {
            result = hr;
            break;
        }
    }
    refreshingAll_ = was;
    return result;
}

HRESULT PageFramework::DetachDtm(VARIANT_BOOL* detached)
{
    return ComBoundary([&]() -> HRESULT {
        Translate(0);  // removes the tooltips
        if (detached == nullptr)
            return E_POINTER;
        *detached = VARIANT_FALSE;
        dtm_.Reset();  // the embedded controls keep what they were given
        *detached = VARIANT_TRUE;
        return S_OK;
    }, detached);
}

HRESULT PageFramework::ViewInitControls()
{
    const HRESULT bound = InitParameterControls();
    if (ApplyButtonId() != 0)
        EnableWindow(DialogItem(ApplyButtonId()), FALSE);
    return bound;
}

}  // namespace k7140
