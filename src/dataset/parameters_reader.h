// Reading a PARAMETERS document back into the data set: for each record the first
// Parameter element with its id, taken when its type name is the record's and its value
// converts to the record's type; every other record keeps its value. So does a record whose
// element holds the very text the writer gives the record's value where that text reads as
// another value: a document the DTM wrote, handed back, changes nothing, although its text
// cannot tell a NaN's payload or a character XML cannot carry.
#pragma once

#include <functional>

#include "dataset/data_set_view.h"
#include "platform/com/com_ptr.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

// Loads a document text with the DTM's XML handler; a text that does not load gives E_FAIL.
using XmlDocumentLoader = std::function<HRESULT(BSTR text, ComPtr<IXMLDOMDocument>* document)>;

// A document of the DOM without a schema: the PARAMETERS document names none.
HRESULT LoadPlainXmlDocument(BSTR text, ComPtr<IXMLDOMDocument>* document);

// E_POINTER for a null text; the loader's failure (without a loader, LoadPlainXmlDocument),
// with nothing stored; otherwise S_OK, also when no record was taken. Values are stored
// without the change mark.
HRESULT ReadParameterDocument(DataSetView& dataSet, BSTR text, const OLECHAR* progressText,
                              const XmlDocumentLoader& load = {});
// The same over a loaded document.
HRESULT ReadParametersFromDocument(DataSetView& dataSet, IXMLDOMNode* document, const OLECHAR* progressText);

}  // namespace k7140
