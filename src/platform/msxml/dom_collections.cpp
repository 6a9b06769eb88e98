// Node lists (a snapshot of selected or child nodes), the attribute map of an element,
// and the parse-error object.
#include "platform/msxml/dom_internal.h"
#include "platform/msxml/libxml_session.h"
#include "platform/msxml/utf_text.h"

namespace msxml {
namespace {

// A fixed vector of libxml2 node pointers taken when the list is made; later changes to the tree
// do not add to it or reorder it. The list owns none of the nodes. Each node it hands out is
// wrapped through WrapNode with the owner_ that DocumentTie supplies.
class DomNodeList : public ComObjectRoot, public DispatchImpl<IXMLDOMNodeList>, private DocumentTie {
public:
    DomNodeList(DomDocument* owner, std::vector<xmlNode*> nodes) : DocumentTie(owner), nodes_(std::move(nodes)) {}

    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DomNodeList, IXMLDOMNodeList>(),
            InterfaceEntry<DomNodeList, IDispatch, IXMLDOMNodeList>(),
        };
        return map;
    }

    HRESULT get_item(LONG index, IXMLDOMNode** node) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (node == nullptr)
                return E_POINTER;
            *node = nullptr;
            // An index out of range, negative included, gives S_FALSE with *node null rather than
            // an error. The cast to size_t comes only after the negative check, so the comparison
            // cannot wrap.
            if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size())
                return S_FALSE;
            return WrapNode(owner_, nodes_[static_cast<std::size_t>(index)], node);
        }), node);
    }
    HRESULT get_length(LONG* length) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (length == nullptr)
                return E_POINTER;
            *length = static_cast<LONG>(nodes_.size());
            return S_OK;
        }), length);
    }
    HRESULT nextNode(IXMLDOMNode** node) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (node == nullptr)
                return E_POINTER;
            *node = nullptr;
            // next_ is the cursor that only nextNode and reset use; get_item never moves it.
            if (next_ >= nodes_.size())
                return S_FALSE;
            // The list moves on only past a node it handed out.
            const HRESULT hr = WrapNode(owner_, nodes_[next_], node);
            // A wrap that fails, for example for lack of memory, leaves next_ where it was, so the
            // next call offers the same node again.
            if (SUCCEEDED(hr))
                ++next_;
            return hr;
        }), node);
    }
    HRESULT reset() override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            next_ = 0;
            return S_OK;
        }));
    }

private:
    std::vector<xmlNode*> nodes_;
    std::size_t next_ = 0;
};

