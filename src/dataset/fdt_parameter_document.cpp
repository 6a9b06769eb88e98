#include "dataset/fdt_parameter_document.h"

#include "dataset/fdt_variable_writer.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/format_bstr.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr const char16_t* kDataSetStates[] = {u"default", u"validModified", u"invalidModified", u"allDataLoaded"};

constexpr char16_t kDocumentTemplate[] =
    u"<?xml version=\"1.0\"?> "
    u"<FDT xmlns\t\t\t\t=\"x-schema:DTMParameterSchema.xml\" "
    u"\txmlns:fdt\t\t\t=\"x-schema:FDTDataTypesSchema.xml\" "
    u"\tfdt:storageState\t=\"%s\" "
    u"\tfdt:dataSetState\t=\"%s\"> "
    u"\t%s "
    u"\t<DtmDevice fdt:tag=\"%s\"> "
    u"\t%s\t%s\t</DtmDevice> </FDT> ";

// An empty part stands in the template as one blank.
ScopedBstr PartText(std::u16string_view text) { return ScopedBstr(text.empty() ? std::u16string_view(u" ") : text); }

}  // namespace

const char16_t* DataSetStateText(LONG state)
{
    return state >= 0 && state < static_cast<LONG>(std::size(kDataSetStates)) ? kDataSetStates[state] : nullptr;
}

HRESULT FormatFdtParameterDocument(const FdtParameterDocumentParts& parts, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    const char16_t* dataSetState = DataSetStateText(parts.dataSetState);
    if (dataSetState == nullptr)
        return E_FAIL;
    const ScopedBstr deviceType(parts.deviceType);
    const ScopedBstr tag = PartText(parts.escapedTag);
    const ScopedBstr references = PartText(parts.channelReferences);
    const ScopedBstr bus = PartText(parts.busInformation);
    return FormatBstr(text, kDocumentTemplate, parts.modified ? u"transient" : u"persistent", dataSetState,
                      deviceType.Get(), tag.Get(), references.Get(), bus.Get());
}

HRESULT AddExportedVariables(IXMLDOMDocument* document, const DataSet& records,
                             const std::vector<std::u16string>* names, LONG* added)
{
    if (document == nullptr || added == nullptr)
        return E_POINTER;
    *added = 0;
    const ScopedBstr devicePath(u"FDT/DtmDevice");
    ComPtr<IXMLDOMNode> device;
    HRESULT hr = document->selectSingleNode(devicePath.Get(), device.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (!device)
        return E_FAIL;
    // The variables are written as one text and appended as one fragment: a document of 500
    // variables is parsed once instead of being built node by node.
    std::u16string text;
    BuildExportedVariablesText(records, names, &text, added);
    const ScopedBstr fragment(text);
    const ScopedBstr dataTypes(kFdtDataTypesNamespace);
    ComPtr<IXMLDOMNode> exported;
    hr = AppendXmlFragment(document, device.Get(), fragment.Get(), dataTypes.Get(), exported.GetAddressOf());
    if (FAILED(hr)) {
        *added = 0;
        return hr;
    }
    return S_OK;
}

}  // namespace k7140
