#include "lib/dpv1_documents.h"

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"

namespace frame {
namespace {

struct ElementRow {
    Dpv1Element element;
    const char* name;
};

constexpr ElementRow kElements[] = {
    {Dpv1Element::ConnectRequest, "ConnectRequest"},
    {Dpv1Element::DisconnectRequest, "DisconnectRequest"},
    {Dpv1Element::ReadRequest, "ReadRequest"},
    {Dpv1Element::WriteRequest, "WriteRequest"},
    {Dpv1Element::ConnectResponse, "ConnectResponse"},
    {Dpv1Element::DisconnectResponse, "DisconnectResponse"},
    {Dpv1Element::ReadResponse, "ReadResponse"},
    {Dpv1Element::WriteResponse, "WriteResponse"},
    {Dpv1Element::CommunicationError, "fdt:CommunicationError"},
};

constexpr char16_t kDocumentStart[] =
    u"<?xml version=\"1.0\"?>\n<FDT xmlns=\"x-schema:FDTProfibusDPV1CommunicationSchema.xml\" "
    u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n\t";
constexpr char16_t kDocumentEnd[] = u"\n</FDT>";

std::u16string Escaped(std::u16string_view text)
{
    std::u16string escaped;
    for (char16_t c : text) {
        switch (c) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::u16string Attribute(std::u16string_view name, std::u16string_view value)
{
    return u" " + std::u16string(name) + u"=\"" + Escaped(value) + u"\"";
}

std::u16string Number(unsigned value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

std::u16string Document(std::u16string_view body)
{
    return kDocumentStart + std::u16string(body) + kDocumentEnd;
}

std::u16string ConnectionResponse(std::u16string_view element, std::span<const BYTE> errorCode,
                                  std::u16string_view reference, BYTE api, BYTE busAddress)
{
    return Document(u"<" + std::u16string(element) + Attribute(u"errorCode", HexText(errorCode)) +
                    Attribute(u"communicationReference", reference) + Attribute(u"api", Number(api)) +
                    Attribute(u"busAddress", Number(busAddress)) + u"/>");
}

std::optional<Dpv1Element> ElementOf(IXMLDOMNode* node)
{
    ScopedBstr uri;
    ScopedBstr name;
    if (FAILED(node->get_namespaceURI(uri.Receive())) || FAILED(node->get_baseName(name.Receive())))
        return std::nullopt;
    if (uri.View() != kDpv1Namespace)
        return std::nullopt;
    for (const ElementRow& row : kElements) {
        const std::string_view rowName = row.name;
        if (name.View() == std::u16string(rowName.begin(), rowName.end()))
            return row.element;
    }
    return std::nullopt;
}

// The element's attribute as text; nothing when it is absent.
std::optional<std::u16string> AttributeText(IXMLDOMNode* node, std::u16string_view name)
{
    ComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IID_PPV_ARGS(element.GetAddressOf()))))
        return std::nullopt;
    ScopedVariant value;
    if (element->getAttribute(ScopedBstr(name).Get(), value.Receive()) != S_OK || value.type() != VT_BSTR)
        return std::nullopt;
    return std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
}

std::optional<BYTE> ByteAttribute(IXMLDOMNode* node, std::u16string_view name)
{
    const auto text = AttributeText(node, name);
    if (!text || text->empty() || text->size() > 3)
        return std::nullopt;
    unsigned value = 0;
    for (char16_t c : *text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    if (value > 0xFF)
        return std::nullopt;
    return static_cast<BYTE>(value);
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

std::optional<std::vector<BYTE>> HexBytes(std::u16string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

// The element children of a node, in document order.
std::vector<ComPtr<IXMLDOMNode>> ChildElements(IXMLDOMNode* node)
{
    std::vector<ComPtr<IXMLDOMNode>> elements;
    ComPtr<IXMLDOMNode> child;
    if (FAILED(node->get_firstChild(child.GetAddressOf())))
        return elements;
    while (child) {
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT)
            elements.push_back(child);
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.GetAddressOf())))
            break;
        child = std::move(next);
    }
    return elements;
}

// A write's data: its one fdt:CommunicationData child and the byteArray it holds.
std::optional<std::vector<BYTE>> WriteData(IXMLDOMNode* request)
{
    const auto children = ChildElements(request);
    if (children.size() != 1)
        return std::nullopt;
    ScopedBstr uri;
    ScopedBstr name;
    if (FAILED(children[0]->get_namespaceURI(uri.Receive())) || FAILED(children[0]->get_baseName(name.Receive())) ||
        uri.View() != kDataTypesNamespace || name.View() != u"CommunicationData")
        return std::nullopt;
    const auto text = AttributeText(children[0].Get(), u"byteArray");
    return text ? HexBytes(*text) : std::nullopt;
}

}  // namespace

