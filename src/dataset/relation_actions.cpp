#include "dataset/relation_actions.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "comm/write_helper_id.h"
#include "dataset/state_flags.h"
#include "dataset/unit_conversion.h"
#include "interfaces/IParameterAccess.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enumeration_translation.h"

namespace k7140 {
namespace {

// The sensor limits follow the device rules, which set them from the sensor type in the
// new unit; converting them as well would move them twice.
constexpr ULONG kLimitsSetByRules[] = {441, 443, 489, 491};
// Biases and limit hystereses are differences of two temperatures: a unit change scales them
// and never shifts them (a bias of 0 stays 0 from °C to K).
constexpr ULONG kTemperatureDifferences[] = {435, 438, 893, 1011};

bool Contains(std::span<const ULONG> ids, ULONG id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

ComPtr<IParameterAccess2> AccessOf(RelationContext& context)
{
    return QueryDtm<IParameterAccess2>(context.parameters.dtm);
}

HRESULT BroadcastAttributeNotification(RelationContext& context, ULONG code, ULONG target)
{
    const ScopedVariant empty;
    return BroadcastParameterNotification(context.parameters.dtm, code, VT_I4, target, empty.Get());
}

DWORD WithAvailability(DWORD flags, bool available)
{
    return available ? (flags & ~kFlagNotAvailable) : (flags | kFlagNotAvailable);
}

// The unit parameter's position in the unit memory, or -1.
std::ptrdiff_t UnitPosition(const UnitMemory& units, ULONG id)
{
    if (units.unitParameters == nullptr || units.previousUnits == nullptr)
        return -1;
    const auto& parameters = *units.unitParameters;
    const auto found = std::find(parameters.begin(), parameters.end(), id);
    if (found == parameters.end() || static_cast<std::size_t>(found - parameters.begin()) >= units.previousUnits->size())
        return -1;
    return found - parameters.begin();
}

// The unit code a unit parameter holds: the low 16 bits of its value.
bool CurrentUnit(const DataSet& data, ULONG id, ULONG* unit)
{
    const DataSetRecord* record = LookupRecord(data, id);
    if (record == nullptr)
        return false;
    const VARIANT& value = record->Value();
    if (value.vt == VT_UI2) {
        *unit = value.uiVal;
        return true;
    }
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &value, 0, VT_UI4)))
        return false;
    *unit = number.Get().ulVal & 0xFFFF;
    return true;
}

// The converted value of the target, when there is one to store.
bool ConvertedValue(RelationContext& context, ULONG target, float* converted)
{
    if (context.onlineUploadRunning || context.conversionsHeld || Contains(kLimitsSetByRules, target))
        return false;
    const DataSet& data = context.parameters.data;
    const DataSetRecord* record = LookupRecord(data, target);
    if (record == nullptr || record->Unit().vt != VT_UI4)
        return false;
    const ULONG unitParameter = record->Unit().ulVal;
    const std::ptrdiff_t position = UnitPosition(context.parameters.units, unitParameter);
    const DataSetRecord* unitRecord = LookupRecord(data, unitParameter);
    if (position < 0 || unitRecord == nullptr || unitRecord->Value().vt != VT_UI2 || record->Value().vt != VT_R4)
        return false;
    const ULONG current = unitRecord->Value().uiVal;
    const ULONG previous = (*context.parameters.units.previousUnits)[static_cast<std::size_t>(position)] & 0xFFFF;
    if (previous == current)
        return false;
    *converted = record->Value().fltVal;
    const HRESULT hr = Contains(kTemperatureDifferences, target) ? ConvertUnitDifference(previous, current, converted)
                                                                : ConvertUnitValue(previous, current, converted);
    return SUCCEEDED(hr);
}

}  // namespace

