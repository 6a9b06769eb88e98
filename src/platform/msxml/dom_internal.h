// The DOM classes on libxml2: one document object owns the libxml2 tree; node objects
// are light wrappers that keep their document alive. Internal to the msxml folder.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"
#include "platform/msxml/libxml_session.h"
#include "platform/msxml/msxml.h"
#include "platform/msxml/xdr_validator.h"

namespace msxml {

class DomDocument;

// The body of a method of the DOM's objects as its boundary (ComBoundary) runs it. libxml2
// answers many a thing with parts left out where its allocator refused one, so a call during
// which the thread's count of refusals moved answers E_OUTOFMEMORY whatever libxml2 answered,
// its out-parameters emptied by the boundary; a change has taken itself back by then.
template <class Body>
auto JudgedByAllocator(Body&& body)
{
    return [&body]() -> HRESULT {
        const XmlRefusalWatch watch;
        const HRESULT hr = body();
        if (watch.Refused())
            throw std::bad_alloc();
        return hr;
    };
}

// Reaches the libxml2 node behind any node object of this DOM.
struct IDomNodeAccess : IUnknown {
    static constexpr IID kIid = MakeGuid("{8E0C4F52-7A31-4D6B-9F27-3B5D1E6A9C04}");
    virtual xmlNode* DomNode() = 0;
    virtual DomDocument* DomOwner() = 0;
};

// Hands out the schema snapshot of a schema cache object of this DOM.
struct ISchemaSetSource : IUnknown {
    static constexpr IID kIid = MakeGuid("{2F6A9D13-C84E-4B70-A1D5-6E93B07C25F8}");
    virtual std::shared_ptr<const SchemaSet> Snapshot() = 0;
};

// The node behind node, and its document; false when node is not of this DOM.
bool UnwrapNode(IUnknown* node, xmlNode** out, DomDocument** owner);

// A new node object for node (the document object itself for the document node).
HRESULT WrapNode(DomDocument* owner, xmlNode* node, REFIID iid, void** out);
template <class I>
HRESULT WrapNode(DomDocument* owner, xmlNode* node, I** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (node == nullptr)
        return S_FALSE;
    return WrapNode(owner, node, uuidof<I>(), reinterpret_cast<void**>(out));
}

// The IXMLDOMNode members, shared by every node class.
namespace node_ops {
HRESULT NodeName(xmlNode* node, BSTR* name);
HRESULT NodeValue(xmlNode* node, VARIANT* value);
HRESULT PutNodeValue(DomDocument* owner, xmlNode* node, const VARIANT& value);
HRESULT NodeType(xmlNode* node, DOMNodeType* type);
HRESULT ParentNode(DomDocument* owner, xmlNode* node, IXMLDOMNode** parent);
HRESULT ChildNodes(DomDocument* owner, xmlNode* node, IXMLDOMNodeList** children);
HRESULT Relative(DomDocument* owner, xmlNode* node, int which, IXMLDOMNode** out);  // 0 first 1 last 2 prev 3 next
HRESULT Attributes(DomDocument* owner, xmlNode* node, IXMLDOMNamedNodeMap** attributes);
HRESULT InsertBefore(DomDocument* owner, xmlNode* node, IXMLDOMNode* newChild, xmlNode* before, IXMLDOMNode** out);
HRESULT RemoveChild(DomDocument* owner, xmlNode* node, IXMLDOMNode* child, IXMLDOMNode** removed);
HRESULT HasChildNodes(xmlNode* node, VARIANT_BOOL* has);
HRESULT OwnerDocument(DomDocument* owner, xmlNode* node, IXMLDOMDocument** document);
HRESULT CloneNode(DomDocument* owner, xmlNode* node, VARIANT_BOOL deep, IXMLDOMNode** clone);
HRESULT Text(DomDocument* owner, xmlNode* node, BSTR* text);
HRESULT PutText(DomDocument* owner, xmlNode* node, BSTR text);
HRESULT TypedValue(DomDocument* owner, xmlNode* node, VARIANT* value);
HRESULT DataType(xmlNode* node, VARIANT* type);
HRESULT Xml(DomDocument* owner, xmlNode* node, BSTR* xml);
HRESULT SelectNodes(DomDocument* owner, xmlNode* node, BSTR query, IXMLDOMNodeList** nodes);
HRESULT SelectSingleNode(DomDocument* owner, xmlNode* node, BSTR query, IXMLDOMNode** out);
HRESULT NamespaceUri(xmlNode* node, BSTR* uri);
HRESULT Prefix(xmlNode* node, BSTR* prefix);
HRESULT BaseName(xmlNode* node, BSTR* name);
// The name as written in the document: "prefix:local" or "local".
std::string QualifiedName(xmlNode* node);
// Whether qname is that name (without building it).
bool HasQualifiedName(xmlNode* node, std::string_view qname);
// Whether text is a qualified name ("prefix:local" or "local") that the DOM can create.
bool IsQualifiedName(const std::string& text);
// Replaces an attribute's value with one text; the text nodes that held the old value are
// detached, not freed, as a caller may hold them.
HRESULT SetAttributeText(DomDocument* owner, xmlNode* attribute, const std::string& utf8);
// Links child under parent before `before` (at the end when before is null).
void LinkChild(xmlNode* parent, xmlNode* child, xmlNode* before);
// libxml2 answers a new node or declaration even where its own copy of a name or text ran out
// of memory. Such a one is unlinked, freed and answered as null, as one that could not be made:
// node was made with text (its content, or an attribute's value); declared on element (null
// for none) with href and prefix.
xmlNode* WholeNode(xmlNode* node, std::string_view text = {});
xmlNs* WholeNamespace(xmlNode* element, xmlNs* declared, const xmlChar* href, const xmlChar* prefix);
}  // namespace node_ops

// The namespaces of the tree (dom_namespaces.cpp). Wherever a node stands (under an element,
// in the document or a fragment, detached), an element or attribute in a namespace uses the
// declaration of its prefix that its text has in scope, and an unprefixed element in no
// namespace has no default namespace in scope: what the DOM writes loads again in the
// namespaces it reports. Each change that moves a node puts its subtree right.
namespace namespaces {
// Whether two prefixes are the same (null, the default namespace, only equals null); inline,
// for the walks up a tree that compare them at every element.
inline bool SamePrefix(const xmlChar* a, const xmlChar* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
// Whether two namespace names are the same.
inline bool SameHref(const xmlChar* a, const xmlChar* b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp(AsChars(a), AsChars(b)) == 0);
}

inline constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlns = "http://www.w3.org/2000/xmlns/";

// After node was placed (under an element, in the document or a fragment): a declaration
// of its own that repeats one in scope is dropped, and its subtree is put right.
void Placed(DomDocument* owner, xmlNode* node);
// After node left its parent: what used a declaration above it gets one of its own.
void Detached(DomDocument* owner, xmlNode* node);
// After attribute was set on element: it uses the declaration of its namespace in scope, a
// new one on element, or, where its prefix means another namespace here, another prefix.
void PutAttributeRight(DomDocument* owner, xmlNode* element, xmlAttr* attribute);
// Whether element's attribute `existing` loads in the namespace and with the local name of
// `attribute` (an attribute in a namespace): set on element, attribute replaces it.
bool SameExpandedName(xmlNode* element, const xmlAttr* existing, const xmlAttr* attribute);
// Whether qname names a namespace declaration: xmlns or xmlns:prefix.
bool IsDeclarationName(std::string_view qname);
// A namespace declaration set as an attribute on element. E_FAIL, changing nothing, where
// Namespaces in XML forbids it (xmlns:xmlns, xml or its namespace otherwise bound, an
// undeclared prefix) or it contradicts the namespace of the element or of its attributes.
HRESULT DeclareByAttribute(DomDocument* owner, xmlNode* element, std::string_view qname, const std::string& value);
}  // namespace namespaces

// A change of the tree that is taken back where libxml2's allocator refused anything while it
// ran: after a node moved, its namespaces are put right, and a declaration libxml2 could not
// make would leave a node in a namespace that its text does not declare. What the change may
// alter is recorded before it (allocating then, in storage the document keeps for its changes);
// Undo puts every recorded node in its place and every namespace back, allocating nothing.
class TreeChange {
public:
    explicit TreeChange(DomDocument* owner);
    TreeChange(const TreeChange&) = delete;
    TreeChange& operator=(const TreeChange&) = delete;

