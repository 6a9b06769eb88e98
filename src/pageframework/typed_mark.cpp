// The typed-not-applied mark of a row: what the user typed stays in the control across the
// DTM's refreshes (9986, cyclic reads) until it is applied, or until the row can no longer
// be edited and so nothing could apply it.
#include "pageframework/page_framework.h"

#include <vector>

namespace k7140 {

void PageFramework::NoteUserEdit(LONG row)
{
    if (!map_.ValidRow(row))
        return;
    typedRows_[static_cast<std::size_t>(row)] = (map_[row].stateFlags & (kRowModified | kRowInvalid)) != 0;
}

bool PageFramework::TypedNotApplied(LONG parameterId) const
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId && typedRows_[static_cast<std::size_t>(row)])
            return true;
    return false;
}

void PageFramework::ClearTyped(LONG parameterId)
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId)
            typedRows_[static_cast<std::size_t>(row)] = false;
}

LONG PageFramework::KeepTypedVerdict(LONG parameterId, LONG dtmFlags) const
{
    const LONG row = FirstRowOf(parameterId);
    if (row < 0 || !TypedNotApplied(parameterId))
        return dtmFlags;
    constexpr LONG kVerdict = kRowModified | kRowInvalid;
    return (dtmFlags & ~kVerdict) | (map_[row].stateFlags & kVerdict);
}

void PageFramework::GiveUpTyped(LONG parameterId)
{
    const bool typed = TypedNotApplied(parameterId);
    ClearTyped(parameterId);
    if (!typed)
        return;
    ScopedVariant value;
    if (SUCCEEDED(GetDtmValue(parameterId, value.Receive())))
        ShowParameterValueById(parameterId, value.Get());
}

HRESULT PageFramework::SetRefreshedState(LONG parameterId, LONG dtmFlags)
{
    LONG flags = dtmFlags;
    if (!editingEnabled_ && (flags & kRowEditable))
        flags = (flags & ~kRowEditable) | kRowEditableParked;
    if (TypedNotApplied(parameterId)) {
        const ParameterMapRow& row = map_[FirstRowOf(parameterId)];
        const LONG rowFlags = (row.settableMask & flags) | (~row.settableMask & row.stateFlags);
        if (rowFlags & kRowEditable)
            flags = KeepTypedVerdict(parameterId, flags);
        else
            GiveUpTyped(parameterId);  // what can no longer be applied is not kept on show
    }
    return SetRowStateById(parameterId, flags);
}

void PageFramework::GiveUpTypedRows()
{
    std::vector<LONG> typed;
    for (LONG row = 0; row < RowCount(); ++row)
        if (typedRows_[static_cast<std::size_t>(row)])
            typed.push_back(map_[row].parameterId);
    // Each is looked at again: showing a value calls into the controls, which may dispatch.
    for (LONG id : typed) {
        if (!TypedNotApplied(id))
            continue;
        LONG flags = 0;
        if (FAILED(GetParameterState(id, &flags))) {
            GiveUpTyped(id);
            continue;
        }
        SetRefreshedState(id, flags);
    }
}

}  // namespace k7140
