/*
 * Implements the parameter interfaces over the DTM's own data set. Each COM-facing method runs its
 * body inside ComBoundary, converts the VARIANT id into a number and checks its out-pointers, then
 * calls the native form or a free k7140 operation. The free operations receive a ParameterContext
 * or RelationContext that is built fresh on every call from data_, the owner's identity, its unit
 * memory and, for relations, the relation rules, the online-upload state and whether dependent
 * updates are held. Across these methods, dependentUpdateHolds_ counts nested holds, and its last
 * release syncs units and applies the device rules inside one bulk update.
 */
#include "dataset/parameter_access_impl.h"

#include <bit>

#include "dataset/data_set_records_view.h"
#include "dataset/parameter_id_argument.h"
#include "dataset/parameters_reader.h"
#include "dataset/relation_expression.h"
#include "dataset/state_flags.h"
#include "dataset/storable_value.h"
#include "dataset/validation.h"
#include "interfaces/IUserLevel.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"
#include "xml/variant_id.h"

namespace k7140 {

namespace {

// The field masks that name a field of the record, one bit each.
constexpr DWORD kAllFieldMasks = 0xFFFFF;

// A valid field mask has exactly one bit set, and that bit lies in the low 20 bits. For example,
// 0x10 passes; 0x3 fails because it has two bits; 0x100000 fails because bit 20 is outside
// kAllFieldMasks.
bool IsOneFieldMask(ULONG mask)
{
    return std::popcount(mask) == 1 && (mask & kAllFieldMasks) != 0;
}

// The id and the field mask of an attribute access, both converted like an id.
HRESULT AttributeIdAndMask(const VARIANT& id, const VARIANT& mask, ULONG* number, ULONG* field)
{
    // The id is converted first. If it fails, that failure is returned and the mask is never
    // converted.
    const HRESULT hr = VariantToULong(id, number);
    return FAILED(hr) ? hr : VariantToULong(mask, field);
}

// The 32-bit word of an integer VARIANT: the bits of a 32-bit integer type, the value of a
// narrower one, a 64-bit one converted; any other type is DISP_E_TYPEMISMATCH.
HRESULT IntegerWord(const VARIANT& value, ULONG* word)
{
    // Only integer VARTYPEs are accepted, so a member of the union is read only after its type is
    // known. A VT_BOOL, VT_R8 or VT_BSTR value gives DISP_E_TYPEMISMATCH.
    switch (value.vt) {
    // The 32-bit types share one member, so a VT_I4 of -1 gives 0xFFFFFFFF as it stands.
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: *word = value.ulVal; return S_OK;
    // Signed narrow types are sign-extended through LONG. For example, a VT_I2 of -1 becomes
    // 0xFFFFFFFF, while a VT_UI2 of 0xFFFF stays 0x0000FFFF.
    case VT_I2: *word = static_cast<ULONG>(static_cast<LONG>(value.iVal)); return S_OK;
    case VT_UI2: *word = value.uiVal; return S_OK;
    case VT_I1: *word = static_cast<ULONG>(static_cast<LONG>(value.cVal)); return S_OK;
    case VT_UI1: *word = value.bVal; return S_OK;
    case VT_I8: case VT_UI8: {
        VARIANT converted;
        VariantInit(&converted);
        // A VT_I8 is narrowed to VT_I4 and a VT_UI8 to VT_UI4. A value outside the 32-bit range
        // makes VariantChangeType fail, and that failure is returned.
        const HRESULT hr = VariantChangeType(&converted, &value, 0, value.vt == VT_I8 ? VT_I4 : VT_UI4);
        if (FAILED(hr))
            return hr;
        *word = converted.ulVal;
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

// The 16-bit fields (saved-with-data-set, value kind): the low 16 bits of an integer value,
// as the value's 16-bit member holds them, or 1/0 for a boolean.
HRESULT IntegerHalfWord(const VARIANT& value, LONG* field)
{
    // A boolean is accepted here, unlike in IntegerWord, so VARIANT_TRUE stores 1 rather than its
    // bit pattern of -1.
    if (value.vt == VT_BOOL) {
        *field = value.boolVal != VARIANT_FALSE ? 1 : 0;
        return S_OK;
    }
    // The low 16 bits are then read as a SHORT. For example, 0x12345 gives 0x2345, and 0xFFFF
    // gives -1.
    ULONG word = 0;
    const HRESULT hr = IntegerWord(value, &word);
    if (FAILED(hr))
        return hr;
    *field = static_cast<SHORT>(word & 0xFFFF);
    return S_OK;
}

}  // namespace

// ============================================================== operations for the other parts

HRESULT ParameterAccessImpl::StoreValue(ULONG id, VARIANT value, LONG markChanged)
{
    // A new context is built on every call, so it carries the owner and unit memory current at the
    // time of the call.
    ParameterContext context = Context();
    return k7140::StoreValue(context, id, value, markChanged);
}

HRESULT ParameterAccessImpl::SetParameterStateFlags(ULONG id, DWORD flags)
{
    ParameterContext context = Context();
    return k7140::SetParameterStateFlags(context, id, flags);
}

HRESULT ParameterAccessImpl::InvokeParameterHook(ULONG id, LONG hookType)
{
    ParameterContext context = Context();
    return k7140::InvokeParameterHook(context, id, hookType);
}

HRESULT ParameterAccessImpl::VerifyDataSet(VARIANT_BOOL* valid)
{
    ParameterContext context = Context();
    return k7140::VerifyDataSet(context, valid);
}

// lastTransfer_ is handed to the free operation, which is where the recorded result of the last
// transfer is updated.
HRESULT ParameterAccessImpl::StoreTransferResultInDataSet(VARIANT_BOOL succeeded, ULONG id, VARIANT value, BSTR errorText)
{
    ParameterContext context = Context();
    return k7140::StoreTransferResult(context, lastTransfer_, succeeded, id, value, errorText);
}

HRESULT ParameterAccessImpl::EvaluateRelation(ULONG id, BSTR text)
{
    RelationContext context = MakeRelationContext();
    // A null BSTR becomes an empty text, and the length comes from SysStringLen, so embedded null
    // characters are kept in the copy that is evaluated.
    const std::u16string copy(text == nullptr ? u"" : text, SysStringLen(text));
    return k7140::EvaluateRelation(context, id, copy);
}

HRESULT ParameterAccessImpl::ApplyAllRelations()
{
    RelationContext context = MakeRelationContext();
    return k7140::ApplyAllRelations(context);
}

HRESULT ParameterAccessImpl::RunParameterAndRelationExpressions(ULONG id, ULONG mask)
{
    RelationContext context = MakeRelationContext();
    // The true argument selects the variant that runs both the update and the relation
    // expressions. The public RunParameterExpressions passes false.
    return k7140::RunParameterExpressions(context, id, mask, true);
}

void ParameterAccessImpl::SyncPreviousUnits()
{
    ParameterContext context = Context();
    k7140::SyncPreviousUnits(context);
}

HRESULT ParameterAccessImpl::NotifyParameterChanged(LONG flag)
{
    // Only flag 1 marks the data set modified; any other flag clears the mark.
    modified_ = flag == 1;
    return S_OK;
}

// ============================================================== IParameterAccess (COM forms)

HRESULT ParameterAccessImpl::GetParameterInfo(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* type,
                                              VARIANT* minimum, VARIANT* maximum, VARIANT* defaultValue,
                                              VARIANT* stateFlags)
{
    return ComBoundary([&]() -> HRESULT {
        // This declares number from the VARIANT id; the lines that follow use it as the parameter
        // number.
        K7140_PARAMETER_ID(id, number);
        // The record is checked here, before the native call, so that an unknown id returns
        // E_INVALIDARG without stateFlags being written.
        if (LookupRecord(data_, number) == nullptr)
            return E_INVALIDARG;
        LONG flags = 0;
        // stateFlags is filled from flags even when hr reports a failed copy, because the native
        // form sets every field it can.
        const HRESULT hr = GetParameterInfo(number, value, name, type, minimum, maximum, defaultValue, &flags);
        if (stateFlags != nullptr) {
            stateFlags->vt = VT_UI4;  // set without clearing: callers pass an empty VARIANT
            stateFlags->ulVal = static_cast<ULONG>(flags);
        }
        return hr;
    }, value, name, type, minimum, maximum, defaultValue, stateFlags);
}

HRESULT ParameterAccessImpl::SetTransferResult(VARIANT_BOOL succeeded, VARIANT id, VARIANT value, BSTR errorText)
{
    return ComBoundary([&]() -> HRESULT {
        K7140_PARAMETER_ID(id, number);
        return SetTransferResult(succeeded, number, value, errorText);
    });
}

HRESULT ParameterAccessImpl::GetParameterAddress(VARIANT id, VARIANT* address)
{
    return ComBoundary([&]() -> HRESULT {
        if (address == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        return GetParameterAddress(number, address);
    }, address);
}

HRESULT ParameterAccessImpl::SetParameterValueAndFlags(VARIANT id, VARIANT* value, VARIANT* flags)
{
    return ComBoundary([&]() -> HRESULT {
        K7140_PARAMETER_ID(id, number);
        // Without a flag word, only the value is written.
        if (flags == nullptr)
            return SetParameterValueAndFlags(number, value, nullptr);
        // The flag word is read only once its type is known to be an integer.
        ULONG word = 0;
        // A flag word of a non-integer type is refused before anything is stored.
        const HRESULT hr = IntegerWord(*flags, &word);
        if (FAILED(hr))
            return hr;
        LONG flagWord = static_cast<LONG>(word);
        return SetParameterValueAndFlags(number, value, &flagWord);
    });
}

HRESULT ParameterAccessImpl::GetParameterValue(VARIANT id, VARIANT* value)
{
    return ComBoundary([&]() -> HRESULT {
        if (value == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        return GetParameterValue(number, value);
    }, value);
}

HRESULT ParameterAccessImpl::SetParameterValue(VARIANT id, VARIANT value)
{
    return ComBoundary([&]() -> HRESULT {
        K7140_PARAMETER_ID(id, number);
        return SetParameterValue(number, value);
    });
}

HRESULT ParameterAccessImpl::SetParameterAddress(VARIANT id, VARIANT address)
{
    return ComBoundary([&]() -> HRESULT {
        K7140_PARAMETER_ID(id, number);
        return SetParameterAddress(number, address);
    });
}

HRESULT ParameterAccessImpl::GetParameterKind(VARIANT id, VARIANT* kind)
{
    return ComBoundary([&]() -> HRESULT {
        if (kind == nullptr)
            return E_INVALIDARG;
        K7140_PARAMETER_ID(id, number);
        LONG value = 0;
        const HRESULT hr = GetParameterKind(number, &value);
        if (FAILED(hr))
            return hr;
        kind->vt = VT_UI4;  // set without clearing: callers pass an empty VARIANT
        kind->ulVal = static_cast<ULONG>(value);
        return S_OK;
    }, kind);
}

// ============================================================== IParameterAccess2

HRESULT ParameterAccessImpl::InitNewParameterData(VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        // The records already exist, so a new data set only needs its previous units aligned with
        // its current ones.
        SyncPreviousUnits();
        *done = VARIANT_TRUE;  // the catalogue has built the records
        return S_OK;
    }, done);
}

HRESULT ParameterAccessImpl::LoadParameterData(IUnknown*, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        *done = VARIANT_FALSE;
        return E_NOTIMPL;  // the data-set section of the persistence replaces this
    }, done);
}

HRESULT ParameterAccessImpl::SaveParameterData(IUnknown*, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        *done = VARIANT_FALSE;
        return E_NOTIMPL;  // the data-set section of the persistence replaces this
    }, done);
}

