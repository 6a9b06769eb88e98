#include "comm/request_documents.h"

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "xml/format_bstr.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr char16_t kConnectTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
    u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n\t<ConnectRequest\n\t\tapi        =\"%d\"\n"
    u"\t\tbusAddress =\"%d\"\n\t/>\n</FDT>";
constexpr char16_t kDisconnectTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
    u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n\t <DisconnectRequest\n\t\tapi        =\"%d\"\n"
    u"\t\tbusAddress =\"%d\"\n\t\tcommunicationReference =\"%s\"\n\t/>\n</FDT>";
constexpr char16_t kReadTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
    u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n\t <ReadRequest\n\t\tslot\t\t\t\t   =\"%d\"\n"
    u"\t\tindex\t\t\t\t   =\"%d\"\n\t\tcommunicationReference =\"%s\"\n\t/>\n</FDT>";
constexpr char16_t kWriteTemplate[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns     =\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" \n"
    u"     xmlns:fdt =\"x-schema:FDTDataTypesSchema.xml\">\n\t <WriteRequest\n\t\tslot\t\t\t\t   =\"%d\"\n"
    u"\t\tindex\t\t\t\t   =\"%d\"\n\t\tcommunicationReference =\"%s\"\n\t>\n\t\t<fdt:CommunicationData\n"
    u"\t\t\tbyteArray          = \"%s\"\n\t\t/>\n\t</WriteRequest>\n</FDT>";

// Formats a template whose third argument is the reference, escaped for its attribute.
template <class... More>
HRESULT FormatWithReference(BSTR* document, const char16_t* format, int first, int second, BSTR reference,
                            More... more)
{
    ScopedBstr escaped;
    const HRESULT hr = EscapeXmlText(reference, escaped.Receive());
    if (FAILED(hr))
        return hr;
    return FormatBstr(document, format, first, second, escaped.Get(), more...);
}

}  // namespace

HRESULT FormatConnectRequest(BYTE api, BYTE busAddress, BSTR* document)
{
    return FormatBstr(document, kConnectTemplate, static_cast<int>(api), static_cast<int>(busAddress));
}

HRESULT FormatDisconnectRequest(BYTE api, BYTE busAddress, BSTR reference, BSTR* document)
{
    return FormatWithReference(document, kDisconnectTemplate, api, busAddress, reference);
}

HRESULT FormatReadRequest(BYTE slot, BYTE index, BSTR reference, BSTR* document)
{
    return FormatWithReference(document, kReadTemplate, slot, index, reference);
}

HRESULT FormatWriteRequest(BYTE slot, BYTE index, BSTR reference, std::u16string_view bytes, BSTR* document)
{
    const std::u16string byteText(bytes);
    return FormatWithReference(document, kWriteTemplate, slot, index, reference, byteText.c_str());
}

}  // namespace k7140
