// Checking what a row shows against the DTM's validator, marking the row modified or invalid,
// and the reactions to the edit notifications of bound controls.
#include "pageframework/page_framework.h"

#include "interfaces/IParameterValidation.h"
#include "pageframework/control_kinds.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// The verdict of a check the DTM could not make: neither modified nor invalid.
constexpr LONG kUncheckedAnswer = 0x08;

}  // namespace

HRESULT PageFramework::ValidateParameter(LONG row, VARIANT_BOOL* valid)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    if (valid == nullptr)
        return E_POINTER;
    *valid = VARIANT_FALSE;
    return CheckShownValue(map_[row].parameterId, valid);
}

HRESULT PageFramework::ValidateEnumParameter(LONG row, VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_POINTER;
    *valid = VARIANT_FALSE;
    if (!map_.ValidRow(row) || map_[row].valueKind != kValueEnumeration)
        return E_INVALIDARG;
    return CheckShownValue(map_[row].parameterId, valid);
}

HRESULT PageFramework::ValidateBitEnumParameter(LONG row, VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_POINTER;
    *valid = VARIANT_FALSE;
    if (!map_.ValidRow(row) || map_[row].valueKind != kValueBitEnumeration)
        return E_INVALIDARG;
    return CheckShownValue(map_[row].parameterId, valid);
}

HRESULT PageFramework::ValidateParameterById(LONG parameterId, VARIANT_BOOL* valid)
{
    return CheckShownValue(parameterId, valid);
}

HRESULT PageFramework::CheckShownValue(LONG parameterId, VARIANT_BOOL* valid)
{
    if (valid == nullptr)
        return E_FAIL;
    *valid = VARIANT_FALSE;
    const LONG row = FirstRowOf(parameterId);
    if (row < 0)
        return E_INVALIDARG;
    if (map_[row].stateFlags & kRowUnavailable)
        return S_OK;  // not checked
    if (!dtm_)
        return E_FAIL;
    ScopedVariant value;
    if (map_[row].controlId != 0) {
        if (ReadParameterDisplayByID(parameterId, value.Receive()) != S_OK) {
            // Nothing that could be read counts as invalid.
            const HRESULT hr = SetRowStateById(parameterId, map_[row].stateFlags | kRowInvalid);
            return FAILED(hr) ? hr : S_OK;
        }
    } else {
        const HRESULT hr = GetDtmValue(parameterId, value.Receive());
        if (FAILED(hr))
            return hr;
    }
    LONG answer = kRowInvalid;
    if (ComPtr<IParameterValidation> validation = DtmInterface<IParameterValidation>()) {
        answer = kUncheckedAnswer;
        ScopedVariant id(static_cast<ULONG>(parameterId));
        validation->CheckParameterValue(id.Get(), value.Get(), &answer);
    }
    LONG flags = map_[row].stateFlags;
    if (flags & kRowEditable) {
        flags = (flags & ~(kRowModified | kRowInvalid)) | (answer & (kRowModified | kRowInvalid));
        if (Refused(parameterId))
            flags |= kRowInvalid;  // until the user chooses again
    }
    const HRESULT hr = SetRowStateById(parameterId, flags);
    if (FAILED(hr))
        return hr;
    *valid = (flags & kRowInvalid) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT PageFramework::ValidateAll()
{
    for (LONG row = 0; row < RowCount(); ++row) {
        const ParameterMapRow& entry = map_[row];
        if (!BlocksApply(row))
            continue;
        // The page is refused whatever becomes of the focus.
        if (entry.controlId == 0)
            return E_FAIL;
        ComPtr<IParameterControl> embedded;
        const HRESULT reached = EmbeddedControl(entry.controlId, &embedded);
        if (FAILED(reached))
            return reached;
        if (reached == S_OK) {
            ScopedVariant id(static_cast<ULONG>(entry.parameterId));
            VARIANT_BOOL handled = VARIANT_FALSE;
            embedded->FocusParameter(1, id.Get(), &handled);
            return E_FAIL;
        }
        HWND control = DialogItem(entry.controlId);
        SetFocus(control);
        SendMessageW(control, EM_SETSEL, 0, -1);
        return E_FAIL;
    }
    return S_OK;
}

LRESULT PageFramework::OnControlKillFocus(WORD, WORD controlId, HWND, BOOL& handled)
{
    if (refreshingAll_ || fillingControls_ || validating_)
        return 0;
    const LONG row = RowOfControl(controlId);
    if (row < 0) {
        handled = FALSE;
        return 0;
    }
    if (map_[row].stateFlags & kRowEditable) {
        ScopedFlag validating(validating_);
        VARIANT_BOOL valid = VARIANT_FALSE;
        ValidateParameterById(map_[row].parameterId, &valid);
    }
    return 0;
}

LRESULT PageFramework::OnControlChange(WORD code, WORD controlId, HWND control, BOOL& handled)
{
    if (refreshingAll_ || fillingControls_)
        return 0;
    const LONG row = RowOfControl(controlId);
    if (row < 0) {
        handled = FALSE;
        return 0;
    }
    // The user chooses again; a list box's focus change, which shares its code with a combo
    // box's edit, chooses nothing.
    if (code != LBN_KILLFOCUS || GetControlKind(control) != kKindListBox)
        ClearRefused(map_[row].parameterId);
    VARIANT_BOOL valid = VARIANT_FALSE;
    const bool validated = SUCCEEDED(ValidateParameterById(map_[row].parameterId, &valid));
    NoteUserEdit(row);
    // A refused entry (a text that cannot be read is no value, and the validator may refuse a
    // value without marking it modified) counts as a change too: the store of the page's next
    // command stops on it, where it passed a page it took as clean and dropped the text.
    if (validated && (map_[row].stateFlags & (kRowModified | kRowInvalid)))
        SetDirty(TRUE);
    return 0;
}

}  // namespace k7140
