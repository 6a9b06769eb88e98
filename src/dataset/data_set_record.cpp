#include "dataset/data_set_record.h"

#include <type_traits>
#include <utility>

#include "platform/automation/bstr.h"

namespace k7140 {

namespace {

// The fields kept in the record itself rather than in its own ParameterRecord.
constexpr DWORD kInlineFields = kFieldValue | kFieldStateFlags;
// The fields SetParameterFields never writes.
constexpr DWORD kUnsettableFields = kFieldVarType | kFieldValueKind;

// A field holds its own value: a reference is copied as the value it points to, never as
// a pointer into the caller's memory.
HRESULT CopyVariantField(VARIANT& target, const VARIANT& source)
{
    const HRESULT hr = VariantClear(&target);
    if (FAILED(hr))
        return hr;
    return VariantCopyInd(&target, &source);
}

void CopyTextField(BSTR& target, BSTR source)
{
    if (target == source)
        return;
    BSTR copy = source == nullptr ? nullptr : SysAllocStringLen(source, SysStringLen(source));
    SysFreeString(target);
    target = copy;
}

// Calls visit(to.member, from.member) for the member a one-bit field mask names; false for
// any other mask. The id and the hooks have no mask.
template <class To, class From, class Visit>
bool VisitField(DWORD field, To& to, From& from, Visit&& visit)
{
    switch (field) {
    case kFieldKind: visit(to.kind, from.kind); break;
    case kFieldAddress: visit(to.address, from.address); break;
    case kFieldName: visit(to.name, from.name); break;
    case kFieldNameStringId: visit(to.nameStringId, from.nameStringId); break;
    case kFieldVarType: visit(to.vartype, from.vartype); break;
    case kFieldMinimum: visit(to.minimum, from.minimum); break;
    case kFieldMaximum: visit(to.maximum, from.maximum); break;
    case kFieldValue: visit(to.value, from.value); break;
    case kFieldDefault: visit(to.defaultValue, from.defaultValue); break;
    case kFieldSaved: visit(to.savedWithDataSet, from.savedWithDataSet); break;
    case kFieldUserLevel: visit(to.requiredUserLevel, from.requiredUserLevel); break;
    case kFieldSpareNumber: visit(to.spareNumber, from.spareNumber); break;
    case kFieldGroupPath: visit(to.groupPath, from.groupPath); break;
    case kFieldExportKind: visit(to.exportKind, from.exportKind); break;
    case kFieldStateFlags: visit(to.stateFlags, from.stateFlags); break;
    case kFieldDescription: visit(to.description, from.description); break;
    case kFieldEnumTexts: visit(to.enumTexts, from.enumTexts); break;
    case kFieldValueKind: visit(to.valueKind, from.valueKind); break;
    case kFieldUnit: visit(to.unit, from.unit); break;
    case kFieldRelation: visit(to.relation, from.relation); break;
    default: return false;
    }
    return true;
}

// Copies one field the way the field masks copy: VARIANTs cleared and copied (the first
// failure answered), texts replaced by a copy, numbers assigned.
HRESULT CopyField(DWORD field, ParameterRecord& to, const ParameterRecord& from)
{
    HRESULT result = S_OK;
    VisitField(field, to, from, [&result](auto& target, const auto& source) {
        using Field = std::remove_reference_t<decltype(target)>;
        if constexpr (std::is_same_v<Field, VARIANT>)
            result = CopyVariantField(target, source);
        else if constexpr (std::is_same_v<Field, BSTR>)
            CopyTextField(target, source);
        else
            target = source;
    });
    return result;
}

// Exchanges one field of two records, resources included.
void SwapField(DWORD field, ParameterRecord& a, ParameterRecord& b)
{
    VisitField(field, a, b, [](auto& x, auto& y) { std::swap(x, y); });
}

}  // namespace

DataSetRecord::DataSetRecord(const ParameterRecord& fields) : fields_(&fields)
{
    VariantInit(&value_);
}

DataSetRecord::DataSetRecord(std::unique_ptr<ParameterRecord> whole) : fields_(whole.get()), own_(std::move(whole))
{
    VariantInit(&value_);
}

DataSetRecord::DataSetRecord(DataSetRecord&& other) noexcept
    : fields_(other.fields_),
      own_(std::move(other.own_)),
      ownFields_(std::exchange(other.ownFields_, 0)),
      stateFlags_(other.stateFlags_),
      value_(other.value_)
{
    VariantInit(&other.value_);
}

DataSetRecord& DataSetRecord::operator=(DataSetRecord&& other) noexcept
{
    if (this != &other) {
        VariantClear(&value_);
        fields_ = other.fields_;
        own_ = std::move(other.own_);
        ownFields_ = std::exchange(other.ownFields_, 0);
        stateFlags_ = other.stateFlags_;
        value_ = other.value_;
        VariantInit(&other.value_);
    }
    return *this;
}

DataSetRecord::~DataSetRecord()
{
    VariantClear(&value_);
}

HRESULT DataSetRecord::CopyFieldTo(DWORD field, ParameterRecord* out) const
{
    if (out == nullptr)
        return E_INVALIDARG;
    if (out == fields_ || out == own_.get())
        return S_OK;  // the record's own storage: clearing it first would lose the field
    if (field == kFieldValue)
        return CopyVariantField(out->value, Value());
    if (field == kFieldStateFlags) {
        out->stateFlags = StateFlags();
        return S_OK;
    }
    return CopyField(field, *out, From(field));
}

ParameterRecord DataSetRecord::Copy() const
{
    ParameterRecord copy(*fields_);
    if (OwnsField(kFieldValue))
        CopyVariantOrError(&copy.value, value_);
    if (OwnsField(kFieldStateFlags))
        copy.stateFlags = stateFlags_;
    ForEachField(ownFields_ & ~kInlineFields, [&](DWORD field) {
        VisitField(field, copy, *own_, [](auto& target, const auto& source) {
            using Field = std::remove_reference_t<decltype(target)>;
            if constexpr (std::is_same_v<Field, VARIANT>)
                CopyVariantOrError(&target, source);
            else if constexpr (std::is_same_v<Field, BSTR>)
                CopyTextField(target, source);
            else
                target = source;
        });
    });
    return copy;
}

ParameterRecord& DataSetRecord::OwnRecord()
{
    if (own_ == nullptr)
        own_ = std::make_unique<ParameterRecord>();
    return *own_;
}

HRESULT DataSetRecord::WriteField(DWORD field, const ParameterRecord& from)
{
    if ((field & kUnsettableFields) != 0)
        return S_OK;
    if (IsWhole())
        return &from == own_.get() ? S_OK : CopyField(field, *own_, from);
    if (field == kFieldStateFlags) {
        SetStateFlags(from.stateFlags);
        return S_OK;
    }
    if (field == kFieldValue) {
        ownFields_ |= kFieldValue;
        return CopyVariantField(value_, from.value);
    }
    ParameterRecord& own = OwnRecord();
    if (&from == &own)
        return S_OK;
    ownFields_ |= field;
    return CopyField(field, own, from);
}

void DataSetRecord::SetStateFlags(DWORD flags)
{
    if (IsWhole()) {
        own_->stateFlags = flags;
        return;
    }
    stateFlags_ = flags;
    ownFields_ |= kFieldStateFlags;
}

void DataSetRecord::TakeValue(VARIANT value)
{
    VARIANT& target = IsWhole() ? own_->value : value_;
    VariantClear(&target);
    target = value;
    if (!IsWhole())
        ownFields_ |= kFieldValue;
}

ParameterRecord& DataSetRecord::Whole()
{
    if (IsWhole())
        return *own_;
    auto whole = std::make_unique<ParameterRecord>(*fields_);
    if (OwnsField(kFieldValue)) {
        VariantClear(&whole->value);
        whole->value = std::exchange(value_, VARIANT{});
        VariantInit(&value_);
    }
    if (OwnsField(kFieldStateFlags))
        whole->stateFlags = stateFlags_;
    ForEachField(ownFields_ & ~kInlineFields, [&](DWORD field) { SwapField(field, *whole, *own_); });
    own_ = std::move(whole);
    fields_ = own_.get();
    ownFields_ = 0;
    return *own_;
}

void DataSetRecord::Rebind(const ParameterRecord& fields)
{
    if (!IsWhole())
        fields_ = &fields;
}

void DataSetRecord::DropOwnFields(DWORD mask)
{
    const DWORD dropped = ownFields_ & mask & ~kInlineFields;
    if (dropped == 0)
        return;
    ParameterRecord blank;
    ForEachField(dropped, [&](DWORD field) { SwapField(field, *own_, blank); });
    ownFields_ &= ~dropped;
    if ((ownFields_ & ~kInlineFields) == 0)
        own_.reset();
}

}  // namespace k7140
