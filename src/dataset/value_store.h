// The value store: the one path by which a new value enters the data set with everything
// that follows from it (conversion, unit memory, audit entry, hooks, refresh notification,
// change mark, modified report, relations).
#pragma once

#include <string>

#include "dataset/parameter_context.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

// The mark-changed flag of StoreValue: 1 marks the change (0x100 and the modified report).
inline constexpr LONG kMarkChanged = 1;
inline constexpr LONG kDoNotMarkChanged = 0;

// Whether a value the store converted leaves the record as it was: the same type and the same
// content, bit for bit (a negative zero replaces a positive one, a NaN already stored is not
// stored once more, and a date or a 64-bit number compares by its own bits, not by its text or
// not at all as IsVariantEqual does); texts by their characters (a null and an empty text
// alike), byte arrays by their bytes. What a document or an import changed is decided by it.
bool IsUnchangedValue(const VARIANT& converted, const VARIANT& old);

// Stores `value` into the parameter `id` in the value store's order of effects.
HRESULT StoreValue(ParameterContext& context, ULONG id, const VARIANT& value, LONG markChanged);

// The audit-trail entry of a changed value: "name (type)", old and new value as texts,
// sent through the DTM's IAuditTrail. E_INVALIDARG for a null name or values of different
// types; S_OK without an audit trail.
HRESULT AuditParameterChange(IUnknown* dtm, const char16_t* name, const VARIANT& oldValue, const VARIANT& newValue,
                             const char16_t* descriptor);

// Calls the record's hook of `hookType` (1..6) with the DTM's own IParameterAccess2:
// the hook's result; S_FALSE without such a hook; E_INVALIDARG for an unknown id or type;
// E_POINTER when the DTM does not answer IParameterAccess2.
HRESULT InvokeParameterHook(ParameterContext& context, ULONG id, LONG hookType);

// The result of the last device transfer, kept for the waiting readers.
struct LastTransferResult {
    ULONG id = 0;
    bool succeeded = false;
    ScopedVariant value;  // cleared on each new result
    std::u16string errorText;
};

// Stores the result of one device read or write: kept as the last transfer result; a good
// value is stored through the DTM's IParameterValidation::StoreParameterValue and 0x02 is
// cleared from the flags the store left, or an error text goes to the user interfaces and
// the reporter. (An online value's result never comes here: the communication keeps it
// out of the data set by its request.)
HRESULT StoreTransferResult(ParameterContext& context, LastTransferResult& last, VARIANT_BOOL succeeded, ULONG id,
                            const VARIANT& value, BSTR errorText);

}  // namespace k7140
