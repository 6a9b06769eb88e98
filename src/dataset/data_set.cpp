#include "dataset/data_set.h"

#include <utility>

#include "platform/automation/bstr.h"

namespace k7140 {

namespace {

// Copies one masked field from `from` into `to`. VARIANT fields are cleared and copied
// (the first failure is answered); texts are replaced by a copy; scalars assigned.
HRESULT CopyField(DWORD mask, ParameterRecord& to, const ParameterRecord& from)
{
    auto variant = [](VARIANT& target, const VARIANT& source) -> HRESULT {
        HRESULT hr = VariantClear(&target);
        if (FAILED(hr))
            return hr;
        return VariantCopy(&target, &source);
    };
    auto text = [](BSTR& target, BSTR source) {
        if (target == source)
            return;
        BSTR copy = source == nullptr ? nullptr : SysAllocStringLen(source, SysStringLen(source));
        SysFreeString(target);
        target = copy;
    };
    switch (mask) {
    case kFieldKind: to.kind = from.kind; break;
    case kFieldAddress: return variant(to.address, from.address);
    case kFieldName: text(to.name, from.name); break;
    case kFieldNameStringId: to.nameStringId = from.nameStringId; break;
    case kFieldVarType: to.vartype = from.vartype; break;
    case kFieldMinimum: return variant(to.minimum, from.minimum);
    case kFieldMaximum: return variant(to.maximum, from.maximum);
    case kFieldValue: return variant(to.value, from.value);
    case kFieldDefault: return variant(to.defaultValue, from.defaultValue);
    case kFieldSaved: to.savedWithDataSet = from.savedWithDataSet; break;
    case kFieldUserLevel: to.requiredUserLevel = from.requiredUserLevel; break;
    case kFieldSpareNumber: to.spareNumber = from.spareNumber; break;
    case kFieldGroupPath: text(to.groupPath, from.groupPath); break;
    case kFieldExportKind: to.exportKind = from.exportKind; break;
    case kFieldStateFlags: to.stateFlags = from.stateFlags; break;
    case kFieldDescription: text(to.description, from.description); break;
    case kFieldEnumTexts: return variant(to.enumTexts, from.enumTexts);
    case kFieldValueKind: to.valueKind = from.valueKind; break;
    case kFieldUnit: return variant(to.unit, from.unit);
    case kFieldRelation: return variant(to.relation, from.relation);
    default: break;
    }
    return S_OK;
}

// The order in which GetParameterFields copies the selected fields.
constexpr DWORD kGetOrder[] = {
    kFieldKind,        kFieldAddress,   kFieldName,        kFieldNameStringId, kFieldVarType,
    kFieldValueKind,   kFieldMinimum,   kFieldMaximum,     kFieldValue,        kFieldDefault,
    kFieldSaved,       kFieldUserLevel, kFieldSpareNumber, kFieldGroupPath,    kFieldExportKind,
    kFieldStateFlags,  kFieldDescription, kFieldEnumTexts, kFieldUnit,         kFieldRelation,
};

// The order in which SetParameterFields writes them; VARTYPE and value kind are not settable.
constexpr DWORD kSetOrder[] = {
    kFieldAddress,     kFieldName,      kFieldNameStringId, kFieldMinimum,   kFieldMaximum,
    kFieldValue,       kFieldDefault,   kFieldStateFlags,   kFieldKind,      kFieldSaved,
    kFieldUserLevel,   kFieldSpareNumber, kFieldGroupPath,  kFieldExportKind, kFieldDescription,
    kFieldEnumTexts,   kFieldUnit,      kFieldRelation,
};

}  // namespace

DataSet::DataSet() : indexById_(kMaxCatalogueId + 1, -1) {}

void DataSet::IndexRecord(LONG id, LONG index)
{
    if (id >= 0 && id <= kMaxCatalogueId)
        indexById_[static_cast<std::size_t>(id)] = index;
    else
        otherIndexById_.emplace(id, index);
}

HRESULT DataSet::AddParameterRecord(ParameterRecord record)
{
    if (FindParameterIndex(record.id) >= 0)
        return S_OK;  // the first record with an id wins
    const LONG index = Count();
    const LONG id = record.id;
    records_.push_back(std::move(record));
    IndexRecord(id, index);
    return S_OK;
}

LONG DataSet::FindParameterIndex(LONG id) const
{
    if (id >= 0 && id <= kMaxCatalogueId)
        return indexById_[static_cast<std::size_t>(id)];
    const auto found = otherIndexById_.find(id);
    return found == otherIndexById_.end() ? -1 : found->second;
}

const ParameterRecord* DataSet::Find(LONG id) const
{
    const LONG index = FindParameterIndex(id);
    return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)];
}

