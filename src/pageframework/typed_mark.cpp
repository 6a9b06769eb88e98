// The typed-not-applied mark of a row: what the user typed stays in the control across the
// DTM's refreshes (9986, cyclic reads) until it is applied.
#include "pageframework/page_framework.h"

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

void PageFramework::ShowAppliedValue(LONG parameterId)
{
    const bool typed = TypedNotApplied(parameterId);
    ClearTyped(parameterId);
    if (!typed)
        return;
    ScopedVariant value;
    if (SUCCEEDED(GetDtmValue(parameterId, value.Receive())))
        ShowParameterValueById(parameterId, value.Get());
}

}  // namespace k7140
