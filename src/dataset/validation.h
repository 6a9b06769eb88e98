// Judging parameter values: ranges, enumerations and bit enumerations. A value is judged,
// not refused: the judgement is the state flag 0x04 (invalid).
#pragma once

#include <string>

#include "dataset/parameter_context.h"

namespace k7140 {

// The entry of an enumeration list (VT_ARRAY|VT_BSTR of "number;text") whose number is
// `value`: its index and text. False when the list is unusable or has no such entry.
bool GetEnumEntryByValue(VARTYPE textsType, SAFEARRAY* texts, LONG value, ULONG* index, std::u16string* text);

// Whether a value of a bit-enumerated record sets only bits that some entry's number has.
// S_OK with *valid 1 or 0; the failure of the value's conversion, E_INVALIDARG or
// E_UNEXPECTED for unusable enumeration texts (then *valid is unchanged).
HRESULT IsBitEnumerationValueValid(const DataSetRecord& record, const VARIANT& value, BOOL* valid);

// The state flags `candidate` would give the parameter: its stored flags with 0x04 and
// 0x02 recomputed. *flags is 0x08 when the check fails before the record is found.
HRESULT CheckParameterValue(const DataSet& data, ULONG id, const VARIANT& candidate, LONG* flags);

// Checks, writes the answered flags, then stores the value through the DTM's
// IParameterAccess::SetParameterValue (the value store, marking the change).
HRESULT StoreParameterValue(ParameterContext& context, ULONG id, const VARIANT& value, VARIANT_BOOL* stored);

// Checks every record's own value; reports the first invalid one once through the DTM's
// diagnostic reporter and answers *valid FALSE; TRUE when none is invalid.
HRESULT VerifyDataSet(ParameterContext& context, VARIANT_BOOL* valid);

}  // namespace k7140
