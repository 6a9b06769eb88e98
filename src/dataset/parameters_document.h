// The PARAMETERS document: the DTM's own plain XML text of parameter values, one
// Parameter element (id, name, type name, value text) per selected record.
#pragma once

#include <string>

#include "dataset/data_set_view.h"

namespace k7140 {

// Which records a PARAMETERS document holds.
inline constexpr LONG kScopeAllRecords = 0;
inline constexpr LONG kScopePersistedRecords = 1;

// Name of a VARTYPE: the base name of its low 12 bits, then " | VT_VECTOR", " | VT_ARRAY",
// " | VT_RESERVED" for each high bit that is set; "Unknown (n)" for an unnamed base.
std::string GetVariantTypeName(VARTYPE vt);

// The value text of a Parameter element (before escaping). VT_R4 and VT_R8 are written
// with six decimals when that text reads back to the identical value, otherwise with
// 9 (VT_R4) or 17 (VT_R8) significant digits, so that every value survives a round trip.
std::u16string ParameterValueText(const VARIANT& value);

// The value text as a reader of the document finds it: ParameterValueText with each character
// XML cannot carry written as a blank, as the escaped attribute value gives it back.
std::u16string ParameterDocumentText(const VARIANT& value);

// Writes the document of the records selected by scope (0 all, 1 saved with the data set,
// any other none) and changedOnly (1: only records with state flag 0x100). With a progress
// text, progress is reported through the data set as the document is built.
HRESULT WriteParametersDocument(const DataSetView& dataSet, const OLECHAR* progressText, LONG scope, LONG changedOnly,
                                BSTR* document);

}  // namespace k7140
