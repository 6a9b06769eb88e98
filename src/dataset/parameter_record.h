// ParameterRecord: everything the DTM knows about one parameter.
//
// A plain class that owns its three BSTRs and eight VARIANTs: copying is deep
// (texts duplicated, VARIANTs copied with VariantCopy) and the destructor frees
// them. A data set's records read their fields from ParameterRecords that may be shared
// with other data sets (DataSetRecord); scratch records carry fields in and out.
#pragma once

#include <string_view>

#include "platform/automation/variant.h"
#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

struct IParameterAccess2;

namespace k7140 {

// A hook of a parameter: called with the DTM's IParameterAccess2 and the parameter id.
using ParameterHook = HRESULT (*)(IParameterAccess2* access, ULONG id);

// The hook types by which a hook is named to InvokeParameterHook.
inline constexpr LONG kHookBeforeRead = 1;
inline constexpr LONG kHookAfterRead = 2;
inline constexpr LONG kHookBeforeWrite = 3;
inline constexpr LONG kHookAfterWrite = 4;
inline constexpr LONG kHookBeforeStore = 5;
inline constexpr LONG kHookAfterStore = 6;

// The six hooks in the record's field order.
struct ParameterHooks {
    ParameterHook beforeStore = nullptr;
    ParameterHook beforeRead = nullptr;
    ParameterHook beforeWrite = nullptr;
    ParameterHook afterStore = nullptr;
    ParameterHook afterRead = nullptr;
    ParameterHook afterWrite = nullptr;

    // The hook of a hook type 1..6; null for a type outside that range or no hook.
    ParameterHook ByType(LONG hookType) const;
    bool Any() const;
};

// Record kinds.
inline constexpr LONG kKindInternal = 0;  // kept only in the DTM
inline constexpr LONG kKindDevice = 1;    // lives in the device

// Value kinds.
inline constexpr USHORT kValuePlain = 0;
inline constexpr USHORT kValueEnumeration = 1;
inline constexpr USHORT kValueBitEnumeration = 2;

// Field masks of GetParameterFields / SetParameterFields and IParameterAttributes.
// The id and the hooks have no bit.
inline constexpr DWORD kFieldKind = 0x1;
inline constexpr DWORD kFieldAddress = 0x2;
inline constexpr DWORD kFieldName = 0x4;
inline constexpr DWORD kFieldNameStringId = 0x8;
inline constexpr DWORD kFieldVarType = 0x10;  // not settable
inline constexpr DWORD kFieldMinimum = 0x20;
inline constexpr DWORD kFieldMaximum = 0x40;
inline constexpr DWORD kFieldValue = 0x80;
inline constexpr DWORD kFieldDefault = 0x100;
inline constexpr DWORD kFieldSaved = 0x200;
inline constexpr DWORD kFieldUserLevel = 0x400;
inline constexpr DWORD kFieldSpareNumber = 0x800;
inline constexpr DWORD kFieldGroupPath = 0x1000;
inline constexpr DWORD kFieldExportKind = 0x2000;
inline constexpr DWORD kFieldStateFlags = 0x4000;
inline constexpr DWORD kFieldDescription = 0x8000;
inline constexpr DWORD kFieldEnumTexts = 0x10000;
inline constexpr DWORD kFieldValueKind = 0x20000;  // not settable
inline constexpr DWORD kFieldUnit = 0x40000;
inline constexpr DWORD kFieldRelation = 0x80000;
// Every bit that names a field.
inline constexpr DWORD kEveryField = 0xFFFFF;

// Calls each(field) for every field bit of mask, from the lowest.
template <class Each>
void ForEachField(DWORD mask, Each&& each)
{
    for (DWORD field = 1; field <= kFieldRelation; field <<= 1)
        if ((mask & field) != 0)
            each(field);
}

// The id of the blank record, and of no parameter.
inline constexpr LONG kBlankId = -1;

class ParameterRecord {
public:
    // The blank record: the defaults with which scratch records are built.
    ParameterRecord();

    // The 27 construction values, in this order (not the field order). The VARIANT
    // arguments are copied; value, minimum, maximum and default are then converted
    // to `vartype` (a field that does not convert becomes VT_EMPTY), and a non-zero
    // name string id replaces the name with that string resource.
    ParameterRecord(LONG kind, LONG id, const VARIANT& address, std::u16string_view name, LONG nameStringId,
                    VARTYPE vartype, const VARIANT& minimum, const VARIANT& maximum, const VARIANT& defaultValue,
                    const VARIANT& value, LONG savedWithDataSet, DWORD stateFlags, LONG requiredUserLevel,
                    LONG spareNumber, std::u16string_view groupPath, LONG exportKind,
                    std::u16string_view description, USHORT valueKind, const VARIANT& enumTexts,
                    const VARIANT& unit, const VARIANT& relation, const ParameterHooks& hooks);

    ParameterRecord(const ParameterRecord& other);
    ParameterRecord& operator=(const ParameterRecord& other);
    ParameterRecord(ParameterRecord&& other) noexcept;
    ParameterRecord& operator=(ParameterRecord&& other) noexcept;
    ~ParameterRecord();

    // Text views of the BSTR fields (empty for a null BSTR).
    std::u16string_view Name() const;
    std::u16string_view Description() const;
    std::u16string_view GroupPath() const;

    // Fields in their declared order.
    LONG kind = kKindInternal;
    LONG id = kBlankId;
    VARIANT address;
    BSTR name = nullptr;
    LONG nameStringId = 0;
    BSTR description = nullptr;
    VARTYPE vartype = VT_EMPTY;
    USHORT valueKind = kValuePlain;
    VARIANT minimum;
    VARIANT maximum;
    VARIANT defaultValue;
    VARIANT value;
    VARIANT enumTexts;
    LONG savedWithDataSet = 1;
    DWORD stateFlags = 0x71;
    LONG requiredUserLevel = 1;
    LONG spareNumber = 0;
    BSTR groupPath = nullptr;
    LONG exportKind = 0;
    VARIANT unit;
    VARIANT relation;
    ParameterHooks hooks;

private:
    void InitVariants();
    void CopyScalars(const ParameterRecord& other);
    void Free();
    void CopyFrom(const ParameterRecord& other);
    void MoveFrom(ParameterRecord& other);
};

// Copies `source` into `*target` with the record's copy rule: a VARIANT that cannot
// be copied becomes VT_ERROR holding the failing HRESULT. `target` is cleared first.
void CopyVariantOrError(VARIANT* target, const VARIANT& source);

// Replaces `*target` with a copy of `text` (null for an empty view stays a valid empty BSTR).
void AssignBstr(BSTR* target, std::u16string_view text);

}  // namespace k7140