HRESULT ParameterAccessImpl::UploadDataSet(BSTR, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        *done = VARIANT_FALSE;
        return E_NOTIMPL;  // the data-set transfer of the communication replaces this
    }, done);
}

HRESULT ParameterAccessImpl::DownloadDataSet(BSTR, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        *done = VARIANT_FALSE;
        return E_NOTIMPL;  // the data-set transfer of the communication replaces this
    }, done);
}

HRESULT ParameterAccessImpl::CancelTransfer(VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_INVALIDARG;
        // This only raises the stop flag. The transfers that test it end themselves, so done
        // reports the request, not the stop.
        RequestTransferStop();
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

// ============================================================== native forms

HRESULT ParameterAccessImpl::GetParameterInfo(ULONG id, VARIANT* value, BSTR* name, VARTYPE* type,
                                              VARIANT* minimum, VARIANT* maximum, VARIANT* defaultValue,
                                              LONG* stateFlags)
{
    return ComBoundary([&]() -> HRESULT {
        const DataSetRecord* record = LookupRecord(data_, id);
        if (record == nullptr)
            return E_INVALIDARG;
        HRESULT result = S_OK;
        // Every requested VARIANT is copied even after one copy has failed. result keeps the last
        // failure, and the others still come back filled.
        auto copy = [&result](VARIANT* out, const VARIANT& field) {
            if (out == nullptr)
                return;
            const HRESULT hr = VariantCopy(out, &field);
            if (FAILED(hr))
                result = hr;  // the last failing copy is answered; the others are still set
        };
        if (name != nullptr)
            *name = SysAllocStringLen(record->NameText(), SysStringLen(record->NameText()));
        if (type != nullptr)
            *type = record->VarType();
        copy(value, record->Value());
        copy(minimum, record->Minimum());
        copy(maximum, record->Maximum());
        copy(defaultValue, record->DefaultValue());
        if (stateFlags != nullptr)
            *stateFlags = static_cast<LONG>(record->StateFlags());
        return result;
    }, value, name, type, minimum, maximum, defaultValue, stateFlags);
}

HRESULT ParameterAccessImpl::SetTransferResult(VARIANT_BOOL succeeded, ULONG id, VARIANT value, BSTR errorText)
{
    return ComBoundary([&]() -> HRESULT {
        // The DTM object's StoreTransferResult (behind its primary interface) keeps and stores it.
        auto owner = QueryDtm<IUserLevel>(ParameterOwner());
        const HRESULT hr = owner ? owner->StoreTransferResult(succeeded, id, value, errorText)
                                 : StoreTransferResultInDataSet(succeeded, id, value, errorText);
        // The worker is released whether or not storing the result succeeded, so a failed store
        // never leaves the cyclic read marked busy.
        TransferFinished(id);
        return hr;
    });
}

HRESULT ParameterAccessImpl::SetParameterAddress(ULONG id, VARIANT address)
{
    return ComBoundary([&]() -> HRESULT {
        if (LookupRecord(data_, id) == nullptr)
            return E_INVALIDARG;
        ParameterRecord fields;
        // A by-reference VARIANT is stored as the value it points to, not as the reference.
        const HRESULT hr = VariantCopyInd(&fields.address, &address);
        if (FAILED(hr))
            return hr;
        // The mask names only the address, so the other defaulted fields in the record are passed
        // but are not selected.
        return data_.SetParameterFields(static_cast<LONG>(id), kFieldAddress, fields);
    });
}

HRESULT ParameterAccessImpl::GetParameterAddress(ULONG id, VARIANT* address)
{
    return ComBoundary([&]() -> HRESULT {
        const DataSetRecord* record = LookupRecord(data_, id);
        if (address == nullptr || record == nullptr)
            return E_INVALIDARG;
        return VariantCopy(address, &record->Address());
    }, address);
}

HRESULT ParameterAccessImpl::SetParameterValueAndFlags(ULONG id, VARIANT* value, LONG* flags)
{
    return ComBoundary([&]() -> HRESULT {
        const DataSetRecord* record = LookupRecord(data_, id);
        if (record == nullptr)
            return E_INVALIDARG;
        ParameterRecord fields;
        DWORD mask = 0;
        if (value != nullptr) {
            // Converted as every writer of the value converts, a reference as the value it points
            // to; the conversion's failure is answered.
            ScopedVariant given, converted;
            // The value is dereferenced, then converted to the record's VARTYPE in the same way
            // every value writer converts it. If either step fails, the method returns before
            // fields are touched.
            HRESULT hr = VariantCopyInd(given.Receive(), value);
            if (SUCCEEDED(hr))
                hr = StorableValueOf(given.Get(), record->VarType(), &converted);
            if (FAILED(hr))
                return hr;  // nothing is written
            // The converted value's ownership moves into fields. converted releases it, so it is
            // cleared only once, by fields.
            VariantClear(&fields.value);
            fields.value = converted.Release();
            mask |= kFieldValue;
        }
        if (flags != nullptr) {
            // The LONG is stored bit for bit as the DWORD flag word.
            fields.stateFlags = static_cast<DWORD>(*flags);
            mask |= kFieldStateFlags;
        }
        // With both pointers null the mask is 0, and the call passes no field.
        return data_.SetParameterFields(static_cast<LONG>(id), mask, fields);
    });
}

HRESULT ParameterAccessImpl::GetParameterValue(ULONG id, VARIANT* value)
{
    return ComBoundary([&]() -> HRESULT {
        const DataSetRecord* record = LookupRecord(data_, id);
        if (value == nullptr || record == nullptr)
            return E_INVALIDARG;
        return VariantCopy(value, &record->Value());
    }, value);
}

HRESULT ParameterAccessImpl::SetParameterValue(ULONG id, VARIANT value)
{
    return ComBoundary([&]() -> HRESULT {
        // A value set through the interface is marked as a change, unlike values that come from
        // the document reader.
        return StoreValue(id, value, kMarkChanged);
    });
}

HRESULT ParameterAccessImpl::GetParameterKind(ULONG id, LONG* kind)
{
    return ComBoundary([&]() -> HRESULT {
        if (kind == nullptr)
            return E_POINTER;
        const DataSetRecord* record = LookupRecord(data_, id);
        if (record == nullptr)
            return E_INVALIDARG;
        *kind = record->Kind();
        return S_OK;
    }, kind);
}

HRESULT ParameterAccessImpl::GetRecordCount(LONG* count)
{
    return ComBoundary([&]() -> HRESULT {
        return data_.GetRecordCount(count);
    }, count);
}

HRESULT ParameterAccessImpl::GetRecordIdAt(LONG index, LONG* id)
{
    return ComBoundary([&]() -> HRESULT {
        return data_.GetRecordIdAt(index, id);
    }, id);
}

HRESULT ParameterAccessImpl::RunParameterExpressions(ULONG id, ULONG mask)
{
    return ComBoundary([&]() -> HRESULT {
        RelationContext context = MakeRelationContext();
        return k7140::RunParameterExpressions(context, id, mask, false);
    });
}

// ============================================================== IParameterAttributes

HRESULT ParameterAccessImpl::GetParameterCount(VARIANT* count)
{
    return ComBoundary([&]() -> HRESULT {
        if (count == nullptr)
            return E_INVALIDARG;
        count->vt = VT_UI4;  // set without clearing: callers pass an empty VARIANT
        count->ulVal = static_cast<ULONG>(data_.Count());
        return S_OK;
    }, count);
}

HRESULT ParameterAccessImpl::GetParameterIdAt(VARIANT index, VARIANT* id)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG position = 0;
        HRESULT hr = VariantToULong(index, &position);
        if (FAILED(hr))
            return hr;
        // The index is converted before the bounds test. With 3 records, index 3 gives
        // E_INVALIDARG, and so does a negative VT_I4, which no longer fits the range once it
        // becomes a ULONG.
        if (id == nullptr || position >= static_cast<ULONG>(data_.Count()))
            return E_INVALIDARG;
        id->vt = VT_UI4;
        id->ulVal = static_cast<ULONG>(data_.RecordAt(static_cast<LONG>(position)).Id());
        return S_OK;
    }, id);
}

