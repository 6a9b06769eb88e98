// Node objects: an element, an attribute, or any other node, each a light wrapper
// around its libxml2 node that keeps the document alive.
#include <cstring>

#include "platform/automation/scoped_variant.h"
#include "platform/msxml/dom_internal.h"
#include "platform/msxml/libxml_session.h"
#include "platform/msxml/utf_text.h"

namespace msxml {
namespace {

// Walks the element's attributes in order and returns the first whose qualified name equals qname,
// as written, whether or not it has a namespace; null when none matches.
xmlAttr* FindAttribute(xmlNode* element, std::string_view qname)
{
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next)
        if (node_ops::HasQualifiedName(reinterpret_cast<xmlNode*>(a), qname))
            return a;
    return nullptr;
}

// The text of an attribute's value; E_INVALIDARG when it holds a character XML cannot.
HRESULT TextOf(const VARIANT& value, std::string* out)
{
    // A BSTR is converted straight from its own text; any other variant type is first turned into
    // a BSTR by VariantChangeType, and a failure there is returned unchanged.
    if (value.vt == VT_BSTR)  // already text: no copy to convert
        return Utf16ToXmlUtf8(BstrView(value.bstrVal), out) ? S_OK : E_INVALIDARG;
    ScopedVariant text;
    const HRESULT hr = VariantChangeType(text.Receive(), &value, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    return Utf16ToXmlUtf8(BstrView(text.Get().bstrVal), out) ? S_OK : E_INVALIDARG;
}

// The name of an attribute to set; E_INVALIDARG for an empty name or one holding a character
// XML cannot, E_FAIL for a name that could not be written so that it loads again.
HRESULT AttributeName(BSTR name, std::string* out)
{
    // The empty check comes before the qualified-name check, so an empty name gives E_INVALIDARG
    // rather than E_FAIL.
    if (!Utf16ToXmlUtf8(BstrView(name), out) || out->empty())
        return E_INVALIDARG;
    return node_ops::IsQualifiedName(*out) ? S_OK : E_FAIL;
}

// Shared base of the three wrappers: it holds the raw libxml2 node and answers IDomNodeAccess with
// that node and its owning document, which is how UnwrapNode finds them again.
template <class Base>
class DomNodeObject : public ComObjectRoot, public NodeImpl<Base>, private DocumentTie {
public:
    DomNodeObject(DomDocument* owner, xmlNode* node) : DocumentTie(owner), node_(node) {}

    xmlNode* DomNode() override { return node_; }
    DomDocument* DomOwner() override { return owner_; }

private:
    xmlNode* node_;
};

class DomPlainNode : public DomNodeObject<IXMLDOMNode> {
public:
    using DomNodeObject::DomNodeObject;
    // The interfaces QueryInterface answers for a node that is neither element nor attribute;
    // IDispatch is reached through IXMLDOMNode.
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DomPlainNode, IXMLDOMNode>(),
            InterfaceEntry<DomPlainNode, IDispatch, IXMLDOMNode>(),
            InterfaceEntry<DomPlainNode, IDomNodeAccess>(),
        };
        return map;
    }
};