HRESULT ApplyAvailability(RelationContext& context, ULONG target)
{
    auto access = AccessOf(context);
    if (!access)
        return E_POINTER;
    bool applies = false;
    const bool available = context.rules != nullptr && context.rules->isAvailable(access.Get(), target, &applies);
    if (!applies)
        return S_OK;
    ParameterContext& parameters = context.parameters;
    const DataSetRecord* record = LookupRecord(parameters.data, target);
    if (record == nullptr)
        return E_INVALIDARG;
    // The target's own word, told to the user interfaces; a failed broadcast does not keep
    // the write record from following.
    HRESULT result = SetParameterStateFlags(parameters, target, WithAvailability(record->StateFlags(), available));

    ScopedVariant address;
    HRESULT hr = access->GetParameterAddress(target, address.Receive());
    if (FAILED(hr))
        return hr;
    if (address.type() != VT_BSTR)
        return E_UNEXPECTED;
    const std::u16string_view text(address.Get().bstrVal == nullptr ? u"" : address.Get().bstrVal,
                                   SysStringLen(address.Get().bstrVal));
    ULONG writeRecord = 0;
    // A parameter carried by transfer records ("v...") is downloaded through its write record.
    if (text.starts_with(u"v") && SUCCEEDED(GetWriteHelperId(text, &writeRecord))) {
        if (const DataSetRecord* carrier = LookupRecord(parameters.data, writeRecord)) {
            hr = SetParameterStateFlags(parameters, writeRecord, WithAvailability(carrier->StateFlags(), available));
            if (FAILED(hr))
                result = hr;
        }
    }
    return result;
}

HRESULT ApplyWritability(RelationContext& context, ULONG target)
{
    auto access = AccessOf(context);
    if (!access)
        return E_POINTER;
    bool applies = false;
    const bool writable =
        context.rules != nullptr && (context.rules->isWritable(access.Get(), target, &applies) & 0x2) != 0;
    if (!applies)
        return S_OK;
    const DataSetRecord* record = LookupRecord(context.parameters.data, target);
    if (record == nullptr)
        return E_INVALIDARG;
    const DWORD flags = writable ? (record->StateFlags() | kFlagEditable) : (record->StateFlags() & ~kFlagEditable);
    return SetParameterStateFlags(context.parameters, target, flags);
}

HRESULT RebuildEnumeration(RelationContext& context, ULONG target)
{
    auto access = AccessOf(context);
    if (!access)
        return E_POINTER;
    ParameterRecord fields;
    if (context.rules != nullptr)
        context.rules->buildEnumerationList(access.Get(), target, &fields.enumTexts);
    if (fields.enumTexts.vt == VT_EMPTY)
        return E_INVALIDARG;
    HRESULT hr = context.parameters.data.SetParameterFields(static_cast<LONG>(target), kFieldEnumTexts, fields);
    if (FAILED(hr))
        return hr;
    hr = TranslateEnumerationTexts(context.parameters.dtm, target);
    if (FAILED(hr))
        return hr;
    return BroadcastAttributeNotification(context, kNotifyAttributesChanged, target);
}

HRESULT ApplyDefault(RelationContext& context, ULONG target)
{
    auto access = AccessOf(context);
    if (!access)
        return E_POINTER;
    ParameterRecord fields;
    const HRESULT hr = context.rules != nullptr ? context.rules->getDefault(access.Get(), target, &fields.defaultValue)
                                               : E_INVALIDARG;
    if (FAILED(hr))
        return hr;
    return context.parameters.data.SetParameterFields(static_cast<LONG>(target), kFieldDefault, fields);
}

HRESULT ApplyUnitConversion(RelationContext& context, ULONG target)
{
    HRESULT stored = S_OK;
    float converted = 0.0f;
    if (ConvertedValue(context, target, &converted)) {
        // A full store: the target's own hooks and relations run, and it is marked changed.
        if (auto access = AccessOf(context)) {
            ScopedVariant value;
            value.Set(converted);
            stored = access->SetParameterValue(target, value.Get());
        }
    }
    const HRESULT hr = BroadcastAttributeNotification(context, kNotifyRefreshParameter, target);
    return FAILED(hr) ? hr : (FAILED(stored) ? stored : S_OK);
}

void SyncPreviousUnit(ParameterContext& context, ULONG id)
{
    const std::ptrdiff_t position = UnitPosition(context.units, id);
    ULONG unit = 0;
    if (position >= 0 && CurrentUnit(context.data, id, &unit))
        (*context.units.previousUnits)[static_cast<std::size_t>(position)] = unit;
}

void SyncPreviousUnits(ParameterContext& context)
{
    if (context.units.unitParameters == nullptr)
        return;
    for (ULONG id : *context.units.unitParameters)
        SyncPreviousUnit(context, id);
}

}  // namespace k7140
