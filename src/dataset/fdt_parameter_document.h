// The FDT parameter document (DTMParameterSchema) that IDtmParameter::GetParameters answers:
// the fixed text of the device's data, and the exported variables added through the DOM.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dataset/data_set.h"
#include "platform/msxml/msxml.h"

namespace k7140 {

// The texts the document's fixed part is made of; an empty channel, bus or tag part is
// written as one blank.
struct FdtParameterDocumentParts {
    bool modified = false;            // the data set's modified mark: "transient", else "persistent"
    LONG dataSetState = 0;            // 0 default, 1 validModified, 2 invalidModified, 3 allDataLoaded
    std::u16string_view deviceType;   // the fdt:DtmDeviceType element
    std::u16string_view escapedTag;   // the tag, escaped for an attribute value
    std::u16string_view channelReferences;
    std::u16string_view busInformation;  // followed by the internal topology
};

// The data-set state's text; null for a state outside 0 to 3.
const char16_t* DataSetStateText(LONG state);

// The fixed part of the document, formatted. E_FAIL for a data-set state outside 0 to 3.
HRESULT FormatFdtParameterDocument(const FdtParameterDocumentParts& parts, BSTR* text);

// Appends ExportedVariables with its top group to FDT/DtmDevice and one variable for each
// record of export kind 1 or 2, in catalogue order, named by `names` at the record's index
// (the record's name where the list has no entry). *added counts the variables added; a
// record whose variable cannot be added is left out.
HRESULT AddExportedVariables(IXMLDOMDocument* document, const DataSet& records,
                             const std::vector<std::u16string>* names, LONG* added);

}  // namespace k7140
