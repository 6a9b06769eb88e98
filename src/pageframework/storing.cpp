// Storing and applying what a row shows: into the DTM's data set, or through the DTM to the
// device; the Apply of a page or view over all modified rows; device reads and writes.
#include "pageframework/page_framework.h"

#include <vector>

#include "interfaces/IParameterAttributes.h"
#include "interfaces/IParameterValidation.h"

namespace k7140 {
namespace {

bool BothEditable(LONG rowFlags, LONG dtmFlags) { return (rowFlags & kRowEditable) && (dtmFlags & kRowEditable); }

// The parameter kind of a DTM-internal parameter.
constexpr LONG kInternalParameter = 0;

}  // namespace

HRESULT PageFramework::StoreParameterById(LONG parameterId) { return StoreShownValue(parameterId, false); }

HRESULT PageFramework::ShownValueToStore(LONG parameterId, bool interfaceAvailable, VARIANT* value, LONG* dtmFlags)
{
    const LONG row = FirstRowOf(parameterId);
    if (row < 0)
        return E_INVALIDARG;
    if (map_[row].stateFlags & kRowUnavailable)
        return S_FALSE;
    if (!interfaceAvailable)
        return E_POINTER;
    HRESULT hr = GetParameterState(parameterId, dtmFlags);
    if (FAILED(hr))
        return hr;
    if (!BothEditable(map_[row].stateFlags, *dtmFlags))
        return S_FALSE;
    if (FAILED(hr = ReadParameterDisplayByID(parameterId, value)))
        return hr;
    VARIANT_BOOL valid = VARIANT_FALSE;
    if (FAILED(hr = ValidateParameterById(parameterId, &valid)))
        return hr;
    return valid == VARIANT_FALSE ? S_FALSE : S_OK;
}

HRESULT PageFramework::StoreShownValue(LONG parameterId, bool informationLevel)
{
    const WriteScope writing(*this);
    ScopedVariant value;
    LONG dtmFlags = 0;
    HRESULT hr = ShownValueToStore(parameterId, dtm_ != nullptr, value.Receive(), &dtmFlags);
    if (hr != S_OK)
        return hr;
    if (informationLevel && !DtmInterface<IParameterAttributes>())
        return E_POINTER;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    ScopedVariant kind;
    dtm_->GetParameterKind(id.Get(), kind.Receive());
    ScopedVariant kindNumber;
    const bool internal = SUCCEEDED(VariantChangeType(kindNumber.Receive(), kind.ptr(), 0, VT_I4)) &&
                          kindNumber.Get().lVal == kInternalParameter;
    if (internal) {
        hr = dtm_->SetParameterValue(id.Get(), value.Get());
        if (informationLevel && FAILED(hr))
            return hr;
    } else {
        ComPtr<IParameterValidation> validation = DtmInterface<IParameterValidation>();
        if (!validation)
            return S_FALSE;
        VARIANT_BOOL stored = VARIANT_FALSE;
        if (FAILED(hr = validation->StoreParameterValue(id.Get(), value.Get(), &stored)))
            return hr;
    }
    return TakeWrittenValue(parameterId, writing.Since());
}

HRESULT PageFramework::SetDtmValue(LONG parameterId, VARIANT value)
{
    if (value.vt == VT_EMPTY)
        return E_INVALIDARG;
    if (!dtm_)
        return E_FAIL;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    return dtm_->SetParameterValue(id.Get(), value);
}

HRESULT PageFramework::ApplyParameterById(LONG parameterId)
{
    const WriteScope writing(*this);
    ComPtr<IParameterAccess2> access = DtmInterface<IParameterAccess2>();
    ScopedVariant value;
    LONG dtmFlags = 0;
    HRESULT hr = ShownValueToStore(parameterId, access != nullptr, value.Receive(), &dtmFlags);
    if (hr != S_OK)
        return hr;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(hr = access->ApplyParameterValue(id.Get(), value.Get(), &done)))
        return hr;
    if (done == VARIANT_FALSE)
        return S_FALSE;
    return TakeWrittenValue(parameterId, writing.Since());
}

bool PageFramework::ApplyFailed(LONG row, HRESULT answer) const
{
    if (FAILED(answer))
        return true;
    const LONG flags = map_[row].stateFlags;
    return answer == S_FALSE && (flags & kRowEditable) && !(flags & kRowUnavailable);
}