ParameterRecord* DataSet::Find(LONG id)
{
    const LONG index = FindParameterIndex(id);
    return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)];
}

HRESULT DataSet::GetParameterFields(LONG id, DWORD mask, ParameterRecord* out) const
{
    if (out == nullptr)
        return E_INVALIDARG;
    const ParameterRecord* record = Find(id);
    if (record == nullptr)
        return E_INVALIDARG;
    if (record == out)
        return S_OK;  // clearing the target first would lose the very fields being copied
    for (DWORD field : kGetOrder) {
        if ((mask & field) == 0)
            continue;
        const HRESULT hr = CopyField(field, *out, *record);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DataSet::SetParameterFields(LONG id, DWORD mask, const ParameterRecord& fields)
{
    ParameterRecord* record = Find(id);
    if (record == nullptr)
        return E_INVALIDARG;
    if (record == &fields)
        return S_OK;  // the record written onto itself: clearing first would lose its fields
    for (DWORD field : kSetOrder) {
        if ((mask & field) == 0)
            continue;
        const HRESULT hr = CopyField(field, *record, fields);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DataSet::InvokeParameterHook(LONG id, LONG hookType, IParameterAccess2* access) const
{
    const ParameterRecord* record = Find(id);
    if (record == nullptr || hookType < kHookBeforeRead || hookType > kHookAfterStore)
        return E_INVALIDARG;
    const ParameterHook hook = record->hooks.ByType(hookType);
    if (hook == nullptr)
        return S_FALSE;
    return hook(access, static_cast<ULONG>(id));
}

HRESULT DataSet::GetRecordCount(LONG* count) const
{
    if (count == nullptr)
        return E_POINTER;
    *count = Count();
    return S_OK;
}

HRESULT DataSet::GetRecordIdAt(LONG index, LONG* id) const
{
    if (id == nullptr)
        return E_POINTER;
    if (index < 0 || index >= Count())
        return E_INVALIDARG;
    *id = At(index).id;
    return S_OK;
}

HRESULT DataSet::CountParameterRecords(INT* count) const
{
    if (count == nullptr)
        return E_INVALIDARG;
    *count = Count();
    return S_OK;
}

HRESULT DataSet::GetParameterByIndex(INT index, ParameterRecord* record) const
{
    // A negative index is refused as well as one past the end.
    if (record == nullptr || index < 0 || index >= Count())
        return E_INVALIDARG;
    *record = At(index);
    return S_OK;
}

void DataSet::ReportProgress(LONG i, LONG n, std::u16string_view text)
{
    if (i == 0) {
        if (progressPoster_)
            progressPoster_(text, 0, false);
        return;
    }
    if (n == 0)
        return;  // nothing to measure against
    // i x 100 / n in 32-bit arithmetic, taken as a 16-bit number.
    const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(i) * 100u);
    const auto percent = static_cast<SHORT>(static_cast<std::int32_t>(static_cast<std::int64_t>(scaled) / n));
    if (percent <= progressThreshold_)
        return;
    progressThreshold_ += kProgressStep;
    if (stopFlag_ != nullptr && *stopFlag_)
        return;
    if (progressPoster_)
        progressPoster_(text, percent, true);
}

}  // namespace k7140