    // Records where node stands (the parts of a fragment each) and the namespaces of its subtree.
    void Moving(xmlNode* node);
    // Records the namespaces of node's subtree, which the change may put right where it stands.
    void Touching(xmlNode* node);
    // Records the declaration an attribute uses.
    void TouchingAttribute(xmlAttr* attribute);
    // Whether libxml2's allocator refused anything since the change began.
    bool Refused() const { return watch_.Refused(); }
    void Undo() noexcept;

private:
    void RecordPlace(xmlNode* node);
    DomDocument* owner_;
    XmlRefusalWatch watch_;
};

// Implements IXMLDOMNode (and IDispatch) for a node class deriving from Base.
template <class Base>
class NodeImpl : public DispatchImpl<Base>, public IDomNodeAccess {
public:
    HRESULT get_nodeName(BSTR* name) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::NodeName(DomNode(), name); }), name);
    }
    HRESULT get_nodeValue(VARIANT* value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::NodeValue(DomNode(), value); }), value);
    }
    HRESULT put_nodeValue(VARIANT value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::PutNodeValue(DomOwner(), DomNode(), value); }));
    }
    HRESULT get_nodeType(DOMNodeType* type) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::NodeType(DomNode(), type); }), type);
    }
    HRESULT get_parentNode(IXMLDOMNode** parent) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::ParentNode(DomOwner(), DomNode(), parent); }), parent);
    }
    HRESULT get_childNodes(IXMLDOMNodeList** children) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::ChildNodes(DomOwner(), DomNode(), children);
        }), children);
    }
    HRESULT get_firstChild(IXMLDOMNode** child) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::Relative(DomOwner(), DomNode(), 0, child); }), child);
    }
    HRESULT get_lastChild(IXMLDOMNode** child) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::Relative(DomOwner(), DomNode(), 1, child); }), child);
    }
    HRESULT get_previousSibling(IXMLDOMNode** sibling) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::Relative(DomOwner(), DomNode(), 2, sibling);
        }), sibling);
    }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::Relative(DomOwner(), DomNode(), 3, sibling);
        }), sibling);
    }
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::Attributes(DomOwner(), DomNode(), attributes);
        }), attributes);
    }
    HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** inserted) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            xmlNode* before = nullptr;
            if (refChild.vt == VT_UNKNOWN || refChild.vt == VT_DISPATCH) {
                DomDocument* owner = nullptr;
                if (refChild.punkVal != nullptr && !UnwrapNode(refChild.punkVal, &before, &owner))
                    return E_INVALIDARG;
            } else if (refChild.vt != VT_EMPTY && refChild.vt != VT_NULL) {
                return E_INVALIDARG;
            }
            return node_ops::InsertBefore(DomOwner(), DomNode(), newChild, before, inserted);
        }), inserted);
    }
    HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::RemoveChild(DomOwner(), DomNode(), child, removed);
        }), removed);
    }
    HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** appended) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::InsertBefore(DomOwner(), DomNode(), newChild, nullptr, appended);
        }), appended);
    }
    HRESULT hasChildNodes(VARIANT_BOOL* has) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::HasChildNodes(DomNode(), has); }), has);
    }
    HRESULT get_ownerDocument(IXMLDOMDocument** document) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::OwnerDocument(DomOwner(), DomNode(), document);
        }), document);
    }
    HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::CloneNode(DomOwner(), DomNode(), deep, clone);
        }), clone);
    }
    HRESULT get_text(BSTR* text) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::Text(DomOwner(), DomNode(), text); }), text);
    }
    HRESULT put_text(BSTR text) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::PutText(DomOwner(), DomNode(), text); }));
    }
    HRESULT get_nodeTypedValue(VARIANT* value) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::TypedValue(DomOwner(), DomNode(), value); }), value);
    }
    HRESULT get_dataType(VARIANT* type) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::DataType(DomNode(), type); }), type);
    }
    HRESULT get_xml(BSTR* xml) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::Xml(DomOwner(), DomNode(), xml); }), xml);
    }
    HRESULT selectNodes(BSTR query, IXMLDOMNodeList** nodes) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::SelectNodes(DomOwner(), DomNode(), query, nodes);
        }), nodes);
    }
    HRESULT selectSingleNode(BSTR query, IXMLDOMNode** node) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
            return node_ops::SelectSingleNode(DomOwner(), DomNode(), query, node);
        }), node);
    }
    HRESULT get_namespaceURI(BSTR* uri) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::NamespaceUri(DomNode(), uri); }), uri);
    }
    HRESULT get_prefix(BSTR* prefix) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::Prefix(DomNode(), prefix); }), prefix);
    }
    HRESULT get_baseName(BSTR* name) override
    {
        return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return node_ops::BaseName(DomNode(), name); }), name);
    }
};

