#include "dataset/data_set.h"

#include <utility>

#include "dataset/storable_value.h"
#include "platform/automation/bstr.h"

namespace k7140 {

namespace {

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

// The index of a data set that holds no record yet; the first record added copies it.
const std::shared_ptr<const RecordIndex>& EmptyIndex()
{
    static const std::shared_ptr<const RecordIndex> empty = std::make_shared<RecordIndex>();
    return empty;
}

}  // namespace

DataSet::DataSet()
{
    UseIndex(EmptyIndex());
}

void DataSet::UseIndex(std::shared_ptr<const RecordIndex> index)
{
    index_ = std::move(index);
    byId_ = index_->DirectTable();
}

HRESULT DataSet::AddParameterRecord(ParameterRecord record)
{
    if (FindParameterIndex(record.id) >= 0)
        return S_OK;  // the first record with an id wins
    if (ownIndex_ == nullptr) {
        ownIndex_ = std::make_shared<RecordIndex>(*index_);
        UseIndex(ownIndex_);
    }
    const LONG id = record.id;
    records_.emplace_back(std::make_unique<ParameterRecord>(std::move(record)));
    ownIndex_->Add(id, Count() - 1);
    return S_OK;
}

const DataSetRecord* DataSet::Lookup(LONG id) const
{
    const LONG index = FindParameterIndex(id);
    return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)];
}

DataSetRecord* DataSet::Lookup(LONG id)
{
    const LONG index = FindParameterIndex(id);
    return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)];
}

const ParameterRecord* DataSet::Find(LONG id) const
{
    const LONG index = FindParameterIndex(id);
    return index < 0 ? nullptr : &records_[static_cast<std::size_t>(index)].Whole();
}

ParameterRecord* DataSet::Find(LONG id)
{
    DataSetRecord* record = Lookup(id);
    return record == nullptr ? nullptr : &record->Whole();
}

void DataSet::BindSharedRecords(std::shared_ptr<const SharedRecords> shared)
{
    if (shared == nullptr || !records_.empty())
        return;
    records_.reserve(shared->Count());
    for (std::size_t i = 0; i < shared->Count(); ++i)
        records_.emplace_back(shared->At(i));
    UseIndex(shared->Index());
    ownIndex_.reset();
    shared_ = std::move(shared);
}

HRESULT DataSet::RebindSharedRecords(std::shared_ptr<const SharedRecords> shared)
{
    if (shared == nullptr || shared->Count() != records_.size())
        return E_INVALIDARG;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (shared->At(i).id != records_[i].Id())
            return E_INVALIDARG;
    for (std::size_t i = 0; i < records_.size(); ++i)
        records_[i].Rebind(shared->At(i));
    shared_ = std::move(shared);
    return S_OK;
}

std::shared_ptr<const SharedRecords> DataSet::ShareRecords()
{
    if (shared_ != nullptr)
        return nullptr;
    for (const DataSetRecord& record : records_)
        if (!record.IsWhole())
            return nullptr;
    std::vector<ParameterRecord> records;
    records.reserve(records_.size());
    for (DataSetRecord& record : records_)
        records.push_back(std::move(record.Whole()));
    auto shared = std::make_shared<const SharedRecords>(std::move(records), index_);
    ownIndex_.reset();
    records_.clear();
    BindSharedRecords(shared);
    return shared;
}

std::shared_ptr<const SharedRecords> DataSet::ShareOwnFields(DWORD mask)
{
    if (shared_ == nullptr)
        return nullptr;
    for (const DataSetRecord& record : records_)
        if (record.IsWhole())
            return nullptr;
    std::vector<std::pair<std::size_t, ParameterRecord>> replacements;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const DataSetRecord& record = records_[i];
        DWORD written = 0;
        ForEachField(mask & ~(kFieldValue | kFieldStateFlags), [&](DWORD field) {
            if (record.OwnsField(field))
                written |= field;
        });
        if (written == 0)
            continue;
        ParameterRecord copy(record.SharedFields());
        HRESULT hr = S_OK;
        ForEachField(written, [&](DWORD field) {
            if (SUCCEEDED(hr))
                hr = record.CopyFieldTo(field, &copy);
        });
        if (FAILED(hr))
            return nullptr;
        replacements.emplace_back(i, std::move(copy));
    }
    auto shared = std::make_shared<const SharedRecords>(shared_, std::move(replacements));
    for (DataSetRecord& record : records_)
        record.DropOwnFields(mask);
    RebindSharedRecords(shared);
    return shared;
}

HRESULT DataSet::GetParameterFields(LONG id, DWORD mask, ParameterRecord* out) const
{
    if (out == nullptr)
        return E_INVALIDARG;
    const DataSetRecord* record = Lookup(id);
    if (record == nullptr)
        return E_INVALIDARG;
    for (DWORD field : kGetOrder) {
        if ((mask & field) == 0)
            continue;
        const HRESULT hr = record->CopyFieldTo(field, out);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DataSet::SetParameterFields(LONG id, DWORD mask, const ParameterRecord& fields)
{
    DataSetRecord* record = Lookup(id);
    if (record == nullptr)
        return E_INVALIDARG;
    // A record holds a value of its own type only: a value is converted to it, and one that
    // does not convert is refused before any field is written, so the flags given with it
    // stay unwritten too.
    ScopedVariant value;
    if ((mask & kFieldValue) != 0 && FAILED(StorableValueOf(fields.value, record->VarType(), &value)))
        return E_INVALIDARG;
    for (DWORD field : kSetOrder) {
        if ((mask & field) == 0)
            continue;
        if (field == kFieldValue) {
            record->TakeValue(value.Release());
            continue;
        }
        const HRESULT hr = record->WriteField(field, fields);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DataSet::InvokeParameterHook(LONG id, LONG hookType, IParameterAccess2* access) const
{
    const DataSetRecord* record = Lookup(id);
    if (record == nullptr || hookType < kHookBeforeRead || hookType > kHookAfterStore)
        return E_INVALIDARG;
    const ParameterHook hook = record->Hooks().ByType(hookType);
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
    *id = RecordAt(index).Id();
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
    *record = RecordAt(index).Copy();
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
