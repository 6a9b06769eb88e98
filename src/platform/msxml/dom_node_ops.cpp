// The IXMLDOMNode members over libxml2 nodes.
#include <cstring>


#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/dom_internal.h"
#include "platform/msxml/libxml_session.h"
#include "platform/msxml/utf_text.h"

namespace msxml::node_ops {
namespace {

HRESULT PutBstr(std::string_view text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = AllocBstrFromUtf8(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The text of a node; E_OUTOFMEMORY where libxml2 could not copy it (it answers null then, as
// it does for a node without text).
HRESULT Content(xmlNode* node, std::string* out)
{
    const XmlRefusalWatch watch;
    XmlCharHolder text(xmlNodeGetContent(node));
    if (watch.Refused())
        return E_OUTOFMEMORY;
    out->assign(text ? AsChars(text.get()) : "");
    return S_OK;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsContainer(xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE;
}

// Every descendant text in document order.
HRESULT CollectText(xmlNode* node, std::string* out)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content != nullptr)
                out->append(AsChars(child->content));
        } else if (child->type == XML_ELEMENT_NODE || child->type == XML_ENTITY_REF_NODE) {
            if (child->type == XML_ENTITY_REF_NODE) {
                std::string text;
                const HRESULT hr = Content(child, &text);
                if (FAILED(hr))
                    return hr;
                out->append(text);
                continue;
            }
            const HRESULT hr = CollectText(child, out);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

// Makes room to record every child of node as detached, before anything is changed.
void RoomToDetachChildren(DomDocument* owner, xmlNode* node)
{
    std::size_t count = 0;
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        ++count;
    owner->RoomForOrphans(count);
}

// Detaches every child of node, room for them made first (RoomToDetachChildren); the detached
// nodes stay valid until the document goes.
void DetachChildren(DomDocument* owner, xmlNode* node)
{
    while (xmlNode* child = node->children) {
        xmlUnlinkNode(child);
        owner->AddOrphan(child);
        if (node->type == XML_ELEMENT_NODE)
            namespaces::Detached(owner, child);
    }
}

// Whether child (each of its parts, for a fragment) may stand at the top of document beside
// what is there: one element, comments and processing instructions; a text or CDATA section
// there would make a text that does not load.
bool FitsTheDocument(xmlNode* document, xmlNode* child)
{
    xmlNode* root = xmlDocGetRootElement(document->doc);
    std::size_t elements = root != nullptr && root != child ? 1 : 0;
    auto fits = [&](xmlNode* part) {
        elements += part->type == XML_ELEMENT_NODE ? 1 : 0;
        return part->type == XML_ELEMENT_NODE || part->type == XML_COMMENT_NODE || part->type == XML_PI_NODE;
    };
    if (child->type != XML_DOCUMENT_FRAG_NODE)
        return fits(child) && elements <= 1;
    for (xmlNode* part = child->children; part != nullptr; part = part->next)
        if (!fits(part))
            return false;
    return elements <= 1;
}

// The XML declaration, as a node: the processing instruction whose target is xml.
bool IsDeclarationNode(const xmlNode* node)
{
    return node->type == XML_PI_NODE && node->name != nullptr && std::strcmp(AsChars(node->name), "xml") == 0;
}

bool IsEncodingName(std::string_view name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || !letter(name.front()))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// Whether data, written after "<?xml ", makes a declaration that loads: version 1.0, then
// optionally an encoding and a standalone declaration, each value between quotes.
bool IsDeclarationData(std::string_view data)
{
    std::size_t at = 0;
    auto skipBlanks = [&] {
        const std::size_t from = at;
        while (at < data.size() && IsBlank(data[at]))
            ++at;
        return at > from;
    };
    auto pseudoAttribute = [&](std::string_view name, auto&& isValue) {
        if (data.substr(at, name.size()) != name)
            return false;
        at += name.size();
        skipBlanks();
        if (at >= data.size() || data[at] != '=')
            return false;
        ++at;
        skipBlanks();
        if (at >= data.size() || (data[at] != '"' && data[at] != '\''))
            return false;
        const std::size_t end = data.find(data[at], at + 1);
        if (end == std::string_view::npos)
            return false;
        const std::string_view value = data.substr(at + 1, end - at - 1);
        at = end + 1;
        return isValue(value);
    };
    skipBlanks();
    if (!pseudoAttribute("version", [](std::string_view v) { return v == "1.0"; }))
        return false;
    bool parted = skipBlanks();
    if (parted && data.substr(at).starts_with("encoding")) {
        if (!pseudoAttribute("encoding", IsEncodingName))
            return false;
        parted = skipBlanks();
    }
    if (parted && data.substr(at).starts_with("standalone")) {
        if (!pseudoAttribute("standalone", [](std::string_view v) { return v == "yes" || v == "no"; }))
            return false;
        skipBlanks();
    }
    return at == data.size();
}

// Whether a comment's or a processing instruction's text is written so that it loads and reads
// back as it is: a comment holds no "--" and does not end in "-" (its end is "-->"), the data
// of a processing instruction holds no "?>", and the declaration's data is a declaration.
bool IsWritableText(const xmlNode* node, std::string_view text)
{
    if (node->type == XML_COMMENT_NODE)
        return text.find("--") == std::string_view::npos && !text.ends_with('-');
    if (node->type == XML_PI_NODE)
        return text.find("?>") == std::string_view::npos && (!IsDeclarationNode(node) || IsDeclarationData(text));
    return true;
}

// Whether placing child (each part of a fragment) under node before `before` keeps the XML
// declaration where it loads: only as the first child of a document that has none yet, with
// data that is a declaration, and with no node placed before it. A fragment may hold one
// anywhere until it is placed.
bool KeepsTheDeclarationFirst(DomDocument* owner, xmlNode* node, xmlNode* child, xmlNode* before)
{
    if (node->type == XML_DOCUMENT_FRAG_NODE || child == before)
        return true;
    const bool fragment = child->type == XML_DOCUMENT_FRAG_NODE;
    bool firstPart = true;
    for (xmlNode* part = fragment ? child->children : child; part != nullptr;
         part = fragment ? part->next : nullptr, firstPart = false) {
        if (!IsDeclarationNode(part))
            continue;
        if (node->type != XML_DOCUMENT_NODE || !firstPart || owner->HasLoadedDeclaration())
            return false;
        for (xmlNode* present = node->children; present != nullptr; present = present->next)
            if (present != part && IsDeclarationNode(present))
                return false;
        // The document's first child once the part has left its place.
        xmlNode* first = node->children == part ? part->next : node->children;
        if (before != first || !IsDeclarationData(part->content != nullptr ? AsChars(part->content) : ""))
            return false;
    }
    return before == nullptr || !IsDeclarationNode(before);
}

bool IsAncestorOrSelf(xmlNode* candidate, xmlNode* node)
{
    for (xmlNode* n = node; n != nullptr; n = n->parent)
        if (n == candidate)
            return true;
    return false;
}

// Replaces the text a text, CDATA section, comment or processing instruction holds. The new
// text is copied first: a copy that fails leaves the old one.
HRESULT ReplaceContent(xmlNode* node, const std::string& utf8)
{
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    default: return E_FAIL;  // no other node the DOM hands out holds text of its own
    }
    // An empty text is held as none, but for a comment, which without one is not written at all.
    xmlChar* copy = nullptr;
    if (!utf8.empty() || node->type == XML_COMMENT_NODE) {
        copy = xmlStrdup(AsXmlChars(utf8.c_str()));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
    }
    xmlNodeSetContent(node, nullptr);
    node->content = copy;
    return S_OK;
}

// The data type validation recorded for an element or attribute (null when none).
const XdrDataType* DataTypeOf(xmlNode* node)
{
    if (node->type == XML_ATTRIBUTE_NODE)
        return static_cast<const XdrDataType*>(reinterpret_cast<xmlAttr*>(node)->psvi);
    return node->type == XML_ELEMENT_NODE ? static_cast<const XdrDataType*>(node->psvi) : nullptr;
}

}  // namespace

std::string QualifiedName(xmlNode* node)
{
    xmlNs* ns = (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) ? node->ns : nullptr;
    std::string name;
    if (ns != nullptr && ns->prefix != nullptr) {
        name = AsChars(ns->prefix);
        name += ':';
    }
    if (node->name != nullptr)
        name += AsChars(node->name);
    return name;
}

bool HasQualifiedName(xmlNode* node, std::string_view qname)
{
    xmlNs* ns = (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) ? node->ns : nullptr;
    const std::string_view local = node->name != nullptr ? AsChars(node->name) : "";
    if (ns == nullptr || ns->prefix == nullptr)
        return qname == local;
    const std::string_view prefix = AsChars(ns->prefix);
    return qname.size() == prefix.size() + 1 + local.size() && qname.starts_with(prefix) &&
           qname[prefix.size()] == ':' && qname.ends_with(local);
}

bool IsQualifiedName(const std::string& text)
{
    // The names a tree is built with are ASCII: they are checked here, character by
    // character; any other text, or one this check refuses, is libxml2's to judge.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto nameChar = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    bool startOfPart = true, colon = false, plain = true;
    for (char c : text) {
        if (c == ':' && !colon && !startOfPart) {
            colon = startOfPart = true;
        } else if (startOfPart ? letter(c) : nameChar(c)) {
            startOfPart = false;
        } else {
            plain = false;
            break;
        }
    }
    if (plain && !startOfPart)
        return true;
    return !text.empty() && xmlValidateQName(AsXmlChars(text.c_str()), 0) == 0;
}

HRESULT SetAttributeText(DomDocument* owner, xmlNode* attribute, const std::string& utf8)
{
    RoomToDetachChildren(owner, attribute);
    const XmlRefusalWatch watch;
    xmlNode* text = WholeNode(xmlNewDocText(attribute->doc, AsXmlChars(utf8.c_str())), utf8);
    if (text != nullptr && watch.Refused()) {
        xmlFreeNode(text);
        text = nullptr;
    }
    if (text == nullptr)
        return E_OUTOFMEMORY;
    DetachChildren(owner, attribute);
    LinkChild(attribute, text, nullptr);
    return S_OK;
}

xmlNode* WholeNode(xmlNode* node, std::string_view text)
{
    if (node == nullptr)
        return nullptr;
    bool whole = true;
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_PI_NODE: whole = node->name != nullptr; break;
    case XML_ATTRIBUTE_NODE:
        whole = node->name != nullptr &&
                (text.empty() || (node->children != nullptr && node->children->content != nullptr));
        break;
    default: whole = text.empty() || node->content != nullptr; break;
    }
    if (whole)
        return node;
    xmlUnlinkNode(node);
    if (node->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttr*>(node));
    else
        xmlFreeNode(node);
    return nullptr;
}

xmlNs* WholeNamespace(xmlNode* element, xmlNs* declared, const xmlChar* href, const xmlChar* prefix)
{
    if (declared == nullptr || ((href == nullptr || declared->href != nullptr) &&
                                (prefix == nullptr || declared->prefix != nullptr)))
        return declared;
    if (element != nullptr)
        for (xmlNs** link = &element->nsDef; *link != nullptr; link = &(*link)->next)
            if (*link == declared) {
                *link = declared->next;
                break;
            }
    xmlFreeNs(declared);
    return nullptr;
}

void LinkChild(xmlNode* parent, xmlNode* child, xmlNode* before)
{
    child->parent = parent;
    child->next = before;
    child->prev = before != nullptr ? before->prev : parent->last;
    if (child->prev != nullptr)
        child->prev->next = child;
    else
        parent->children = child;
    if (before != nullptr)
        before->prev = child;
    else
        parent->last = child;
    if (child->doc != parent->doc)
        xmlSetTreeDoc(child, parent->doc);
}

HRESULT NodeName(xmlNode* node, BSTR* name)
{
    switch (node->type) {
    case XML_DOCUMENT_NODE: return PutBstr("#document", name);
    case XML_TEXT_NODE: return PutBstr("#text", name);
    case XML_CDATA_SECTION_NODE: return PutBstr("#cdata-section", name);
    case XML_COMMENT_NODE: return PutBstr("#comment", name);
    case XML_DOCUMENT_FRAG_NODE: return PutBstr("#document-fragment", name);
    default: return PutBstr(QualifiedName(node), name);
    }
}

HRESULT NodeValue(xmlNode* node, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    VariantInit(value);
    if (IsContainer(node)) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    std::string text;
    const HRESULT hr = Content(node, &text);
    if (FAILED(hr))
        return hr;
    value->vt = VT_BSTR;
    return PutBstr(text, &value->bstrVal);
}

HRESULT PutNodeValue(DomDocument* owner, xmlNode* node, const VARIANT& value)
{
    if (IsContainer(node))
        return E_FAIL;
    ScopedVariant text;
    const HRESULT hr = VariantChangeType(text.Receive(), &value, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    std::string utf8;
    if (!Utf16ToXmlUtf8(BstrView(text.Get().bstrVal), &utf8) || !IsWritableText(node, utf8))
        return E_INVALIDARG;
    if (node->type == XML_ATTRIBUTE_NODE)
        return SetAttributeText(owner, node, utf8);
    return ReplaceContent(node, utf8);
}

HRESULT NodeType(xmlNode* node, DOMNodeType* type)
{
    if (type == nullptr)
        return E_POINTER;
    switch (node->type) {
    case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
    case XML_ATTRIBUTE_NODE: *type = NODE_ATTRIBUTE; break;
    case XML_TEXT_NODE: *type = NODE_TEXT; break;
    case XML_CDATA_SECTION_NODE: *type = NODE_CDATA_SECTION; break;
    case XML_ENTITY_REF_NODE: *type = NODE_ENTITY_REFERENCE; break;
    case XML_PI_NODE: *type = NODE_PROCESSING_INSTRUCTION; break;
    case XML_COMMENT_NODE: *type = NODE_COMMENT; break;
    case XML_DOCUMENT_NODE: *type = NODE_DOCUMENT; break;
    case XML_DTD_NODE: *type = NODE_DOCUMENT_TYPE; break;
    case XML_DOCUMENT_FRAG_NODE: *type = NODE_DOCUMENT_FRAGMENT; break;
    default: *type = NODE_INVALID; break;
    }
    return S_OK;
}

HRESULT ParentNode(DomDocument* owner, xmlNode* node, IXMLDOMNode** parent)
{
    if (parent == nullptr)
        return E_POINTER;
    *parent = nullptr;
    if (node->type == XML_ATTRIBUTE_NODE)
        return S_FALSE;
    return WrapNode(owner, node->parent, parent);
}

HRESULT ChildNodes(DomDocument* owner, xmlNode* node, IXMLDOMNodeList** children)
{
    if (children == nullptr)
        return E_POINTER;
    std::vector<xmlNode*> nodes;
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        if (child->type != XML_DTD_NODE)
            nodes.push_back(child);
    return CreateNodeList(owner, std::move(nodes), children);
}

HRESULT Relative(DomDocument* owner, xmlNode* node, int which, IXMLDOMNode** out)
{
    if (out == nullptr)
        return E_POINTER;
    xmlNode* target = nullptr;
    switch (which) {
    case 0: target = node->children; break;
    case 1: target = node->last; break;
    case 2: target = node->type == XML_ATTRIBUTE_NODE ? nullptr : node->prev; break;
    default: target = node->type == XML_ATTRIBUTE_NODE ? nullptr : node->next; break;
    }
    return WrapNode(owner, target, out);
}

HRESULT Attributes(DomDocument* owner, xmlNode* node, IXMLDOMNamedNodeMap** attributes)
{
    if (attributes == nullptr)
        return E_POINTER;
    *attributes = nullptr;
    if (node->type != XML_ELEMENT_NODE)
        return S_FALSE;
    return CreateAttributeMap(owner, node, attributes);
}

namespace {

// The DOM moves a node of another document: it leaves that document and joins this one.
// Each document owns its tree and the names in it, so what joins is a copy made for this
// tree, and the original is taken out of its own document (and freed with it).
HRESULT InsertFromOtherDocument(DomDocument* owner, xmlNode* node, DomDocument* childOwner, xmlNode* child,
                                xmlNode* before, IXMLDOMNode** out)
{
    if (child->doc != childOwner->Doc())
        return E_INVALIDARG;  // a node of that document's tree before its last load
    if (!IsContainer(node) || child->type == XML_ATTRIBUTE_NODE || child->type == XML_DOCUMENT_NODE)
        return E_FAIL;
    std::vector<xmlNode*> parts;
    if (child->type == XML_DOCUMENT_FRAG_NODE) {
        for (xmlNode* part = child->children; part != nullptr; part = part->next)
            parts.push_back(part);
    } else {
        parts.push_back(child);
    }
    if ((node->type == XML_DOCUMENT_NODE && !FitsTheDocument(node, child)) ||
        !KeepsTheDeclarationFirst(owner, node, child, before))
        return E_FAIL;
    // What can fail comes first: room to record the parts as detached, the copies, and the
    // node object handed back. Nothing is changed until all of them are there.
    childOwner->RoomForOrphans(parts.size());
    // Where a declaration the namespaces need could not be made, the copies go and the parts
    // are back in their places: where they stand is recorded before any copy is made.
    TreeChange leaving(childOwner);
    leaving.Moving(child);
    std::vector<xmlNode*> copies;
    copies.reserve(parts.size());  // a copy made is listed at once, or it would leak
    auto freeCopies = [&] {
        for (xmlNode* made : copies)
            xmlFreeNode(made);
    };
    for (xmlNode* part : parts) {
        xmlNode* copy = CopyWhole(part, node->doc, 1);
        if (copy == nullptr) {
            freeCopies();
            return E_OUTOFMEMORY;
        }
        copies.push_back(copy);
    }
    ComPtr<IXMLDOMNode> handedBack;
    if (out != nullptr) {
        const HRESULT wrapped = child->type == XML_DOCUMENT_FRAG_NODE || copies.empty()
                                    ? WrapNode(childOwner, child, handedBack.GetAddressOf())
                                    : WrapNode(owner, copies.front(), handedBack.GetAddressOf());
        if (FAILED(wrapped)) {
            freeCopies();
            return wrapped;
        }
    }
    const XmlRefusalWatch watch;
    for (xmlNode* part : parts) {
        const bool underElement = part->parent != nullptr && part->parent->type == XML_ELEMENT_NODE;
        xmlUnlinkNode(part);
        childOwner->AddOrphan(part);
        if (underElement)
            namespaces::Detached(childOwner, part);
    }
    for (xmlNode* copy : copies) {
        LinkChild(node, copy, before);
        namespaces::Placed(owner, copy);
    }
    if (watch.Refused()) {
        for (xmlNode* copy : copies)
            xmlUnlinkNode(copy);
        freeCopies();
        leaving.Undo();
        return E_OUTOFMEMORY;
    }
    return out != nullptr ? handedBack.CopyTo(out) : S_OK;
}

}  // namespace

HRESULT InsertBefore(DomDocument* owner, xmlNode* node, IXMLDOMNode* newChild, xmlNode* before, IXMLDOMNode** out)
{
    if (out != nullptr)
        *out = nullptr;
    xmlNode* child = nullptr;
    DomDocument* childOwner = nullptr;
    if (newChild == nullptr)
        return E_INVALIDARG;
    if (!UnwrapNode(newChild, &child, &childOwner))
        return E_INVALIDARG;
    // The reference is one of node's children: an attribute's parent is its element too, but
    // it stands in another list.
    if (before != nullptr && (before->parent != node || before->type == XML_ATTRIBUTE_NODE))
        return E_INVALIDARG;
    if (childOwner != owner)
        return InsertFromOtherDocument(owner, node, childOwner, child, before, out);
    if (child->doc != node->doc)
        return E_INVALIDARG;  // a node of the tree before the last load
    if (!IsContainer(node) || child->type == XML_ATTRIBUTE_NODE || child->type == XML_DOCUMENT_NODE ||
        IsAncestorOrSelf(child, node))
        return E_FAIL;
    if ((node->type == XML_DOCUMENT_NODE && !FitsTheDocument(node, child)) ||
        !KeepsTheDeclarationFirst(owner, node, child, before))
        return E_FAIL;
    if (child == before)  // placed before itself: it stays, and the out pointer is optional as below
        return out == nullptr ? S_OK : newChild->QueryInterface(IID_PPV_ARGS(out));
    TreeChange change(owner);
    change.Moving(child);
    if (child->type == XML_DOCUMENT_FRAG_NODE) {
        while (xmlNode* part = child->children) {
            xmlUnlinkNode(part);
            LinkChild(node, part, before);
            namespaces::Placed(owner, part);
        }
    } else {
        xmlUnlinkNode(child);
        LinkChild(node, child, before);
        namespaces::Placed(owner, child);
    }
    if (change.Refused()) {
        change.Undo();
        return E_OUTOFMEMORY;
    }
    if (out == nullptr)
        return S_OK;
    return newChild->QueryInterface(IID_PPV_ARGS(out));
}

HRESULT RemoveChild(DomDocument* owner, xmlNode* node, IXMLDOMNode* oldChild, IXMLDOMNode** removed)
{
    if (removed != nullptr)
        *removed = nullptr;
    xmlNode* child = nullptr;
    DomDocument* childOwner = nullptr;
    if (oldChild == nullptr || !UnwrapNode(oldChild, &child, &childOwner) || childOwner != owner)
        return E_INVALIDARG;
    if (child->parent != node || child->type == XML_ATTRIBUTE_NODE)
        return E_INVALIDARG;
    owner->RoomForOrphans(1);
    TreeChange change(owner);
    change.Moving(child);
    xmlUnlinkNode(child);
    owner->AddOrphan(child);
    if (node->type == XML_ELEMENT_NODE)
        namespaces::Detached(owner, child);
    if (change.Refused()) {
        change.Undo();
        return E_OUTOFMEMORY;
    }
    if (removed == nullptr)
        return S_OK;
    return oldChild->QueryInterface(IID_PPV_ARGS(removed));
}

HRESULT HasChildNodes(xmlNode* node, VARIANT_BOOL* has)
{
    if (has == nullptr)
        return E_POINTER;
    *has = node->children != nullptr ? VARIANT_TRUE : VARIANT_FALSE;
    return *has ? S_OK : S_FALSE;
}

HRESULT OwnerDocument(DomDocument* owner, xmlNode* node, IXMLDOMDocument** document)
{
    if (document == nullptr)
        return E_POINTER;
    *document = nullptr;
    if (node->type == XML_DOCUMENT_NODE)
        return S_FALSE;
    return static_cast<IXMLDOMDocument2*>(owner)->QueryInterface(IID_PPV_ARGS(document));
}

HRESULT CloneNode(DomDocument* owner, xmlNode* node, VARIANT_BOOL deep, IXMLDOMNode** clone)
{
    if (clone == nullptr)
        return E_POINTER;
    *clone = nullptr;
    if (node->type == XML_DOCUMENT_NODE)
        return E_NOTIMPL;
    owner->RoomForOrphans(1);
    const XmlRefusalWatch watch;
    xmlNode* copy = CopyWhole(node, owner->Doc(), deep ? 1 : 2);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    if (node->type == XML_ATTRIBUTE_NODE)
        copy->ns = node->ns;  // an attribute copied on its own keeps its namespace
    namespaces::Detached(owner, copy);
    if (watch.Refused()) {  // a declaration its namespaces need is missing
        if (copy->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttr*>(copy));
        else
            xmlFreeNode(copy);
        return E_OUTOFMEMORY;
    }
    owner->AddOrphan(copy);
    return WrapNode(owner, copy, clone);
}

HRESULT Text(DomDocument* owner, xmlNode* node, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    std::string all;
    const HRESULT collected = IsContainer(node) ? CollectText(node, &all) : Content(node, &all);
    if (FAILED(collected))
        return collected;
    if (!IsContainer(node))
        return PutBstr(all, text);
    std::string_view view = all;
    if (!owner->PreserveWhiteSpace()) {
        while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
        while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
    }
    return PutBstr(view, text);
}

HRESULT PutText(DomDocument* owner, xmlNode* node, BSTR text)
{
    if (node->type == XML_DOCUMENT_NODE)
        return E_FAIL;
    std::string utf8;
    if (!Utf16ToXmlUtf8(BstrView(text), &utf8) || !IsWritableText(node, utf8))
        return E_INVALIDARG;
    if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_FRAG_NODE) {
        // The new text is made before the children go: one that cannot be made changes nothing.
        RoomToDetachChildren(owner, node);
        TreeChange change(owner);
        for (xmlNode* child = node->children; child != nullptr; child = child->next)
            change.Moving(child);
        xmlNode* made = nullptr;
        if (!utf8.empty() || node->type == XML_ATTRIBUTE_NODE) {
            made = WholeNode(xmlNewDocText(node->doc, AsXmlChars(utf8.c_str())), utf8);
            if (made == nullptr || change.Refused()) {
                if (made != nullptr)
                    xmlFreeNode(made);
                return E_OUTOFMEMORY;
            }
        }
        DetachChildren(owner, node);
        if (made != nullptr)
            LinkChild(node, made, nullptr);
        if (change.Refused()) {  // a declaration a detached child needs could not be made
            if (made != nullptr) {
                xmlUnlinkNode(made);
                xmlFreeNode(made);
            }
            change.Undo();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    return ReplaceContent(node, utf8);
}

HRESULT TypedValue(DomDocument* owner, xmlNode* node, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    VariantInit(value);
    const XdrDataType* type = DataTypeOf(node);
    if (type != nullptr) {
        std::string text;
        const HRESULT hr = Content(node, &text);
        if (FAILED(hr))
            return hr;
        return MakeTypedValue(*type, text, value);
    }
    if (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE) {
        value->vt = VT_BSTR;
        return Text(owner, node, &value->bstrVal);
    }
    return NodeValue(node, value);
}

HRESULT DataType(xmlNode* node, VARIANT* type)
{
    if (type == nullptr)
        return E_POINTER;
    VariantInit(type);
    const XdrDataType* dt = DataTypeOf(node);
    if (dt == nullptr) {
        type->vt = VT_NULL;
        return S_FALSE;
    }
    type->vt = VT_BSTR;
    return PutBstr(dt->name, &type->bstrVal);
}

HRESULT Xml(DomDocument* owner, xmlNode* node, BSTR* xml)
{
    if (xml == nullptr)
        return E_POINTER;
    *xml = nullptr;
    // The text is decoded into its BSTR as it is written: no text of it is kept or copied on
    // the way. A whole document's BSTR starts at the size of the thread's last one, which is
    // all the thread keeps, so that a large document is not grown step by step.
    thread_local std::size_t lastDocumentLength = 0;
    struct Decoded final : TextReceiver {
        Decoded(std::size_t expected, bool dropSpace) : text(expected), dropLeadingSpace(dropSpace) {}
        BstrBuilder text;
        bool dropLeadingSpace;  // an attribute is written after the space that parts it from its element
        bool Receive(std::string_view piece) override
        {
            if (dropLeadingSpace && !piece.empty()) {
                dropLeadingSpace = false;
                if (piece.front() == ' ')
                    piece.remove_prefix(1);
            }
            return text.Append(piece);
        }
    };
    const bool document = node->type == XML_DOCUMENT_NODE;
    Decoded decoded(document ? lastDocumentLength : 0, node->type == XML_ATTRIBUTE_NODE);
    bool saved = true;
    if (document) {
        saved = owner->SerializeDocument(&decoded);
    } else if (node->type == XML_DOCUMENT_FRAG_NODE) {
        for (xmlNode* child = node->children; child != nullptr && saved; child = child->next)
            saved = AppendNodeText(child, &decoded);
    } else if (node->type == XML_ELEMENT_NODE && (node->parent == nullptr || node->parent->type == XML_ELEMENT_NODE)) {
        // An element below the root (or detached) is written with the namespace declarations
        // it uses from its ancestors, so that its text stands on its own.
        saved = AppendNodeTextWithScope(node, &decoded);
    } else {
        saved = AppendNodeText(node, &decoded);
    }
    *xml = saved ? decoded.text.Release() : nullptr;
    if (*xml == nullptr)
        return E_OUTOFMEMORY;
    if (document)
        lastDocumentLength = SysStringLen(*xml);
    return S_OK;
}

HRESULT SelectNodes(DomDocument* owner, xmlNode* node, BSTR query, IXMLDOMNodeList** nodes)
{
    if (nodes == nullptr)
        return E_POINTER;
    *nodes = nullptr;
    std::vector<xmlNode*> found;
    const HRESULT hr = SelectXmlNodes(node, query, false, &found);
    if (FAILED(hr))
        return hr;
    return CreateNodeList(owner, std::move(found), nodes);
}

HRESULT SelectSingleNode(DomDocument* owner, xmlNode* node, BSTR query, IXMLDOMNode** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    std::vector<xmlNode*> found;
    const HRESULT hr = SelectXmlNodes(node, query, true, &found);
    if (FAILED(hr))
        return hr;
    if (found.empty())
        return S_FALSE;
    return WrapNode(owner, found.front(), out);
}

HRESULT NamespaceUri(xmlNode* node, BSTR* uri)
{
    xmlNs* ns = (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) ? node->ns : nullptr;
    return PutBstr(ns != nullptr && ns->href != nullptr ? AsChars(ns->href) : "", uri);
}

HRESULT Prefix(xmlNode* node, BSTR* prefix)
{
    xmlNs* ns = (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) ? node->ns : nullptr;
    return PutBstr(ns != nullptr && ns->prefix != nullptr ? AsChars(ns->prefix) : "", prefix);
}

HRESULT BaseName(xmlNode* node, BSTR* name)
{
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE && node->type != XML_PI_NODE)
        return PutBstr("", name);
    return PutBstr(node->name != nullptr ? AsChars(node->name) : "", name);
}

}  // namespace msxml::node_ops