// A live view over element_'s properties chain. Every call walks the chain afresh, so counts and
// indices always match the element's current attributes.
class DomAttributeMap : public ComObjectRoot, public DispatchImpl<IXMLDOMNamedNodeMap>, private DocumentTie {
public:
    DomAttributeMap(DomDocument* owner, xmlNode* element) : DocumentTie(owner), element_(element) {}

    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DomAttributeMap, IXMLDOMNamedNodeMap>(),
            InterfaceEntry<DomAttributeMap, IDispatch, IXMLDOMNamedNodeMap>(),
        };
        return map;
    }

    HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (item == nullptr)
                return E_POINTER;
            *item = nullptr;
            // The BSTR is converted to UTF-8 and matched by qualified name (prefix:local) alone,
            // not by namespace; the first match wins.
            return WrapNode(owner_, Find(Utf16ToUtf8(BstrView(name))), item);
        }), item);
    }
    HRESULT setNamedItem(IXMLDOMNode* item, IXMLDOMNode** replaced) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (replaced != nullptr)
                *replaced = nullptr;
            xmlNode* attr = nullptr;
            DomDocument* owner = nullptr;
            // The item must be an attribute node that belongs to this same document object.
            if (item == nullptr || !UnwrapNode(item, &attr, &owner) || owner != owner_ || attr->type != XML_ATTRIBUTE_NODE)
                return E_INVALIDARG;
            if (attr->doc != element_->doc)
                return E_INVALIDARG;  // an attribute of the tree before the last load
            // Already on this element, so nothing changes, and the item itself is handed back as
            // the replaced node.
            if (attr->parent == element_)
                return replaced != nullptr ? item->QueryInterface(IID_PPV_ARGS(replaced)) : S_OK;
            if (attr->parent != nullptr)
                return E_FAIL;  // the attribute belongs to another element
            const std::string qname = node_ops::QualifiedName(attr);
            // An attribute with no namespace whose name IsDeclarationName accepts is never linked
            // into properties; only a declaration is made from its value.
            if (attr->ns == nullptr && namespaces::IsDeclarationName(qname)) {
                // A namespace declaration: the element declares it; the attribute stays apart.
                // An attribute's content is never null but where libxml2 had no memory to copy it.
                XmlCharHolder value(xmlNodeGetContent(attr));
                if (!value)
                    return E_OUTOFMEMORY;
                const HRESULT hr = namespaces::DeclareByAttribute(owner_, element_, qname, AsChars(value.get()));
                if (FAILED(hr) || replaced == nullptr)
                    return hr;
                return item->QueryInterface(IID_PPV_ARGS(replaced));
            }
            // An attribute of the same name, or one that loads in the same namespace with the same
            // local name (which the text could not hold twice), is replaced; it stays valid as a
            // detached node.
            owner_->RoomForOrphans(1);
            auto* a = reinterpret_cast<xmlAttr*>(attr);
            // Where a declaration the attribute needs could not be made, it leaves the element and
            // the one it replaced is back in its place.
            TreeChange change(owner_);
            change.Touching(element_);
            change.TouchingAttribute(a);
            xmlNode* old = FindSame(a, qname);
            // oldPrev is read before Unlink clears the links, so Relink can put the replaced
            // attribute back at its old position.
            xmlAttr* oldPrev = old != nullptr ? reinterpret_cast<xmlAttr*>(old)->prev : nullptr;
            if (old != nullptr) {
                Unlink(old);
                owner_->AddOrphan(old);
            }
            // The new attribute is appended at the end of the chain; the walk to the last
            // attribute costs time in proportion to the attribute count.
            a->parent = element_;
            a->next = nullptr;
            a->prev = nullptr;
            if (element_->properties == nullptr) {
                element_->properties = a;
            } else {
                xmlAttr* last = element_->properties;
                while (last->next != nullptr) last = last->next;
                last->next = a;
                a->prev = last;
            }
            // This may make the namespace declarations the attribute needs; a refused allocation
            // shows up through change.Refused().
            namespaces::PutAttributeRight(owner_, element_, a);
            // The new attribute is unlinked first. oldPrev was never the new attribute and is
            // still linked, so relinking the old one after it is valid.
            if (change.Refused()) {
                Unlink(attr);
                if (old != nullptr)
                    Relink(old, oldPrev);
                change.Undo();
                return E_OUTOFMEMORY;
            }
            if (replaced != nullptr)
                return item->QueryInterface(IID_PPV_ARGS(replaced));
            return S_OK;
        }), replaced);
    }
    HRESULT removeNamedItem(BSTR name, IXMLDOMNode** removed) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (removed != nullptr)
                *removed = nullptr;
            // A name with no match gives S_FALSE and leaves *removed null.
            xmlNode* attr = Find(Utf16ToUtf8(BstrView(name)));
            if (attr == nullptr)
                return S_FALSE;
            // The node object handed back is made first: one that cannot be made changes nothing.
            ComPtr<IXMLDOMNode> handedBack;
            if (removed != nullptr) {
                const HRESULT wrapped = WrapNode(owner_, attr, handedBack.GetAddressOf());
                if (FAILED(wrapped))
                    return wrapped;
            }
            // The removed attribute is not freed; as an orphan it stays valid for the wrapper
            // handed back.
            owner_->RoomForOrphans(1);
            Unlink(attr);
            owner_->AddOrphan(attr);
            return removed != nullptr ? handedBack.CopyTo(removed) : S_OK;
        }), removed);
    }
    HRESULT get_item(LONG index, IXMLDOMNode** item) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (item == nullptr)
                return E_POINTER;
            *item = nullptr;
            // The walk stops after index steps or at the chain's end. A negative index skips the
            // loop and is refused below. With 3 attributes, index 2 is the last one and index 3
            // reaches null, which gives S_FALSE.
            xmlAttr* a = element_->properties;
            for (LONG i = 0; a != nullptr && i < index; ++i) a = a->next;
            if (index < 0 || a == nullptr)
                return S_FALSE;
            return WrapNode(owner_, reinterpret_cast<xmlNode*>(a), item);
        }), item);
    }
    HRESULT get_length(LONG* length) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            if (length == nullptr)
                return E_POINTER;
            LONG count = 0;
            // Counted on every call, in time proportional to the number of attributes.
            for (xmlAttr* a = element_->properties; a != nullptr; a = a->next) ++count;
            *length = count;
            return S_OK;
        }), length);
    }

