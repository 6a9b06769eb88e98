// A choice the user made and has not applied is not dropped in silence: not when the list it
// was made in is filled again (a changed list, a new language), and not when a command of the
// user (OK, Apply, a view's store) makes its row read-only with one of its own writes. Where it
// cannot be kept it is refused: its rows show the DTM's value marked invalid, and an Apply
// stops there until the user chooses again. A command's write that makes a row unavailable
// drops its choice as one that makes it read-only does, and so does a command that comes to an
// entry whose row another store took out of reach since the user typed it.
#include "pageframework/page_framework.h"

#include <vector>

#include "xml/enum_list.h"

namespace k7140 {
namespace {

// Whether the new entries hold the value chosen. For a list of bits every chosen entry must be
// there; *kept then receives the bits of the entries it still holds.
bool ListHolds(const VARIANT& texts, USHORT valueKind, const VARIANT& chosen, ScopedVariant* kept)
{
    ULONG count = 0;
    if (texts.vt != (VT_ARRAY | VT_BSTR) || FAILED(GetEnumEntryCount(texts, &count)))
        return true;  // no list to judge by: what is shown stays
    const bool bits = valueKind == kValueBitEnumeration;
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &chosen, 0, bits ? VT_UI4 : VT_I4)))
        return true;
    const ULONG wanted = number.Get().ulVal;
    ULONG held = 0;
    for (ULONG i = 0; i < count; ++i) {
        LONG entry = 0;
        ScopedBstr text;
        if (FAILED(GetEnumEntryAt(texts, i, &entry, text.Receive())))
            continue;
        const auto entryBits = static_cast<ULONG>(entry);
        if (!bits && entryBits == wanted)
            return true;
        if (bits && (entryBits & wanted) == entryBits)
            held |= entryBits;
    }
    if (!bits)
        return false;
    *kept = ScopedVariant(held);
    return held == wanted;
}

}  // namespace

bool PageFramework::ChoiceInDialogControl(LONG row)
{
    const ParameterMapRow& entry = map_[row];
    if (entry.valueKind != kValueEnumeration && entry.valueKind != kValueBitEnumeration)
        return false;
    ComPtr<IParameterControl> embedded;
    // An embedded control keeps what the user entered itself.
    return entry.controlId != 0 && EmbeddedControl(entry.controlId, &embedded) == S_FALSE;
}

void PageFramework::RefillKeepingChoice(LONG row)
{
    if (!map_.ValidRow(row))
        return;
    const LONG id = map_[row].parameterId;
    ScopedVariant shown;
    const bool read = ChoiceInDialogControl(row) && ReadParameterDisplay(row, shown.Receive()) == S_OK;
    FetchParameterAttributes(row);
    InitControl(row);
    if (!read)
        return;
    ScopedVariant kept;
    if (!typedRows_[static_cast<std::size_t>(row)] ||
        ListHolds(map_[row].enumerationTexts, map_[row].valueKind, shown.Get(), &kept)) {
        ShowParameterValue(row, shown.Get());
        return;
    }
    RefuseChoice(id, kept.type() == VT_EMPTY ? nullptr : kept.ptr());
}

void PageFramework::RefuseChoice(LONG parameterId, const VARIANT* kept)
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId)
            refusedRows_[static_cast<std::size_t>(row)] = true;
    if (kept != nullptr) {
        ShowParameterValueById(parameterId, *kept);  // what is left of the choice, still the user's
    } else {
        ClearTyped(parameterId);
        ScopedVariant value;
        if (SUCCEEDED(GetDtmValue(parameterId, value.Receive())))
            ShowParameterValueById(parameterId, value.Get());
    }
    LONG flags = 0;
    if (SUCCEEDED(GetParameterState(parameterId, &flags)))
        SetRefreshedState(parameterId, flags);
    // What is left of a choice of bits is judged as it is now; the refusal stays on it.
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (kept != nullptr)
        ValidateParameterById(parameterId, &valid);
}

bool PageFramework::Refused(LONG parameterId) const
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId && refusedRows_[static_cast<std::size_t>(row)])
            return true;
    return false;
}

void PageFramework::ClearRefused(LONG parameterId)
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId)
            refusedRows_[static_cast<std::size_t>(row)] = false;
}

bool PageFramework::BlocksApply(LONG row) const
{
    const LONG flags = map_[row].stateFlags;
    if (!(flags & kRowInvalid) || (flags & kRowUnavailable))
        return false;
    return !refusedRows_[static_cast<std::size_t>(row)] || (flags & kRowEditable) != 0;
}

bool PageFramework::AnyRowBlocksApply() const
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (BlocksApply(row))
            return true;
    return false;
}

void PageFramework::NoteWaitingRows()
{
    commandWriting_ = true;
    lockedByCommand_.clear();
}

bool PageFramework::RefuseOutOfReach(LONG row)
{
    const LONG id = map_[row].parameterId;
    const LONG flags = map_[row].stateFlags;
    const bool inReach = (flags & kRowEditable) && !(flags & kRowUnavailable);
    if (inReach || !commandWriting_ || !TypedNotApplied(id))
        return false;
    // Nothing stores it (the store skips a row out of reach), and the command must not go on as
    // though it had: it is refused as ends the command, as one its own write took out of reach.
    lockedByCommand_.push_back(id);
    GiveUpTyped(id);
    return true;
}

LONG PageFramework::RefuseLockedRows()
{
    commandWriting_ = false;
    std::vector<LONG> locked;
    locked.swap(lockedByCommand_);
    LONG refused = -1;
    for (LONG id : locked) {
        // Chosen again since (editable again meanwhile): that choice waits as any other.
        const LONG first = FirstRowOf(id);
        if (first < 0 || TypedNotApplied(id) || Refused(id))
            continue;
        for (LONG row = 0; row < RowCount(); ++row)
            if (map_[row].parameterId == id)
                refusedRows_[static_cast<std::size_t>(row)] = true;
        // The DTM's value has been shown since the row went out of reach.
        SetRowStateById(id, (map_[first].stateFlags | kRowInvalid) & ~kRowModified);
        if (refused < 0)
            refused = id;
    }
    return refused;
}

}  // namespace k7140
