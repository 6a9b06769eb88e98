#include "dataset/parameter_record.h"

#include <utility>

#include "dataset/record_name_resource.h"
#include "platform/automation/bstr.h"

namespace k7140 {

ParameterHook ParameterHooks::ByType(LONG hookType) const
{
    switch (hookType) {
    case kHookBeforeRead: return beforeRead;
    case kHookAfterRead: return afterRead;
    case kHookBeforeWrite: return beforeWrite;
    case kHookAfterWrite: return afterWrite;
    case kHookBeforeStore: return beforeStore;
    case kHookAfterStore: return afterStore;
    default: return nullptr;
    }
}

bool ParameterHooks::Any() const
{
    return beforeStore || beforeRead || beforeWrite || afterStore || afterRead || afterWrite;
}

void CopyVariantOrError(VARIANT* target, const VARIANT& source)
{
    VariantClear(target);
    const HRESULT hr = VariantCopy(target, &source);
    if (FAILED(hr)) {
        VariantInit(target);
        target->vt = VT_ERROR;
        target->scode = hr;
    }
}

namespace {

BSTR AllocText(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR DuplicateBstr(BSTR text)
{
    return text == nullptr ? nullptr : SysAllocStringLen(text, SysStringLen(text));
}

std::u16string_view View(BSTR text)
{
    return text == nullptr ? std::u16string_view{} : std::u16string_view(text, SysStringLen(text));
}

// A value field that does not convert to the record's type is dropped, not refused.
void ConvertInPlace(VARIANT* field, VARTYPE vartype)
{
    if (field->vt == vartype)
        return;
    if (FAILED(VariantChangeType(field, field, 0, vartype))) {
        VariantClear(field);
        VariantInit(field);
    }
}

}  // namespace

void AssignBstr(BSTR* target, std::u16string_view text)
{
    BSTR copy = AllocText(text);
    SysFreeString(*target);
    *target = copy;
}

// The fields that own a resource; everything else is copied as it is.
constexpr VARIANT ParameterRecord::* kVariantFields[] = {
    &ParameterRecord::address,      &ParameterRecord::minimum, &ParameterRecord::maximum,
    &ParameterRecord::defaultValue, &ParameterRecord::value,   &ParameterRecord::enumTexts,
    &ParameterRecord::unit,         &ParameterRecord::relation,
};
constexpr BSTR ParameterRecord::* kTextFields[] = {
    &ParameterRecord::name,
    &ParameterRecord::description,
    &ParameterRecord::groupPath,
};

void ParameterRecord::InitVariants()
{
    for (auto field : kVariantFields)
        VariantInit(&(this->*field));
}

ParameterRecord::ParameterRecord()
{
    InitVariants();
}

ParameterRecord::ParameterRecord(LONG kind_, LONG id_, const VARIANT& address_, std::u16string_view name_,
                                 LONG nameStringId_, VARTYPE vartype_, const VARIANT& minimum_,
                                 const VARIANT& maximum_, const VARIANT& defaultValue_, const VARIANT& value_,
                                 LONG savedWithDataSet_, DWORD stateFlags_, LONG requiredUserLevel_,
                                 LONG spareNumber_, std::u16string_view groupPath_, LONG exportKind_,
                                 std::u16string_view description_, USHORT valueKind_, const VARIANT& enumTexts_,
                                 const VARIANT& unit_, const VARIANT& relation_, const ParameterHooks& hooks_)
    : kind(kind_),
      id(id_),
      nameStringId(nameStringId_),
      vartype(vartype_),
      valueKind(valueKind_),
      savedWithDataSet(savedWithDataSet_),
      stateFlags(stateFlags_),
      requiredUserLevel(requiredUserLevel_),
      spareNumber(spareNumber_),
      exportKind(exportKind_),
      hooks(hooks_)
{
    InitVariants();
    CopyVariantOrError(&address, address_);
    name = AllocText(name_);
    description = AllocText(description_);
    CopyVariantOrError(&minimum, minimum_);
    CopyVariantOrError(&maximum, maximum_);
    CopyVariantOrError(&defaultValue, defaultValue_);
    CopyVariantOrError(&value, value_);
    CopyVariantOrError(&enumTexts, enumTexts_);
    groupPath = AllocText(groupPath_);
    CopyVariantOrError(&unit, unit_);
    CopyVariantOrError(&relation, relation_);

    ConvertInPlace(&value, vartype);
    ConvertInPlace(&minimum, vartype);
    ConvertInPlace(&maximum, vartype);
    ConvertInPlace(&defaultValue, vartype);

    if (nameStringId != 0)
        AssignBstr(&name, LoadRecordNameResource(nameStringId));
}

void ParameterRecord::CopyScalars(const ParameterRecord& other)
{
    kind = other.kind;
    id = other.id;
    nameStringId = other.nameStringId;
    vartype = other.vartype;
    valueKind = other.valueKind;
    savedWithDataSet = other.savedWithDataSet;
    stateFlags = other.stateFlags;
    requiredUserLevel = other.requiredUserLevel;
    spareNumber = other.spareNumber;
    exportKind = other.exportKind;
    hooks = other.hooks;
}

void ParameterRecord::CopyFrom(const ParameterRecord& other)
{
    CopyScalars(other);
    for (auto field : kVariantFields)
        CopyVariantOrError(&(this->*field), other.*field);
    for (auto field : kTextFields)
        this->*field = DuplicateBstr(other.*field);
}

// Takes over the other record's resources bit for bit and leaves it blank-owned.
void ParameterRecord::MoveFrom(ParameterRecord& other)
{
    CopyScalars(other);
    for (auto field : kVariantFields) {
        this->*field = other.*field;
        VariantInit(&(other.*field));
    }
    for (auto field : kTextFields)
        this->*field = std::exchange(other.*field, nullptr);
}

void ParameterRecord::Free()
{
    for (auto field : kVariantFields)
        VariantClear(&(this->*field));
    for (auto field : kTextFields) {
        SysFreeString(this->*field);
        this->*field = nullptr;
    }
}

ParameterRecord::ParameterRecord(const ParameterRecord& other)
{
    InitVariants();
    CopyFrom(other);
}

ParameterRecord& ParameterRecord::operator=(const ParameterRecord& other)
{
    if (this != &other) {
        ParameterRecord copy(other);
        Free();
        MoveFrom(copy);
    }
    return *this;
}

ParameterRecord::ParameterRecord(ParameterRecord&& other) noexcept
{
    MoveFrom(other);
}

ParameterRecord& ParameterRecord::operator=(ParameterRecord&& other) noexcept
{
    if (this != &other) {
        Free();
        MoveFrom(other);
    }
    return *this;
}

ParameterRecord::~ParameterRecord()
{
    Free();
}

std::u16string_view ParameterRecord::Name() const { return View(name); }
std::u16string_view ParameterRecord::Description() const { return View(description); }
std::u16string_view ParameterRecord::GroupPath() const { return View(groupPath); }

}  // namespace k7140