// The parse error of a document as its parseError object reports it.
struct ParseErrorInfo {
    LONG code = 0;
    std::u16string url;
    std::u16string reason;
    std::u16string srcText;
    LONG line = 0;
    LONG linepos = 0;
    LONG filepos = 0;
};

HRESULT CreateParseError(const ParseErrorInfo& info, IXMLDOMParseError** out);
HRESULT CreateNodeList(DomDocument* owner, std::vector<xmlNode*> nodes, IXMLDOMNodeList** out);
HRESULT CreateAttributeMap(DomDocument* owner, xmlNode* element, IXMLDOMNamedNodeMap** out);

// Runs an XPath-style query with names matched as written in the document.
HRESULT SelectXmlNodes(xmlNode* context, BSTR query, bool firstOnly, std::vector<xmlNode*>* out);

class DomDocument : public ComObjectRoot, public NodeImpl<IXMLDOMDocument2> {
public:
    DomDocument();
    ~DomDocument() override;

    static std::span<const InterfaceMapEntry> InterfaceMap();

    xmlNode* DomNode() override { return reinterpret_cast<xmlNode*>(doc_.get()); }
    DomDocument* DomOwner() override { return this; }

    xmlDoc* Doc() const { return doc_.get(); }
    bool PreserveWhiteSpace() const { return preserveWhiteSpace_; }
    // Whether the text the document was loaded from began with an XML declaration, which
    // get_xml writes again although it is no node of the tree.
    bool HasLoadedDeclaration() const { return hasDeclaration_; }
    // A node that is not (or no longer) in the tree; freed with the document if still detached.
    // A change makes room first (RoomForOrphans), so that recording what it detached or made
    // cannot fail once the tree has changed.
    void AddOrphan(xmlNode* node) { orphans_.push_back(node); }
    void RoomForOrphans(std::size_t count)
    {
        if (orphans_.capacity() - orphans_.size() < count)
            orphans_.reserve(std::max(orphans_.size() + count, 2 * orphans_.capacity()));
    }
    // Declares href with prefix (the default namespace when null) on element; null when
    // element declares that prefix already. A declaration that an inserted element dropped
    // as redundant is used again: a tree built element by element does not make one for each.
    xmlNs* Declare(xmlNode* element, const xmlChar* href, const xmlChar* prefix);
    // Takes a declaration that left its element. A node it was taken from (an attribute
    // removed meanwhile) may still name it, so it is freed only with the tree. Allocates
    // nothing: it runs while a change puts the namespaces of a tree right.
    void KeepSpareNamespace(xmlNs* declared);
    // Takes back a declaration kept by KeepSpareNamespace, for a change being taken back.
    void ReclaimNamespace(xmlNs* declared) noexcept;
    // What a TreeChange records: where nodes stood, and the namespaces of their subtrees.
    struct ChangeRecord {
        struct Place {
            xmlNode* node;
            xmlNode* parent;
            xmlNode* next;
        };
        struct ElementNamespaces {
            xmlNode* element;
            xmlNs* ns;
            std::size_t first;  // its declarations in `declarations`
            std::size_t count;
        };
        std::vector<Place> places;
        std::vector<ElementNamespaces> elements;
        std::vector<xmlNs*> declarations;
        std::vector<std::pair<xmlAttr*, xmlNs*>> attributes;
    };
    ChangeRecord& Record() { return record_; }
    // A declaration on no element, for an attribute created in a namespace; freed with the tree.
    xmlNs* DetachedNamespace(const xmlChar* href, const xmlChar* prefix);
    // The tree's declaration of the xml prefix, which libxml2 makes on the first search; null
    // where memory ran out.
    xmlNs* XmlNamespace(xmlNode* node);
    // Null where libxml2 could not make the document (it has no tree).
    HRESULT FinalConstruct() { return doc_ ? S_OK : E_OUTOFMEMORY; }
    // Where creating a node or setting an attribute converts its texts: a tree is built with
    // one call per node, and the storage serves the next call (a document is changed on one
    // thread at a time).
    struct ConvertedTexts {
        std::string name;
        std::string value;
        std::string namespaceUri;
        std::u16string namespaceSource;  // what namespaceUri was converted from
    };
    ConvertedTexts& Converted() { return converted_; }
    // The UTF-8 form of a qualified name this document created an element or attribute with
    // lately; null for any other. A tree built node by node repeats a few names thousands of
    // times, each converted and checked once.
    const std::string* KnownQualifiedName(BSTR name) const;
    void RememberQualifiedName(BSTR name, const std::string& utf8);
    // Node objects alive for this document (a reload frees the old tree only when none is).
    // Counted atomically: a loaded document that nobody changes may be read from several
    // threads at once, as a free-threaded DOM document is.
    void WrapperCreated() { wrappers_.fetch_add(1, std::memory_order_relaxed); }
    void WrapperDestroyed() { wrappers_.fetch_sub(1, std::memory_order_acq_rel); }