HRESULT ParameterAccessImpl::GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value)
{
    return ComBoundary([&]() -> HRESULT {
        if (value == nullptr)
            return E_INVALIDARG;
        ULONG number = 0;
        ULONG field = 0;
        if (const HRESULT hr = AttributeIdAndMask(id, mask, &number, &field); FAILED(hr))
            return hr;
        // The mask is checked before the lookup, so an invalid mask gives E_FAIL even when the id
        // is also unknown.
        if (!IsOneFieldMask(field))
            return E_FAIL;
        const DataSetRecord* record = LookupRecord(data_, number);
        if (record == nullptr)
            return E_INVALIDARG;
        ScopedVariant answer;
        switch (field) {
        case kFieldKind: answer.Set(static_cast<UINT>(record->Kind())); break;
        case kFieldNameStringId: answer.Set(static_cast<UINT>(record->NameStringId())); break;
        case kFieldUserLevel: answer.Set(static_cast<UINT>(record->RequiredUserLevel())); break;
        case kFieldSpareNumber: answer.Set(static_cast<UINT>(record->SpareNumber())); break;
        case kFieldExportKind: answer.Set(static_cast<UINT>(record->ExportKind())); break;
        case kFieldStateFlags: answer.Set(static_cast<UINT>(record->StateFlags())); break;
        case kFieldName: answer.Set(record->Name()); break;
        case kFieldGroupPath: answer.Set(record->GroupPath()); break;
        case kFieldDescription: answer.Set(record->Description()); break;
        case kFieldVarType: answer.Set(static_cast<USHORT>(record->VarType())); break;
        case kFieldValueKind: answer.Set(record->ValueKind()); break;
        case kFieldSaved: {
            VARIANT saved;
            VariantInit(&saved);
            saved.vt = VT_BOOL;
            // The low 16 bits of the stored field become boolVal unchanged, so a stored 1 is
            // returned as boolVal 1.
            saved.boolVal = static_cast<VARIANT_BOOL>(record->SavedWithDataSet() & 0xFFFF);
            answer.Reset(saved);
            break;
        }
        case kFieldAddress: answer.Set(record->Address()); break;
        case kFieldMinimum: answer.Set(record->Minimum()); break;
        case kFieldMaximum: answer.Set(record->Maximum()); break;
        case kFieldValue: answer.Set(record->Value()); break;
        case kFieldDefault: answer.Set(record->DefaultValue()); break;
        case kFieldEnumTexts: answer.Set(record->EnumTexts()); break;
        case kFieldUnit: answer.Set(record->Unit()); break;
        case kFieldRelation: answer.Set(record->Relation()); break;
        default: return E_FAIL;
        }
        // The caller's VARIANT is cleared and replaced only on success; every failure path above
        // leaves it untouched.
        VariantClear(value);
        *value = answer.Release();
        return S_OK;
    }, value);
}