HRESULT PageFramework::ApplyModifiedRows(RowsApplied rows)
{
    const WriteScope writing(*this);
    // What every modified row shows now: a write inside the loop may refresh the rows of its
    // record with the DTM's values before they are applied themselves. The user may edit them
    // meanwhile too, which the edit count tells from a refresh.
    struct Pending {
        LONG row;
        ScopedVariant shown;
        bool readable;
        unsigned edits;
    };
    std::vector<Pending> pending;
    for (LONG row = 0; row < RowCount(); ++row) {
        const LONG flags = map_[row].stateFlags;
        if (!(flags & kRowModified) || (rows == RowsApplied::PastRefused && BlocksApply(row)))
            continue;
        Pending entry{row, ScopedVariant(), false, EditCount()};
        if ((flags & kRowEditable) && !(flags & kRowUnavailable))
            entry.readable = ReadParameterDisplay(row, entry.shown.Receive()) == S_OK;
        pending.push_back(std::move(entry));
    }
    bool failed = false;
    for (Pending& entry : pending) {
        const LONG row = entry.row;
        if (RefuseOutOfReach(row))
            continue;
        // A row that can no longer be edited keeps what the refresh showed: nothing applies it.
        const LONG flags = map_[row].stateFlags;
        if (RowEditedSince(row, entry.edits)) {
            // What the user's edit left is applied as the edit judged it: nothing, when it went
            // back to the DTM's value.
            if (!(flags & kRowModified))
                continue;
        } else if (entry.readable && (flags & kRowEditable) && !(flags & kRowUnavailable)) {
            ScopedVariant now;
            const bool same = ReadParameterDisplay(row, now.Receive()) == S_OK && IsVariantEqual(now.Get(), entry.shown.Get());
            if (!same || !(map_[row].stateFlags & kRowModified)) {
                if (!same)
                    WhileFilling([&] { return ShowParameterValue(row, entry.shown.Get()); });
                SetRowState(row, map_[row].stateFlags | kRowModified);
            }
        }
        const HRESULT answer = ApplyParameterById(map_[row].parameterId);
        if (ApplyFailed(row, answer))
            failed = true;
    }
    return failed ? E_FAIL : S_OK;
}

HRESULT PageFramework::ApplyViewChanges()
{
    const HRESULT hr = ValidateAll();
    if (FAILED(hr))
        return hr;
    return ApplyModifiedRows();
}

// What a device read or write of a row needs: a map with rows, the row, the DTM. False, with
// the operation's answer in *answer (the shortcomings reported), when it cannot go on.
bool PageFramework::DeviceAccessAllowed(LONG row, const char* emptyMapText, HRESULT* answer)
{
    *answer = S_OK;
    if (RowCount() == 0) {
        Diagnostic("%s", emptyMapText);
        *answer = S_FALSE;
        return false;
    }
    if (!map_.ValidRow(row)) {
        *answer = E_INVALIDARG;
        return false;
    }
    if (!dtm_) {
        Diagnostic(" Could not retrieve private interface of dtm!");
        return false;
    }
    return true;
}

HRESULT PageFramework::ReadParameterFromDevice(LONG row)
{
    HRESULT hr = S_OK;
    if (!DeviceAccessAllowed(row, "No Parameter in Paramter Map!", &hr))
        return hr;
    ScopedVariant id(static_cast<ULONG>(map_[row].parameterId));
    VARIANT_BOOL started = VARIANT_FALSE;
    hr = dtm_->ReadDeviceParameter(id.Get(), &started);
    if (FAILED(hr) || hr == S_FALSE) {
        Diagnostic("ReadDeviceParameter failed (hRes = %08X)!", hr);
        return hr;
    }
    return S_OK;
}

HRESULT PageFramework::WriteParameterToDevice(LONG row)
{
    HRESULT hr = S_OK;
    if (!DeviceAccessAllowed(row, "No Parameter Map in Parameter Map!", &hr))
        return hr;
    const LONG parameterId = map_[row].parameterId;
    ScopedVariant value;
    hr = ReadParameterDisplayByID(parameterId, value.Receive());
    if (FAILED(hr)) {
        Diagnostic("ReadParameterDisplayByID failed (hRes = %08X)!", hr);
        return hr;
    }
    ScopedVariant id(static_cast<ULONG>(parameterId));
    VARIANT_BOOL done = VARIANT_FALSE;
    hr = dtm_->WriteDeviceParameter(id.Get(), value.Get(), &done);
    if (FAILED(hr) || hr == S_FALSE) {
        Diagnostic("WriteDeviceParameter failed (hRes = %08X)!", hr);
        return hr;
    }
    return S_OK;
}

}  // namespace k7140