const char* ElementName(Dpv1Element element)
{
    for (const ElementRow& row : kElements)
        if (row.element == element)
            return row.name;
    return "";
}

std::optional<Dpv1Request> ReadDpv1Request(IXMLDOMDocument* document)
{
    if (document == nullptr)
        return std::nullopt;
    ComPtr<IXMLDOMElement> root;
    if (FAILED(document->get_documentElement(root.GetAddressOf())) || !root)
        return std::nullopt;
    ScopedBstr rootUri;
    ScopedBstr rootName;
    if (FAILED(root->get_namespaceURI(rootUri.Receive())) || FAILED(root->get_baseName(rootName.Receive())) ||
        rootUri.View() != kDpv1Namespace || rootName.View() != u"FDT")
        return std::nullopt;
    const auto children = ChildElements(root.Get());
    if (children.size() != 1)
        return std::nullopt;
    IXMLDOMNode* node = children[0].Get();
    const auto element = ElementOf(node);
    if (!element)
        return std::nullopt;

    Dpv1Request request;
    request.element = *element;
    switch (*element) {
    case Dpv1Element::ConnectRequest:
    case Dpv1Element::DisconnectRequest: {
        const auto api = ByteAttribute(node, u"api");
        const auto busAddress = ByteAttribute(node, u"busAddress");
        if (!api || !busAddress)
            return std::nullopt;
        request.api = *api;
        request.busAddress = *busAddress;
        break;
    }
    case Dpv1Element::ReadRequest:
    case Dpv1Element::WriteRequest: {
        const auto slot = ByteAttribute(node, u"slot");
        const auto index = ByteAttribute(node, u"index");
        if (!slot || !index)
            return std::nullopt;
        request.slot = *slot;
        request.index = *index;
        break;
    }
    default:
        return std::nullopt;  // an answer is not a request
    }
    if (*element != Dpv1Element::ConnectRequest) {
        const auto reference = AttributeText(node, u"communicationReference");
        if (!reference)
            return std::nullopt;
        request.reference = *reference;
    }
    if (*element == Dpv1Element::WriteRequest) {
        auto data = WriteData(node);
        if (!data)
            return std::nullopt;
        request.data = std::move(*data);
    }
    return request;
}

std::u16string ConnectResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference, BYTE api,
                                       BYTE busAddress)
{
    return ConnectionResponse(u"ConnectResponse", errorCode, reference, api, busAddress);
}

std::u16string DisconnectResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference, BYTE api,
                                          BYTE busAddress)
{
    return ConnectionResponse(u"DisconnectResponse", errorCode, reference, api, busAddress);
}

std::u16string ReadResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference,
                                    std::span<const BYTE> data)
{
    return Document(u"<ReadResponse" + Attribute(u"errorCode", HexText(errorCode)) +
                    Attribute(u"communicationReference", reference) + u">\n\t\t<fdt:CommunicationData" +
                    Attribute(u"byteArray", HexText(data)) + u"/>\n\t</ReadResponse>");
}

std::u16string WriteResponseDocument(std::span<const BYTE> errorCode, std::u16string_view reference)
{
    return Document(u"<WriteResponse" + Attribute(u"errorCode", HexText(errorCode)) +
                    Attribute(u"communicationReference", reference) + u"/>");
}

std::u16string CommunicationErrorDocument(std::span<const BYTE> errorCode, std::u16string_view descriptor)
{
    return Document(u"<fdt:CommunicationError" + Attribute(u"errorCode", HexText(errorCode)) +
                    Attribute(u"descriptor", descriptor) + u"/>");
}

std::optional<std::u16string> SelectText(std::u16string_view document, std::u16string_view xpath)
{
    ComPtr<IXMLDOMDocument2> dom;
    if (FAILED(CreateDOMDocument(IID_PPV_ARGS(dom.GetAddressOf()))))
        return std::nullopt;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(dom->loadXML(ScopedBstr(document).Get(), &loaded)) || loaded != VARIANT_TRUE)
        return std::nullopt;
    ComPtr<IXMLDOMNode> node;
    if (dom->selectSingleNode(ScopedBstr(xpath).Get(), node.GetAddressOf()) != S_OK || !node)
        return std::nullopt;
    ScopedBstr text;
    if (FAILED(node->get_text(text.Receive())))
        return std::nullopt;
    return std::u16string(text.View());
}

std::u16string HexText(std::span<const BYTE> bytes)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(bytes.size() * 2);
    for (BYTE b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace frame