HRESULT ParameterAccessImpl::SetParameterAttribute(VARIANT id, VARIANT mask, VARIANT value)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG number = 0;
        ULONG field = 0;
        HRESULT hr = AttributeIdAndMask(id, mask, &number, &field);
        if (FAILED(hr))
            return hr;
        // The record's VARTYPE cannot be set through an attribute, and a mask that is not a single
        // valid field is refused in the same way.
        if (!IsOneFieldMask(field) || field == kFieldVarType)
            return E_FAIL;
        // The member is read only once the VARIANT's type is known to carry it.
        ParameterRecord fields;
        ULONG word = 0;
        LONG half = 0;
        switch (field) {
        case kFieldKind: case kFieldNameStringId: case kFieldUserLevel: case kFieldSpareNumber:
        case kFieldExportKind: case kFieldStateFlags:
            hr = IntegerWord(value, &word);
            if (FAILED(hr))
                return hr;
            // One converted word is assigned to every integer field. The field that takes effect
            // is chosen by the single-bit mask passed to SetParameterFields.
            fields.kind = fields.nameStringId = fields.requiredUserLevel = fields.spareNumber = fields.exportKind =
                static_cast<LONG>(word);
            fields.stateFlags = word;
            break;
        // The saved mark and the value kind share the 16-bit conversion and the savedWithDataSet
        // slot, and the mask decides which of them is written.
        case kFieldSaved: case kFieldValueKind:
            hr = IntegerHalfWord(value, &half);
            if (FAILED(hr))
                return hr;
            fields.savedWithDataSet = half;
            break;
        case kFieldName: case kFieldGroupPath: case kFieldDescription: {
            if (value.vt != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            // A null BSTR is treated as empty. The text is copied into all three text fields, and
            // the mask again picks the one that is written.
            const std::u16string_view text(value.bstrVal == nullptr ? u"" : value.bstrVal, SysStringLen(value.bstrVal));
            AssignBstr(&fields.name, text);
            AssignBstr(&fields.groupPath, text);
            AssignBstr(&fields.description, text);
            break;
        }
        default: {
            // The VARIANT fields take a copy of the value as it is; a reference as the value it
            // points to. The data set converts a value to the record's type.
            VARIANT* target = field == kFieldAddress    ? &fields.address
                              : field == kFieldMinimum  ? &fields.minimum
                              : field == kFieldMaximum  ? &fields.maximum
                              : field == kFieldValue    ? &fields.value
                              : field == kFieldDefault  ? &fields.defaultValue
                              : field == kFieldEnumTexts ? &fields.enumTexts
                              : field == kFieldUnit     ? &fields.unit
                                                        : &fields.relation;
            // Any mask that reaches this point is a VARIANT field; masks that match none of the
            // comparisons fall through to the relation field.
            hr = VariantCopyInd(target, &value);
            if (FAILED(hr))
                return hr;
            break;
        }
        }
        // Converting a value to the record's type is left to the data set, so a mismatched value
        // fails there rather than here.
        return data_.SetParameterFields(static_cast<LONG>(number), field, fields);
    });
}

