#include "dtm/process_channels.h"

#include "dataset/parameter_context.h"
#include "dtm/channel_entry.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IChannelModule.h"
#include "interfaces/IChannelSetup.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/format_bstr.h"
#include "xml/memory_failure.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr const OLECHAR* kProcessChannelTemplate =
    u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusChannelParameterSchema.xml\"      "
    u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t<FDTChannelType>\t<fdt:VersionInformation\t  "
    u"name=\"ProcessChannel\"\t/>\t</FDTChannelType>\t<FDTChannel fdt:tag=\"%s\" fdt:id=\"%s\" \t      "
    u"protectedByChannelAssignment=\"0\" number=\"%d\" fdt:dataType=\"%s\" fdt:signalType=\"%s\">\t\t"
    u"<DpAddress bitPosition=\"%d\" bitLength=\"%d\"/>\t</FDTChannel></FDT>";

}  // namespace

HRESULT FormatProcessChannelDocument(const ProcessChannelFields& fields, BSTR* document)
{
    const std::u16string tag = EscapedXmlText(fields.tag);
    const std::u16string id = EscapedXmlText(fields.id);
    const std::u16string dataType = EscapedXmlText(fields.dataType);
    const std::u16string signalType = EscapedXmlText(fields.signalType);
    return FormatBstr(document, kProcessChannelTemplate, tag.c_str(), id.c_str(), static_cast<int>(fields.number),
                      dataType.c_str(), signalType.c_str(), static_cast<int>(fields.bitPosition),
                      static_cast<int>(fields.bitLength));
}

std::u16string ProcessChannelName(std::u16string_view prefix, LONG moduleIndex, LONG channelIndex)
{
    const std::string suffix = std::to_string(moduleIndex) + "_C" + std::to_string(channelIndex);
    return std::u16string(prefix) + std::u16string(suffix.begin(), suffix.end());
}

HRESULT AddConfiguredChannel(IChannelLookup* lookup, LONG moduleIndex, BSTR name, REFCLSID clsid, BSTR document,
                             ULONG value)
{
    const ComPtr<IChannelControl> control = QueryDtm<IChannelControl>(lookup);
    if (control == nullptr)
        return E_FAIL;
    const ScopedBstr clsidText(ChannelClsidText(clsid));
    VARIANT_BOOL added = VARIANT_FALSE;
    HRESULT result = lookup->AddChannel(name, clsidText.Get(), &added);
    // The first step that ran out of memory is the answer: the channel is not whole.
    if (IsMemoryFailure(result))
        return result;
    ScopedVariant key(name == nullptr ? std::u16string_view() : std::u16string_view(name, SysStringLen(name)));
    ComPtr<IUnknown> object;
    const HRESULT found = control->GetChannelObject(key.AsInput(), object.GetAddressOf());
    if (IsMemoryFailure(found))
        return found;
    if (SUCCEEDED(found) && object) {
        if (const auto setup = QueryDtm<IChannelSetup>(object.Get()))
            if (IsMemoryFailure(result = setup->SetChannelParameters(document, ScopedVariant(value))))
                return result;
        if (const auto module = QueryDtm<IChannelModule>(object.Get()))
            result = module->SetModuleIndex(moduleIndex);
    }
    return result;
}

}  // namespace k7140
