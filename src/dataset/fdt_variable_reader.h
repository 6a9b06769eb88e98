// Reading the exported variables of an FDT parameter document back: every fdt:DtmVariable
// below the top group found by its name, and a variable's value as a display text or a
// typed fdt:Variant.
#pragma once

#include <string_view>

#include "interfaces/IDeviceCommunication.h"
#include "platform/msxml/msxml.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {

// The fdt:DtmVariable elements at any depth below the top group of a document, counted, and
// found by their name attribute: the first of a name in document order.
class FdtVariableIndex {
public:
    // Selects the variables of document. The selection's failure is returned.
    HRESULT Build(IXMLDOMNode* document);

    LONG Count() const { return count_; }
    // The variable of that name, or null.
    IXMLDOMNode* Find(std::u16string_view name) const;

private:
    LONG count_ = 0;
    ElementIndex byName_;
};

// Reads the fdt:Variant element of a variable's value into *value by its dataType (exact,
// case-sensitive): S_OK with the value; S_FALSE for a dataType the document types do not
// have; E_INVALIDARG for a null node; E_FAIL without dataType or value attribute; a failing
// selection or conversion answers its HRESULT. An empty number or time is no value: refused as
// a text that does not convert.
HRESULT ReadFdtValue(VARIANT* value, IXMLDOMNode* variant);

// Reads the display text of a variable (fdt:Value/fdt:Display/@string) converted to vartype.
// A VT_R4 text that does not convert may be one of the infinity texts ("1.#INF", "1,#INF",
// "-1.#INF", "-1,#INF"), which the device decoding turns into the value; the NaN texts, a
// negative zero and an empty text (no value) read as ConvertDocumentNumber reads them. S_OK
// when read; a failure otherwise (*value is then undefined).
HRESULT ReadFdtDisplayValue(VARIANT* value, IXMLDOMNode* variable, VARTYPE vartype, IDeviceCommunication* decoder);

// Whether the value of a variable in the document is the very text the writer gives `current`
// for the export kind (1 display, 2 Variant). The text of a NaN does not tell its payload, nor
// a blank whether it stood for a character XML cannot carry: a reader that finds the text of
// the value a record holds, reading as another value, leaves the record as it is, so that a
// document the DTM wrote, handed back, changes nothing.
bool IsWrittenValueText(IXMLDOMNode* variable, LONG exportKind, const VARIANT& current);

}  // namespace k7140
