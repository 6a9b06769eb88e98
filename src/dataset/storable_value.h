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
// the record's type, a byte array of a text record as its hexadecimal text, any other value
// converted to the record's type, or the value as it is when it does not convert (it then
// loads into no record of that type). The failures of the conversion to hexadecimal text.
HRESULT SectionValueOf(const VARIANT& value, VARTYPE recordType, ScopedVariant* written);

// S_OK when a record of type recordType may hold value, E_INVALIDARG when it may not: a type
// the stream form does not carry, a byte array that is null or not one-dimensional, and a
// value the section could not write as a value of the record's type (a text that is not a
// number in a number record, a number out of the record's range, VT_NULL). A number's text in
// a number record is written converted and stays allowed.
HRESULT CheckStorableValue(const VARIANT& value, VARTYPE recordType);

}  // namespace k7140
