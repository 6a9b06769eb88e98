// Row states into rows and their controls: enabled, read-only, hidden, redrawn in the colours
// of the new state; and the page's editing switch, which parks the editable bit.
#include "pageframework/page_framework.h"

#include "pageframework/control_kinds.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

constexpr UINT kRedrawWithFrame = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME;

}  // namespace

HRESULT PageFramework::SetRowState(LONG row, LONG flags) { return SetRowStateAt(row, flags, false); }

HRESULT PageFramework::SetRowStateAt(LONG row, LONG flags, bool dialogLevel)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    ParameterMapRow& entry = map_[row];
    entry.UpdateState(flags);
    if (entry.controlId == 0)
        return S_OK;
    ComPtr<IParameterControl> embedded;
    const HRESULT reached = EmbeddedControl(entry.controlId, &embedded);
    if (FAILED(reached))
        return reached;
    if (reached == S_OK)
        return embedded->SetState(entry.parameterId, entry.stateFlags);  // it shows its rows' states itself
    HWND control = DialogItem(entry.controlId);
    if (dialogLevel) {
        const int show = (entry.stateFlags & kRowUnavailable) ? SW_HIDE : SW_SHOW;
        ShowWindow(control, show);
        if (entry.unitLabelControlId != 0)
            ShowWindow(DialogItem(entry.unitLabelControlId), show);
        if (entry.indicatorWindow != nullptr)
            ShowWindow(entry.indicatorWindow, show);  // no "!" beside a hidden row
    }
    const int kind = GetControlKind(control);
    const bool editField = kind == kKindEdit || kind == kKindRichEdit;
    const bool editable = (entry.stateFlags & kRowEditable) != 0;
    if (editField) {
        // A read-only field stays enabled, so that its text can still be selected and copied.
        EnableWindow(control, TRUE);
        SendMessageW(control, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
    } else {
        EnableWindow(control, editable ? TRUE : FALSE);
    }
    if (dialogLevel && kind == kKindComboBox) {
        if (HWND field = GetWindow(control, GW_CHILD)) {
            EnableWindow(field, TRUE);
            SendMessageW(field, EM_SETREADONLY, IsWindowEnabled(control) ? FALSE : TRUE, 0);
        }
    }
    RedrawWindow(control, nullptr, nullptr, kRedrawWithFrame);
    if (entry.indicatorWindow != nullptr)
        RedrawWindow(entry.indicatorWindow, nullptr, nullptr, kRedrawWithFrame);
    return S_OK;
}

HRESULT PageFramework::SetRowStateById(LONG parameterId, LONG flags)
{
    for (LONG row = 0; row < RowCount(); ++row) {
        if (map_[row].parameterId != parameterId)
            continue;
        const HRESULT hr = SetRowState(row, flags);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT PageFramework::EnableEditing(BOOL enable)
{
    editingEnabled_ = enable != FALSE;
    const LONG from = enable ? kRowEditableParked : kRowEditable;
    const LONG to = enable ? kRowEditable : kRowEditableParked;
    for (LONG row = 0; row < RowCount(); ++row) {
        const LONG flags = map_[row].stateFlags;
        if (flags & from)
            SetRowStateById(map_[row].parameterId, (flags & ~from) | to);
    }
    if (!enable)
        GiveUpTypedRows();  // nothing can apply them now
    return S_OK;
}

}  // namespace k7140
