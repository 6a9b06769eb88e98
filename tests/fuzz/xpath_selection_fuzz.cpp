// Selections built from outside texts (UTF-8): a channel named by the text, placed into a
// query through XPathStringLiteral, is the one node the query selects; and the text itself
// as a query fails or selects, but never harms.
#include "fuzz_support.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"
#include "xml/xml_node_helpers.h"

using namespace k7140;
using namespace k7140::fuzz;

namespace {

constexpr char16_t kDocument[] =
    u"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<ChannelCollection><fdt:Channel name=\"PV\"/></ChannelCollection></FDT>";

void AddChannel(IXMLDOMDocument2* doc, IXMLDOMNode* collection, std::u16string_view name)
{
    ComPtr<IXMLDOMNode> channel;
    const ScopedBstr element(u"Channel"), none(u""), attribute(u"name");
    Require(AppendXmlElement(doc, collection, element.Get(), none.Get(), channel.GetAddressOf()) == S_OK,
            "a channel element can be added");
    const ScopedVariant value(name);
    Require(SetXmlAttribute(doc, channel.Get(), attribute.Get(), value.Get()) == S_OK, "a channel takes its name");
}

LONG Count(IXMLDOMNode* node, std::u16string_view query)
{
    ComPtr<IXMLDOMNodeList> nodes;
    const ScopedBstr text(query);
    if (FAILED(node->selectNodes(text.Get(), nodes.GetAddressOf())) || !nodes)
        return -1;
    LONG length = 0;
    nodes->get_length(&length);
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PrepareProcess();
    const std::u16string text = Utf8Text(data, size);
    ComPtr<IXMLDOMDocument2> doc;
    Require(MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())) == S_OK, "a document can be made");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    Require(doc->loadXML(ScopedBstr(kDocument).Get(), &loaded) == S_OK, "the document loads");
    ComPtr<IXMLDOMNode> collection;
    Require(doc->selectSingleNode(ScopedBstr(u"FDT/ChannelCollection").Get(), collection.GetAddressOf()) == S_OK,
            "the collection is found");

    // The DOM holds the text as XML can carry it; the query names it the same way.
    const std::u16string name = XmlCarriableText(text);
    AddChannel(doc.Get(), collection.Get(), name);
    AddChannel(doc.Get(), collection.Get(), u"other");
    const LONG expected = name == u"other" ? 2 : 1;
    Require(Count(doc.Get(), u"FDT/ChannelCollection/Channel[@name=" + XPathStringLiteral(name) + u"]") == expected,
            "a quoted name selects exactly the channels that carry it");

    // The text as a query of its own: any answer but a crash.
    Count(doc.Get(), text);
    Count(collection.Get(), text);
    return 0;
}
