// The typed-not-applied mark of a row: what the user typed stays in the control across the
// DTM's refreshes (9986, cyclic reads) until it is applied, or until the row can no longer
// be edited and so nothing could apply it. The user's edits are numbered, so that a store or
// apply tells an edit made while the DTM wrote from a refresh by the edit itself.
#include "pageframework/page_framework.h"

#include <algorithm>
#include <vector>

#include "platform/com/com_boundary.h"

namespace k7140 {

void PageFramework::NoteUserEdit(LONG row)
{
    if (!map_.ValidRow(row))
        return;
    const auto at = static_cast<std::size_t>(row);
    rowEdits_[at] = ++edits_;
    typedRows_[at] = writing_ > 0 || (map_[row].stateFlags & (kRowModified | kRowInvalid)) != 0;
}

bool PageFramework::RowEditedSince(LONG row, unsigned count) const
{
    return map_.ValidRow(row) && rowEdits_[static_cast<std::size_t>(row)] > count;
}

bool PageFramework::EditPendingSince(unsigned count) const
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (RowEditedSince(row, count) && typedRows_[static_cast<std::size_t>(row)])
            return true;
    return false;
}

bool PageFramework::EditedSince(LONG parameterId, unsigned count) const
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId && RowEditedSince(row, count))
            return true;
    return false;
}

PageFramework::WriteScope::WriteScope(PageFramework& framework) : framework_(framework), since_(framework.edits_)
{
    ++framework_.writing_;
}

PageFramework::WriteScope::~WriteScope()
{
    // A judgement that throws leaves the edits with the verdicts they were typed with: the
    // scope's end cannot throw.
    if (--framework_.writing_ == 0)
        CallbackBoundary([&] { framework_.JudgeEditsSince(since_); });
}

HRESULT PageFramework::TakeWrittenValue(LONG parameterId, unsigned since)
{
    if (EditedSince(parameterId, since))
        return S_OK;
    GiveUpTyped(parameterId);
    LONG dtmFlags = 0;
    const HRESULT hr = GetParameterState(parameterId, &dtmFlags);
    if (FAILED(hr))
        return hr;
    return SetRowStateById(parameterId, dtmFlags);
}

void PageFramework::JudgeEditsSince(unsigned since)
{
    std::vector<LONG> edited;
    for (LONG row = 0; row < RowCount(); ++row)
        if (RowEditedSince(row, since) && std::ranges::find(edited, map_[row].parameterId) == edited.end())
            edited.push_back(map_[row].parameterId);
    // The checks call the DTM and the controls: each id is judged as its rows are then.
    for (LONG id : edited)
        JudgeEditAgain(id, since);
}

void PageFramework::JudgeEditAgain(LONG parameterId, unsigned since)
{
    LONG dtmFlags = 0;
    if (FAILED(GetParameterState(parameterId, &dtmFlags)))
        return;
    // The DTM's other flags come in while the edit's text stays; a row that can no longer be
    // edited shows the DTM's value instead, and nothing is left to judge.
    if (FAILED(SetRefreshedState(parameterId, dtmFlags)) || !TypedNotApplied(parameterId))
        return;
    // A row no longer bound to its control (the TableView's group left) keeps the edit's own
    // verdict: the check would read the DTM's value instead of the edit.
    const bool bound = map_[FirstRowOf(parameterId)].controlId != 0;
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (bound && FAILED(ValidateParameterById(parameterId, &valid)))
        return;
    bool modified = false;
    for (LONG row = 0; row < RowCount(); ++row) {
        if (map_[row].parameterId != parameterId)
            continue;
        modified = modified || (map_[row].stateFlags & kRowModified) != 0;
        if (bound && RowEditedSince(row, since) && writing_ == 0)
            typedRows_[static_cast<std::size_t>(row)] = (map_[row].stateFlags & (kRowModified | kRowInvalid)) != 0;
    }
    if (modified)
        SetDirty(TRUE);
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
    ClearRefused(parameterId);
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
    const LONG first = FirstRowOf(parameterId);
    if (first >= 0 && (TypedNotApplied(parameterId) || Refused(parameterId))) {
        const ParameterMapRow& row = map_[first];
        const LONG rowFlags = (row.settableMask & flags) | (~row.settableMask & row.stateFlags);
        const bool editable = (rowFlags & kRowEditable) != 0;
        const bool inReach = editable && !(rowFlags & kRowUnavailable);
        const bool wasInReach = (row.stateFlags & kRowEditable) && !(row.stateFlags & kRowUnavailable);
        if (TypedNotApplied(parameterId)) {
            // The DTM itself took the row out of reach (read-only, or unavailable) while a
            // command of the user wrote: one of its writes did, and the choice it drops, made
            // before the command or during its writes, is shown refused once it ends.
            const bool byTheDtm = !(dtmFlags & kRowEditable) || (dtmFlags & kRowUnavailable);
            if (commandWriting_ && wasInReach && !inReach && byTheDtm) {
                lockedByCommand_.push_back(parameterId);
                GiveUpTyped(parameterId);
            } else if (editable) {
                flags = KeepTypedVerdict(parameterId, flags);
            } else {
                GiveUpTyped(parameterId);  // what can no longer be applied is not kept on show
            }
        }
        // A refusal stays shown until the user chooses again, or until the row comes into
        // reach or goes out of it.
        if (Refused(parameterId)) {
            if (inReach == wasInReach)
                flags |= kRowInvalid;
            else
                ClearRefused(parameterId);
        }
    }
    return SetRowStateById(parameterId, flags);
}

void PageFramework::GiveUpTypedRows()
{
    std::vector<LONG> typed;
    for (LONG row = 0; row < RowCount(); ++row)
        if (typedRows_[static_cast<std::size_t>(row)] || refusedRows_[static_cast<std::size_t>(row)])
            typed.push_back(map_[row].parameterId);
    // Each is looked at again: showing a value calls into the controls, which may dispatch.
    for (LONG id : typed) {
        if (!TypedNotApplied(id) && !Refused(id))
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