class DomElement : public DomNodeObject<IXMLDOMElement> {
public:
    using DomNodeObject::DomNodeObject;
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        // IXMLDOMNode and IDispatch are both reached through IXMLDOMElement, so every interface of
        // one element object shares the same vtable base.
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DomElement, IXMLDOMElement>(),
            InterfaceEntry<DomElement, IXMLDOMNode, IXMLDOMElement>(),
            InterfaceEntry<DomElement, IDispatch, IXMLDOMElement>(),
            InterfaceEntry<DomElement, IDomNodeAccess>(),
        };
        return map;
    }

    HRESULT get_tagName(BSTR* name) override
    {
        // An element's tag name is its node name, prefix included.
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return get_nodeName(name); }), name);
    }
    HRESULT getAttribute(BSTR name, VARIANT* value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (value == nullptr)
                return E_POINTER;
            // The variant is initialised before the lookup, so it is defined on every path; a
            // missing attribute gives VT_NULL with S_FALSE rather than an error.
            VariantInit(value);
            xmlAttr* attr = FindAttribute(DomNode(), Utf16ToUtf8(BstrView(name)));
            if (attr == nullptr) {
                value->vt = VT_NULL;
                return S_FALSE;
            }
            return node_ops::NodeValue(reinterpret_cast<xmlNode*>(attr), value);
        }), value);
    }
    HRESULT setAttribute(BSTR name, VARIANT value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            // Both are buffers owned by the document and reused by each call, so their contents
            // last only until the next conversion.
            std::string& qname = DomOwner()->Converted().name;
            std::string& text = DomOwner()->Converted().value;
            HRESULT hr = S_OK;
            // A BSTR name already seen skips UTF-8 conversion and validation; only a name that
            // passed AttributeName is remembered.
            if (const std::string* known = DomOwner()->KnownQualifiedName(name)) {
                qname = *known;
            } else {
                if (FAILED(hr = AttributeName(name, &qname)))
                    return hr;
                DomOwner()->RememberQualifiedName(name, qname);
            }
            hr = TextOf(value, &text);
            if (FAILED(hr))
                return hr;
            if (value.vt != VT_BSTR)  // the conversion may have run code that set attributes of its own
                Utf16ToUtf8(BstrView(name), &qname);
            // Names such as xmlns or xmlns:p change the element's namespace declarations instead
            // of adding an attribute node.
            if (namespaces::IsDeclarationName(qname))
                return namespaces::DeclareByAttribute(DomOwner(), DomNode(), qname, text);
            // An attribute with the same qualified name keeps its node, and only its text is
            // replaced.
            if (xmlAttr* existing = FindAttribute(DomNode(), qname))
                return node_ops::SetAttributeText(DomOwner(), reinterpret_cast<xmlNode*>(existing), text);
            // The watch spans both xmlNewProp and WholeNode, so an allocation refused inside
            // either is seen afterwards.
            const XmlRefusalWatch watch;
            auto* made = reinterpret_cast<xmlNode*>(xmlNewProp(DomNode(), AsXmlChars(qname.c_str()), AsXmlChars(text.c_str())));
            made = node_ops::WholeNode(made, text);
            if (made != nullptr && watch.Refused()) {  // its empty text, which writes as none, could not be copied
                xmlUnlinkNode(made);
                xmlFreeProp(reinterpret_cast<xmlAttr*>(made));
                made = nullptr;
            }
            return made != nullptr ? S_OK : E_OUTOFMEMORY;
        }));
    }
    HRESULT removeAttribute(BSTR name) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            xmlAttr* attr = FindAttribute(DomNode(), Utf16ToUtf8(BstrView(name)));
            if (attr == nullptr)
                return S_FALSE;
            // Room for one orphan is asked for before the attribute is unlinked, so a failure
            // there leaves it in place. Once unlinked, the attribute is handed to the document
            // instead of being freed.
            DomOwner()->RoomForOrphans(1);
            xmlUnlinkNode(reinterpret_cast<xmlNode*>(attr));
            DomOwner()->AddOrphan(reinterpret_cast<xmlNode*>(attr));
            return S_OK;
        }));
    }
};

class DomAttribute : public DomNodeObject<IXMLDOMAttribute> {
public:
    using DomNodeObject::DomNodeObject;
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DomAttribute, IXMLDOMAttribute>(),
            InterfaceEntry<DomAttribute, IXMLDOMNode, IXMLDOMAttribute>(),
            InterfaceEntry<DomAttribute, IDispatch, IXMLDOMAttribute>(),
            InterfaceEntry<DomAttribute, IDomNodeAccess>(),
        };
        return map;
    }

    HRESULT get_name(BSTR* name) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return get_nodeName(name); }), name);
    }
    HRESULT get_value(VARIANT* value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return get_nodeValue(value); }), value);
    }
    HRESULT put_value(VARIANT value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return put_nodeValue(value); }));
    }
};

}  // namespace

// A null out gives E_POINTER. A null node gives S_FALSE with *out cleared. Document nodes are
// answered by the owner object itself. Elements and attributes get their own wrapper types, and
// every other node type gets the plain wrapper.
HRESULT WrapNode(DomDocument* owner, xmlNode* node, REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (node == nullptr)
        return S_FALSE;
    switch (node->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return static_cast<IXMLDOMDocument2*>(owner)->QueryInterface(iid, out);
    case XML_ELEMENT_NODE:
        return ComObject<DomElement>::CreateInstance(iid, out, owner, node);
    case XML_ATTRIBUTE_NODE:
        return ComObject<DomAttribute>::CreateInstance(iid, out, owner, node);
    default:
        return ComObject<DomPlainNode>::CreateInstance(iid, out, owner, node);
    }
}

bool UnwrapNode(IUnknown* node, xmlNode** out, DomDocument** owner)
{
    // A null pointer, or any object that does not answer IDomNodeAccess, gives false and leaves
    // out and owner as they were.
    if (node == nullptr)
        return false;
    ComPtr<IDomNodeAccess> access;
    if (FAILED(node->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()))))
        return false;
    *out = access->DomNode();
    *owner = access->DomOwner();
    return true;
}

}  // namespace msxml
