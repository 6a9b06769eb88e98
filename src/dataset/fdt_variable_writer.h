// The exported variables of the FDT parameter document: one fdt:DtmVariable per exported
// record, in the groups of its group path, with its access rights and its value as a
// display text (export kind 1) or a typed fdt:Variant (export kind 2).
#pragma once

#include <string>
#include <string_view>

#include "dataset/data_set_record.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

// Export kinds of a record in the FDT parameter document.
inline constexpr LONG kNotExported = 0;
inline constexpr LONG kExportDisplay = 1;
inline constexpr LONG kExportVariant = 2;

// The namespace of the FDT data types, in which every element of a variable is made.
inline constexpr char16_t kFdtDataTypesNamespace[] = u"x-schema:FDTDataTypesSchema.xml";

// The characters that separate the segments of a group path.
inline constexpr std::u16string_view kGroupPathSeparators = u" .,:;/";

// The text of a number or date as the document carries it: the OLE text of the value, but a
// float (VT_R4, VT_R8) whose OLE text would read back as another value is written with 9
// (VT_R4) or 17 (VT_R8) significant digits; infinity is "1.#INF" or "-1.#INF".
HRESULT FdtValueText(const VARIANT& value, BSTR* text);

// The fdt:Variant element's text of a value: S_OK with the text, S_FALSE (no text) for a
// VARTYPE without a Variant form, or the failure of the value's conversion to text.
HRESULT FormatFdtVariant(const VARIANT& value, BSTR* text);

// The texts a reader of the document finds for a value, each character XML cannot carry
// written as a blank: the string of its fdt:Display; the dataType and the value attribute
// of its fdt:Variant (S_FALSE for a VARTYPE without a Variant form). The failures of the
// value's conversion to text.
HRESULT FdtDisplayDocumentText(const VARIANT& value, std::u16string* text);
HRESULT FdtVariantDocumentText(const VARIANT& value, std::u16string* dataType, std::u16string* text);

// Finds or creates, under parent, the nested fdt:DtmVariables groups of the record's group
// path (empty segments are skipped) and adds the record's variable in the innermost one.
HRESULT AddGroupedDtmVariable(IXMLDOMDocument* document, IXMLDOMNode* parent, const DataSetRecord& record,
                              std::u16string_view variableName);
// Adds one fdt:DtmVariable under parent: name = variableName, descriptor = the record's
// current name unless that is empty, and its fdt:Value.
HRESULT AddDtmVariable(IXMLDOMDocument* document, IXMLDOMNode* parent, const DataSetRecord& record,
                       std::u16string_view variableName);
// The fdt:Value of a variable with readAccess and writeAccess and the value's element.
// E_FAIL for an export kind other than 1 and 2.
HRESULT WriteFdtValueElement(IXMLDOMDocument* document, IXMLDOMNode* variable, const DataSetRecord& record);
// The fdt:Display of a value with the record's value as text in its string attribute.
HRESULT WriteFdtDisplayElement(IXMLDOMDocument* document, IXMLDOMNode* value, const DataSetRecord& record);

}  // namespace k7140
