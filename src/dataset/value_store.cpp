#include "dataset/value_store.h"

#include <cstring>

#include "dataset/data_set_update.h"
#include "dataset/parameters_document.h"
#include "dataset/state_flags.h"
#include "dataset/storable_value.h"
#include "interfaces/IAuditTrail.h"
#include "interfaces/IDataSetModified.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterValidation.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/bstr.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "xml/variant_convert.h"
#include "xml/variant_equal.h"

namespace k7140 {

namespace {

// RunParameterExpressions mask: the "update(" and the "relation(" expression.
constexpr ULONG kAllExpressions = 3;

std::u16string_view BstrView(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// The text of an audited value: texts as they are, byte arrays as hexadecimal text,
// everything else converted to text. Empty when the value has no text form. The audit trail
// escapes it where it builds its document.
std::u16string AuditValueText(const VARIANT& value)
{
    ScopedVariant text(value);
    if (FAILED(ConvertVariantType(text.AsInput(), text.AsInput(), VT_BSTR)) || text.type() != VT_BSTR)
        return {};
    return std::u16string(BstrView(text.Get().bstrVal));
}

// Step 4 of the store: the unit a unit parameter held before this change.
void RememberPreviousUnit(const UnitMemory& units, ULONG id, const VARIANT& oldValue)
{
    if (units.unitParameters == nullptr || units.previousUnits == nullptr)
        return;
    const auto& parameters = *units.unitParameters;
    for (std::size_t i = 0; i < parameters.size() && i < units.previousUnits->size(); ++i) {
        if (parameters[i] == id) {
            (*units.previousUnits)[i] = oldValue.uiVal;  // the low 16 bits of the data
            return;
        }
    }
}

}  // namespace

bool IsUnchangedValue(const VARIANT& converted, const VARIANT& old)
{
    if (converted.vt != old.vt)
        return false;
    const auto sameBits = [](const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; };
    switch (converted.vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_I1: case VT_UI1: return converted.bVal == old.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return converted.uiVal == old.uiVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return converted.ulVal == old.ulVal;
    case VT_I8: case VT_UI8: case VT_CY: return converted.ullVal == old.ullVal;
    case VT_R4: return sameBits(&converted.fltVal, &old.fltVal, sizeof old.fltVal);
    case VT_R8: return sameBits(&converted.dblVal, &old.dblVal, sizeof old.dblVal);
    case VT_DATE: return sameBits(&converted.date, &old.date, sizeof old.date);
    case VT_DECIMAL: {
        // It fills the whole VARIANT; its first word is the type.
        DECIMAL a, b;
        std::memcpy(&a, &converted, sizeof a);
        std::memcpy(&b, &old, sizeof b);
        return a.scale == b.scale && a.sign == b.sign && a.Hi32 == b.Hi32 && a.Lo64 == b.Lo64;
    }
    case VT_BSTR: {
        // A null text and an empty one hold the same characters.
        const UINT bytes = SysStringByteLen(converted.bstrVal);
        return bytes == SysStringByteLen(old.bstrVal) && (bytes == 0 || sameBits(converted.bstrVal, old.bstrVal, bytes));
    }
    case VT_ARRAY | VT_UI1: return IsVariantEqual(converted, old);  // the same bytes
    default: return false;  // no value a record holds: stored again
    }
}

HRESULT AuditParameterChange(IUnknown* dtm, const char16_t* name, const VARIANT& oldValue, const VARIANT& newValue,
                             const char16_t* descriptor)
{
    if (name == nullptr || oldValue.vt != newValue.vt)
        return E_INVALIDARG;
    auto audit = QueryDtm<IAuditTrail>(dtm);
    if (!audit)
        return S_OK;
    std::u16string typedName = std::u16string(name) + u" (";
    for (char c : GetVariantTypeName(oldValue.vt))
        typedName += static_cast<char16_t>(static_cast<unsigned char>(c));
    typedName += u")";
    ScopedBstr descriptorText;
    if (descriptor != nullptr)
        descriptorText.Reset(SysAllocString(descriptor));
    ScopedBstr typed(typedName);
    ScopedBstr changedFrom(AuditValueText(oldValue));
    ScopedBstr changedTo(AuditValueText(newValue));
    audit->SendParameterEvent(descriptorText.Get(), typed.Get(), changedFrom.Get(), changedTo.Get());
    return S_OK;
}

HRESULT InvokeParameterHook(ParameterContext& context, ULONG id, LONG hookType)
{
    auto access = QueryDtm<IParameterAccess2>(context.dtm);
    if (!access)
        return E_POINTER;
    if (LookupRecord(context.data, id) == nullptr)
        return E_INVALIDARG;
    return context.data.InvokeParameterHook(static_cast<LONG>(id), hookType, access.Get());
}

HRESULT StoreValue(ParameterContext& context, ULONG id, const VARIANT& value, LONG markChanged)
{
    // 1-2. The record, and what the store needs of it before anything changes.
    const DataSetRecord* record = LookupRecord(context.data, id);
    if (record == nullptr)
        return E_INVALIDARG;
    const std::u16string name(record->Name());
    const VARTYPE vartype = record->VarType();
    const LONG saved = record->SavedWithDataSet();
    const DWORD flags = record->StateFlags();
    ScopedVariant oldValue(record->Value());

    // 3. Conversion to the record's type; a failure leaves everything as it was. A reference
    // is followed first, so the store keeps the value and never the caller's pointer, and a
    // value no save could write back is refused before anything happens.
    ScopedVariant converted;
    HRESULT hr = VariantCopyInd(converted.Receive(), &value);
    if (SUCCEEDED(hr))
        hr = ConvertVariantType(converted.AsInput(), converted.AsInput(), vartype);
    if (SUCCEEDED(hr))
        hr = CheckStorableValue(converted.Get(), vartype);
    if (FAILED(hr))
        return hr;

    // 4. Unit memory.
    RememberPreviousUnit(context.units, id, oldValue.Get());

    // 5. An unchanged value is only shown again.
    if (IsUnchangedValue(converted.Get(), oldValue.Get()))
        return BroadcastParameterNotification(context.dtm, kNotifyRefreshParameter, VT_UI4, id, converted.Get());

    // The change and everything that follows from it (hooks, relations, the stores they
    // make) ask the frame to save once, at the end.
    const ScopedBulkUpdate bulk(context.dtm);

    // 6. Audit entry; its result is not looked at.
    AuditParameterChange(context.dtm, name.c_str(), oldValue.Get(), converted.Get(), nullptr);

    // 7. The record copy that carries the value.
    ParameterRecord fields;
    hr = VariantCopy(&fields.value, converted.ptr());
    if (FAILED(hr))
        return hr;

    // 8-10. Before-store hook, the store itself, after-store hook.
    hr = InvokeParameterHook(context, id, kHookBeforeStore);
    if (FAILED(hr))
        return hr;
    hr = context.data.SetParameterFields(static_cast<LONG>(id), kFieldValue, fields);
    if (FAILED(hr))
        return hr;
    hr = InvokeParameterHook(context, id, kHookAfterStore);
    if (FAILED(hr))
        return hr;

    // 11-12. Refresh notification; a failing broadcast does not stop the change mark, the
    // modified report and the relations, and is answered at the end.
    const HRESULT broadcast =
        BroadcastParameterNotification(context.dtm, kNotifyRefreshParameter, VT_UI4, id, converted.Get());
    if (markChanged == kMarkChanged) {
        fields.stateFlags = flags | kFlagChanged;
        context.data.SetParameterFields(static_cast<LONG>(id), kFieldStateFlags, fields);
        if (saved == 1) {
            if (auto modified = QueryDtm<IDataSetModified>(context.dtm))
                modified->SetModified(1);
        }
    }

    // 13. Relations.
    if (auto access = QueryDtm<IParameterAccess2>(context.dtm)) {
        hr = access->RunParameterExpressions(id, kAllExpressions);
        if (FAILED(hr))
            return hr;
    }
    return FAILED(broadcast) ? broadcast : S_OK;
}

HRESULT StoreTransferResult(ParameterContext& context, LastTransferResult& last, VARIANT_BOOL succeeded, ULONG id,
                            const VARIANT& value, BSTR errorText)
{
    const DataSetRecord* record = LookupRecord(context.data, id);
    if (record == nullptr)
        return E_INVALIDARG;
    last.id = id;
    last.succeeded = succeeded != VARIANT_FALSE;
    last.value.Reset();
    if (last.succeeded) {
        last.value.Set(value);
        last.errorText.clear();
        auto validation = QueryDtm<IParameterValidation>(context.dtm);
        if (!validation)
            return E_FAIL;
        ScopedVariant idValue(id);
        VARIANT_BOOL stored = VARIANT_FALSE;
        HRESULT hr = validation->StoreParameterValue(idValue.Get(), value, &stored);
        if (FAILED(hr))
            return hr;
        if (stored != VARIANT_TRUE)
            return E_FAIL;
        // The flags the store computed (0x04, 0x100), without 0x02: the device now holds it.
        record = LookupRecord(context.data, id);
        return SetParameterStateFlags(context, id, record->StateFlags() & ~kFlagDiffersFromDevice);
    }
    last.errorText = BstrView(errorText);
    if (auto services = QueryDtm<IUserInterfaceServices>(context.dtm)) {
        ScopedVariant code(id);
        HRESULT hr = services->BroadcastMessage(code.Get(), errorText, value);
        if (FAILED(hr))
            return hr;
    }
    ReportTextToDtm(context.dtm, BstrView(errorText));
    return S_OK;
}

}  // namespace k7140