    // IXMLDOMDocument
    HRESULT get_documentElement(IXMLDOMElement** element) override;
    HRESULT putref_documentElement(IXMLDOMElement* element) override;
    HRESULT createElement(BSTR tagName, IXMLDOMElement** element) override;
    HRESULT createTextNode(BSTR data, IXMLDOMNode** text) override;
    HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override;
    HRESULT get_parseError(IXMLDOMParseError** error) override;
    HRESULT get_async(VARIANT_BOOL* async) override;
    HRESULT put_async(VARIANT_BOOL async) override;
    HRESULT get_validateOnParse(VARIANT_BOOL* validate) override;
    HRESULT put_validateOnParse(VARIANT_BOOL validate) override;
    HRESULT get_resolveExternals(VARIANT_BOOL* resolve) override;
    HRESULT put_resolveExternals(VARIANT_BOOL resolve) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* loaded) override;
    HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) override;
    // IXMLDOMDocument2
    HRESULT get_schemas(VARIANT* schemas) override;
    HRESULT putref_schemas(VARIANT schemas) override;
    HRESULT validate(IXMLDOMParseError** error) override;
    HRESULT setProperty(BSTR name, VARIANT value) override;
    HRESULT getProperty(BSTR name, VARIANT* value) override;

    // Text of the whole document for get_xml, handed to *out piece by piece; false when a
    // piece could not be written.
    bool SerializeDocument(TextReceiver* out) const;
    std::string SerializeDocument() const;