private:
    xmlNode* Find(std::string_view qname) const
    {
        for (xmlAttr* a = element_->properties; a != nullptr; a = a->next)
            if (node_ops::QualifiedName(reinterpret_cast<xmlNode*>(a)) == qname)
                return reinterpret_cast<xmlNode*>(a);
        return nullptr;
    }
    // Matches either the same qualified name or, through SameExpandedName, the same namespace and
    // local name; the first attribute that matches is returned.
    xmlNode* FindSame(const xmlAttr* attr, std::string_view qname) const
    {
        for (xmlAttr* a = element_->properties; a != nullptr; a = a->next)
            if (node_ops::QualifiedName(reinterpret_cast<xmlNode*>(a)) == qname ||
                namespaces::SameExpandedName(element_, a, attr))
                return reinterpret_cast<xmlNode*>(a);
        return nullptr;
    }
    // Precondition: attr is in element_'s chain. Clearing parent and the links makes it look
    // detached, which the parent checks in setNamedItem rely on.
    void Unlink(xmlNode* attr)
    {
        auto* a = reinterpret_cast<xmlAttr*>(attr);
        if (a->prev != nullptr)
            a->prev->next = a->next;
        else
            element_->properties = a->next;
        if (a->next != nullptr)
            a->next->prev = a->prev;
        a->parent = nullptr;
        a->next = a->prev = nullptr;
    }
    // Puts an unlinked attribute back after prev (first where null).
    void Relink(xmlNode* attr, xmlAttr* prev)
    {
        // prev must still be in element_'s chain or be null; a null prev puts attr first.
        auto* a = reinterpret_cast<xmlAttr*>(attr);
        a->parent = element_;
        a->prev = prev;
        a->next = prev != nullptr ? prev->next : element_->properties;
        if (a->next != nullptr)
            a->next->prev = a;
        if (prev != nullptr)
            prev->next = a;
        else
            element_->properties = a;
    }

    // Not owned; this is the element whose properties chain every method walks.
    xmlNode* element_;
};

// Keeps its own copy of the ParseErrorInfo it was made with, so a later load does not change an
// error object already handed out.
class DomParseError : public ComObjectRoot, public DispatchImpl<IXMLDOMParseError> {
public:
    explicit DomParseError(ParseErrorInfo info) : info_(std::move(info)) {}

    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DomParseError, IXMLDOMParseError>(),
            InterfaceEntry<DomParseError, IDispatch, IXMLDOMParseError>(),
        };
        return map;
    }

    HRESULT get_errorCode(LONG* code) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Number(info_.code, code); }), code);
    }
    HRESULT get_url(BSTR* url) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Text(info_.url, url); }), url);
    }
    HRESULT get_reason(BSTR* reason) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Text(info_.reason, reason); }), reason);
    }
    HRESULT get_srcText(BSTR* text) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Text(info_.srcText, text); }), text);
    }
    HRESULT get_line(LONG* line) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Number(info_.line, line); }), line);
    }
    HRESULT get_linepos(LONG* position) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Number(info_.linepos, position); }), position);
    }
    HRESULT get_filepos(LONG* position) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return Number(info_.filepos, position); }), position);
    }

private:
    // A code of 0 means there is no error. The number is still written, but the result is S_FALSE.
    HRESULT Number(LONG value, LONG* out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return info_.code == 0 ? S_FALSE : S_OK;
    }
    HRESULT Text(const std::u16string& value, BSTR* out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // With no error the BSTR stays null and S_FALSE is returned; no empty string is allocated.
        if (info_.code == 0)
            return S_FALSE;
        *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    ParseErrorInfo info_;
};

}  // namespace

// The nodes are moved into the new list, and CreateInstance answers with the interface
// IID_PPV_ARGS names.
HRESULT CreateNodeList(DomDocument* owner, std::vector<xmlNode*> nodes, IXMLDOMNodeList** out)
{
    return ComObject<DomNodeList>::CreateInstance(IID_PPV_ARGS(out), owner, std::move(nodes));
}

HRESULT CreateAttributeMap(DomDocument* owner, xmlNode* element, IXMLDOMNamedNodeMap** out)
{
    return ComObject<DomAttributeMap>::CreateInstance(IID_PPV_ARGS(out), owner, element);
}

HRESULT CreateParseError(const ParseErrorInfo& info, IXMLDOMParseError** out)
{
    return ComObject<DomParseError>::CreateInstance(IID_PPV_ARGS(out), info);
}

}  // namespace msxml
