// The channels as XML texts: the channel collection that travels in the change documents and
// comes back from the frame, and the FDT channel references.
#include <map>
#include <set>

#include "dtm/channel_part.h"
#include "interfaces/IParameterDocument.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr std::u16string_view kCollectionStart = u"<ChannelCollection> ";
constexpr std::u16string_view kCollectionEnd = u"</ChannelCollection> ";
// The parameters prolog put before a channel's PARAMETERS element when it is handed over.
constexpr std::u16string_view kParametersProlog = u"<?xml version=\"1.0\"?> \r\n";

// <Channel name ="%s" clsid ="%s"> \r\n\t%s </Channel>
void AppendCollectionChannel(std::u16string& text, std::u16string_view name, std::u16string_view clsid,
                             std::u16string_view parameters)
{
    text += u"<Channel name =\"";
    text += EscapedXmlText(name);
    text += u"\" clsid =\"";
    text += clsid;
    text += u"\"> \r\n\t";
    text += parameters;
    text += u" </Channel> ";
}

// The text of an attribute of the node; false when the node lacks it.
bool AttributeOf(IXMLDOMNode* node, const OLECHAR* name, std::u16string* text)
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(node->get_attributes(attributes.GetAddressOf())) || attributes == nullptr)
        return false;
    const ScopedBstr attributeName(name);
    ComPtr<IXMLDOMNode> attribute;
    if (FAILED(attributes->getNamedItem(attributeName.Get(), attribute.GetAddressOf())) || attribute == nullptr)
        return false;
    ScopedBstr value;
    if (FAILED(attribute->get_text(value.Receive())))
        return false;
    text->assign(value.View());
    return true;
}

// One Channel node of a collection document: the names of its attributes as read, the name
// resolved to the listed channel it stands for.
struct CollectionNode {
    IXMLDOMNode* node;
    std::u16string name, clsidText;
    bool complete;
};

// Resolves the nodes' names to listed channels. The collection writes each name with the
// characters XML cannot carry as blanks, in the order of the list, so several channels may
// come back under one text: when a text names as many nodes as there are listed channels
// written as it, the nodes stand for those channels in list order, and a collection the DTM
// wrote, handed back, names every channel it listed. Any other node keeps its name as written.
void ResolveListedNames(const ChannelList& channels, std::vector<CollectionNode>& nodes)
{
    std::map<std::u16string, std::vector<const std::u16string*>> written;  // by the text written
    for (const ChannelEntry& entry : channels)
        written[IsXmlCarriable(entry.name) ? entry.name : XmlCarriableText(entry.name)].push_back(&entry.name);
    std::map<std::u16string, std::vector<CollectionNode*>> named;
    for (CollectionNode& node : nodes)
        if (node.complete)
            named[node.name].push_back(&node);
    for (auto& [text, withText] : named) {
        const auto listed = written.find(text);
        if (listed == written.end() || listed->second.size() != withText.size())
            continue;
        for (std::size_t i = 0; i < withText.size(); ++i)
            withText[i]->name = *listed->second[i];
    }
}

}  // namespace

HRESULT ChannelPart::SetChannelFlag(VARIANT_BOOL value)
{
    return ComBoundary([&]() -> HRESULT {
        channelsModified_ = value != VARIANT_FALSE ? 1 : 0;
        return S_OK;
    });
}

HRESULT ChannelPart::GetChannelCollection(BSTR* document)
{
    return ComBoundary([&]() -> HRESULT {
        if (document == nullptr)
            return E_POINTER;
        if (channelsModified_ == 0)
            return S_OK;
        std::u16string text(kCollectionStart);
        for (const std::u16string& name : ChannelNames()) {
            const LONG index = FindChannel(name);
            if (index < 0)
                continue;
            const std::u16string clsid = ChannelClsidText(channels_[static_cast<std::size_t>(index)].clsid);
            // A channel without a PARAMETERS document, or whose document fails, stands with an empty
            // one; one that could not be had for want of memory fails the collection.
            ScopedBstr parameters;
            ComPtr<IParameterDocument> channelParameters;
            if (const ComPtr<IUnknown> object = ChannelObject(name);
                object && SUCCEEDED(object->QueryInterface(IID_IParameterDocument,
                                                           reinterpret_cast<void**>(channelParameters.GetAddressOf()))) &&
                channelParameters) {
                const HRESULT hr = channelParameters->GetParameterDocument(parameters.Receive());
                if (IsMemoryFailure(hr))
                    return hr;
                if (FAILED(hr))
                    parameters.Reset();
            }
            AppendCollectionChannel(text, name, clsid, parameters.View());
        }
        text += kCollectionEnd;
        *document = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *document != nullptr ? S_OK : E_OUTOFMEMORY;
    }, document);
}