private:
    // Parses text (UTF-8 when forceUtf8, else as declared) and validates it.
    HRESULT Parse(const std::string& text, bool forceUtf8, const std::u16string& url, VARIANT_BOOL* loaded);
    // A load that failed: an empty tree and the error; E_OUTOFMEMORY, changing nothing, when
    // there is no memory for the empty tree.
    HRESULT LoadFailed(ParseErrorInfo error);
    // Makes next (not null) the document's tree; throws, changing nothing, when the old tree
    // cannot be kept for the node objects that reach it.
    void ReplaceTree(XmlDocHolder next);
    void FreeSpareNamespaces();
    void FreeRetiredNamespaces();
    static void SetValidationError(const ValidationError& error, const std::string& text, ParseErrorInfo* out);

    // Declared before retired_ so that the retired trees go first; detached nodes go
    // before both (see the destructor).
    XmlDocHolder doc_;
    std::vector<XmlDocHolder> retired_;
    std::vector<xmlNode*> orphans_;
    // A few declarations are enough for the namespaces a tree is built in.
    std::array<xmlNs*, 16> spareNamespaces_{};
    std::size_t spareCount_ = 0;
    // On no element and not used again, chained through their next: freed with the tree.
    xmlNs* retiredNamespaces_ = nullptr;
    ConvertedTexts converted_;
    ChangeRecord record_;
    struct KnownName {
        std::u16string source;
        std::string utf8;
    };
    std::array<KnownName, 8> knownNames_;
    std::size_t nextKnownName_ = 0;
    std::atomic<int> wrappers_{0};
    bool hasDeclaration_ = false;
    bool validateOnParse_ = true;
    bool preserveWhiteSpace_ = false;
    bool async_ = true;
    bool resolveExternals_ = true;
    ComPtr<IUnknown> schemas_;
    ParseErrorInfo error_;
    std::u16string selectionLanguage_ = u"XSLPattern";
    std::u16string selectionNamespaces_;
};

// What a node, list or map object holds of its document: a reference that keeps the
// document alive, and a count that keeps a reload from freeing the tree it reaches.
class DocumentTie {
protected:
    explicit DocumentTie(DomDocument* owner) : keep_(static_cast<IXMLDOMDocument2*>(owner)), owner_(owner)
    {
        owner_->WrapperCreated();
    }
    ~DocumentTie() { owner_->WrapperDestroyed(); }
    DocumentTie(const DocumentTie&) = delete;
    DocumentTie& operator=(const DocumentTie&) = delete;

private:
    ComPtr<IXMLDOMDocument2> keep_;

protected:
    DomDocument* const owner_;
};

}  // namespace msxml
