// What a value field of the data set may hold: what the data-set section of the persistence
// stream writes back as the value it is. One rule serves the section writer and every writer
// of the value field, so that no value a writer takes makes a later save fail or change it.
#pragma once

#include "platform/automation/scoped_variant.h"
#include "platform/automation/variant.h"

namespace k7140 {

// Whether the VARIANT stream form carries values of this type. Objects, references and arrays
// other than byte arrays have no place in stored data: the form neither writes nor reads them.
bool IsStorableType(VARTYPE vt);

// The value as the data-set section writes it for a record of type recordType: the value in
// the record's type, a byte array of a text record as its hexadecimal text (and a hexadecimal
// text of a byte-array record as its bytes), any other value converted to the record's type,
// or the value as it is when it does not convert (it then loads into no record of that type).
// The failures of the conversion to hexadecimal text.
HRESULT SectionValueOf(const VARIANT& value, VARTYPE recordType, ScopedVariant* written);

// The value a record of type recordType holds for `value`: converted as the section converts
// it, so that every record holds a value of its own type, which each save, document and
// device write carries as it is. E_INVALIDARG for a type the stream form does not carry or a
// byte array that is null or not one-dimensional; the conversion's failure for a value that
// does not convert (a text that is not a number in a number record or not hexadecimal in a
// byte-array record, a number out of the record's range, VT_NULL, a byte array in a record
// that is neither text nor bytes).
HRESULT StorableValueOf(const VARIANT& value, VARTYPE recordType, ScopedVariant* stored);

// S_OK when a record of type recordType may take value (StorableValueOf gives it a value),
// E_INVALIDARG when it may not.
HRESULT CheckStorableValue(const VARIANT& value, VARTYPE recordType);

}  // namespace k7140