HRESULT ChannelPart::SetChannelCollection(BSTR document)
{
    return ComBoundary([&]() -> HRESULT {
        DtmMembers& m = Members();
        if (m.xmlHandler == nullptr)
            return E_POINTER;
        ComPtr<IXMLDOMDocument2> loaded;
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = m.xmlHandler->LoadXMLDocument(document, loaded.GetAddressOf(), &ok);
        if (FAILED(hr))
            return hr;
        if (ok != VARIANT_TRUE)
            return E_FAIL;
        std::vector<ComPtr<IXMLDOMNode>> nodes;
        const ScopedBstr channelsQuery(u"ChannelCollection/Channel");
        hr = CollectXmlNodes(loaded.Get(), channelsQuery.Get(), &nodes);
        if (FAILED(hr))
            return hr;

        std::vector<CollectionNode> read;
        for (const ComPtr<IXMLDOMNode>& node : nodes) {
            CollectionNode& entry = read.emplace_back(CollectionNode{node.Get(), {}, {}, false});
            entry.complete = AttributeOf(node.Get(), u"name", &entry.name) && AttributeOf(node.Get(), u"clsid", &entry.clsidText);
        }
        ResolveListedNames(channels_, read);

        // Removal pass: a listed channel that the document does not name with the same class goes,
        // unless child DTMs hang under it. Names and class ids are compared here, never in a query.
        std::set<std::pair<std::u16string, CLSID>> named;
        for (const CollectionNode& node : read) {
            CLSID clsid{};
            if (node.complete && SUCCEEDED(ParseChannelClsid(node.clsidText, &clsid)))
                named.emplace(node.name, clsid);
        }
        std::vector<std::u16string> missing;
        for (const ChannelEntry& entry : channels_)
            if (named.count({entry.name, entry.clsid}) == 0)
                missing.push_back(entry.name);
        for (const std::u16string& name : missing) {
            const ScopedBstr key(std::u16string_view{name});
            LONG flags = 0;
            VARIANT_BOOL removed = VARIANT_FALSE;
            if (SUCCEEDED(GetChannelState(key.Get(), &flags)) &&
                (flags & (kChannelListed | kChannelHasChildDtms)) == kChannelListed)
                RemoveChannelEntry(name, &removed);
        }

        // Addition pass: each named channel is listed (an error affects only its own node) and
        // takes the PARAMETERS element it carries.
        const ScopedBstr parametersQuery(u"PARAMETERS");
        for (const CollectionNode& entry : read) {
            if (!entry.complete)
                continue;
            IXMLDOMNode* node = entry.node;
            const std::u16string& name = entry.name;
            const ScopedBstr key(std::u16string_view{name});
            const ScopedBstr clsid(std::u16string_view{entry.clsidText});
            VARIANT_BOOL added = VARIANT_FALSE;
            if (FAILED(AddChannel(key.Get(), clsid.Get(), false, &added)))
                continue;
            ComPtr<IUnknown> object;
            if (FAILED(GetChannelObjectAt(FindChannel(name), object.GetAddressOf())) || object == nullptr)
                continue;
            ComPtr<IXMLDOMNode> parameters;
            if (FAILED(node->selectSingleNode(parametersQuery.Get(), parameters.GetAddressOf())) || parameters == nullptr)
                continue;
            ComPtr<IParameterDocument> channelParameters;
            if (FAILED(object->QueryInterface(IID_IParameterDocument, reinterpret_cast<void**>(channelParameters.GetAddressOf()))) ||
                channelParameters == nullptr)
                continue;
            ScopedBstr xml;
            if (FAILED(parameters->get_xml(xml.Receive())))
                continue;
            const ScopedBstr text(std::u16string(kParametersProlog) + std::u16string(xml.View()));
            channelParameters->SetParameterDocument(text.Get());
        }
        return S_OK;
    });
}

HRESULT ChannelPart::GetChannelReferences(BSTR* document)
{
    return ComBoundary([&]() -> HRESULT {
        if (document == nullptr)
            return E_POINTER;
        *document = nullptr;
        if (channels_.empty())
            return S_OK;
        std::u16string text = u"<fdt:ChannelReferences> ";
        for (const ChannelEntry& entry : channels_) {
            text += u"<fdt:ChannelReference idref = \"";
            text += EscapedXmlText(entry.name);
            text += u"\" />";
        }
        text += u" </fdt:ChannelReferences>";
        *document = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *document != nullptr ? S_OK : E_OUTOFMEMORY;
    }, document);
}

}  // namespace k7140