// ============================================================== IParameterValidation

HRESULT ParameterAccessImpl::CheckParameterValue(VARIANT id, VARIANT value, LONG* stateFlags)
{
    return ComBoundary([&]() -> HRESULT {
        if (stateFlags == nullptr)
            return E_INVALIDARG;
        *stateFlags = static_cast<LONG>(kFlagNotAvailable);
        K7140_PARAMETER_ID(id, number);
        return k7140::CheckParameterValue(data_, number, value, stateFlags);
    }, stateFlags);
}

HRESULT ParameterAccessImpl::StoreParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* stored)
{
    return ComBoundary([&]() -> HRESULT {
        if (stored == nullptr)
            return E_INVALIDARG;
        *stored = VARIANT_FALSE;
        K7140_PARAMETER_ID(id, number);
        ParameterContext context = Context();
        return k7140::StoreParameterValue(context, number, value, stored);
    }, stored);
}

// ============================================================== IParameterDocument

HRESULT ParameterAccessImpl::GetParameterDocument(BSTR* document)
{
    return ComBoundary([&]() -> HRESULT {
        if (document == nullptr)
            return E_INVALIDARG;
        *document = nullptr;
        return E_NOTIMPL;  // the PARAMETERS document replaces this
    }, document);
}

HRESULT ParameterAccessImpl::SetParameterDocument(BSTR document)
{
    return ComBoundary([&]() -> HRESULT {
        // The view routes each value the reader finds through StoreValue without a change mark,
        // and brackets the reading with HoldDependentUpdates, so the dependent updates run once
        // the hold is released.
        DataSetRecordsView view(
            data_, [this](ULONG id, const VARIANT& value) { return StoreValue(id, value, kDoNotMarkChanged); },
            [this](bool hold) { HoldDependentUpdates(hold ? VARIANT_TRUE : VARIANT_FALSE); });
        return ReadParameterDocument(view, document, nullptr);
    });
}

