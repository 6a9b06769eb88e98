#include "dataset/fdt_parameter_document.h"

#include "dataset/fdt_variable_writer.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/format_bstr.h"
#include "xml/memory_failure.h"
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

constexpr char16_t kDtmParameterNamespace[] = u"x-schema:DTMParameterSchema.xml";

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
    const ScopedBstr exportedName(u"ExportedVariables");
    const ScopedBstr exportedNamespace(kDtmParameterNamespace);
    ComPtr<IXMLDOMNode> exported;
    hr = AppendXmlElement(document, device.Get(), exportedName.Get(), exportedNamespace.Get(), exported.GetAddressOf());
    if (FAILED(hr))
        return hr;
    const ScopedBstr groupName(u"fdt:DtmVariables");
    const ScopedBstr groupNamespace(kFdtDataTypesNamespace);
    ComPtr<IXMLDOMNode> top;
    hr = AppendXmlElement(document, exported.Get(), groupName.Get(), groupNamespace.Get(), top.GetAddressOf());
    if (FAILED(hr))
        return hr;
    const ScopedBstr nameAttribute(u"name");
    hr = SetXmlAttribute(document, top.Get(), nameAttribute.Get(), ScopedVariant(u"ExportedVariables").Get());
    if (FAILED(hr))
        return hr;
    // The records are read where they stand: a document of 500 variables copies none of them.
    for (LONG i = 0; i < records.Count(); ++i) {
        const DataSetRecord& record = records.RecordAt(i);
        if (record.ExportKind() != kExportDisplay && record.ExportKind() != kExportVariant)
            continue;
        const std::size_t index = static_cast<std::size_t>(i);
        const std::u16string_view name =
            names != nullptr && index < names->size() ? std::u16string_view((*names)[index]) : record.Name();
        // A variable that cannot be written is left out, but for want of memory: then the
        // document cannot be had whole.
        hr = AddGroupedDtmVariable(document, top.Get(), record, name);
        if (IsMemoryFailure(hr))
            return hr;
        if (SUCCEEDED(hr))
            ++*added;
    }
    return S_OK;
}

}  // namespace k7140