// ============================================================== IDataSetModified

HRESULT ParameterAccessImpl::SetModified(LONG flag)
{
    return ComBoundary([&]() -> HRESULT {
        // The modified flag is handed to the change report, which a derived class may replace.
        return NotifyParameterChanged(flag);
    });
}

HRESULT ParameterAccessImpl::GetModified(LONG* modified)
{
    return ComBoundary([&]() -> HRESULT {
        if (modified == nullptr)
            return E_INVALIDARG;
        *modified = IsDataSetModified() ? 1 : 0;
        return S_OK;
    }, modified);
}

// ============================================================== IDataSetUpdate

HRESULT ParameterAccessImpl::SetBulkUpdate(VARIANT_BOOL)
{
    return ComBoundary([&]() -> HRESULT {
        // This base form keeps no count. Because HoldDependentUpdates calls it through the
        // interface, an override in the DTM receives the calls instead.
        return S_OK;  // without a change report there is no save request to hold back
    });
}

HRESULT ParameterAccessImpl::HoldDependentUpdates(VARIANT_BOOL hold)
{
    return ComBoundary([&]() -> HRESULT {
        // Called through the interface so that the DTM's own bulk update is the one counted.
        IDataSetUpdate* update = this;
        // Each hold opens a bulk update and raises the count, so nested holds need the same number
        // of releases.
        if (hold != VARIANT_FALSE) {
            update->SetBulkUpdate(VARIANT_TRUE);
            ++dependentUpdateHolds_;
            return S_OK;
        }
        // A release with no hold outstanding returns S_FALSE and does not close a bulk update it
        // never opened.
        if (dependentUpdateHolds_ == 0)
            return S_FALSE;
        HRESULT hr = S_OK;
        // Units are synced and the device rules applied only when the outermost hold ends. For
        // example, two holds followed by two releases run them once, on the second release.
        if (--dependentUpdateHolds_ == 0) {
            // The values are all in: the units they arrived in are the units they stand in, and
            // the consistency rules judge the whole, once, inside the same bulk update.
            SyncPreviousUnits();
            hr = ApplyDeviceRules(this);
        }
        // The bulk update opened by the matching hold is closed even when the device rules failed,
        // and their result is still returned.
        update->SetBulkUpdate(VARIANT_FALSE);
        return hr;
    });
}

HRESULT ParameterAccessImpl::GetDependentUpdatesHeld(VARIANT_BOOL* held)
{
    return ComBoundary([&]() -> HRESULT {
        if (held == nullptr)
            return E_POINTER;
        *held = dependentUpdateHolds_ > 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }, held);
}

RelationContext ParameterAccessImpl::MakeRelationContext()
{
    // The context captures the hold count at the moment it is built, so an evaluation begun while
    // a hold is active sees dependent updates as held.
    return RelationContext{Context(), ParameterRelationRules(), OnlineUploadRunning(), dependentUpdateHolds_ > 0};
}

}  // namespace k7140
