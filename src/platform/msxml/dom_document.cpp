// The DOM document: parsing (with validation against the schema cache), node creation,
// properties and serialisation of the whole document.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include <libxml/parser.h>

#include "platform/automation/scoped_variant.h"
#include "platform/msxml/dom_internal.h"
#include "platform/msxml/libxml_session.h"
#include "platform/msxml/utf_text.h"

namespace msxml {
namespace {

// libxml2's error numbers mapped to the DOM's parse-error codes.
struct ErrorCodeRow {
    int libxml;
    LONG code;
};
constexpr ErrorCodeRow kErrorCodes[] = {
    {XML_ERR_DOCUMENT_EMPTY, XML_E_MISSINGROOT},
    {XML_ERR_DOCUMENT_END, static_cast<LONG>(0xC00CE556u)},  // only one top-level element
    {XML_ERR_TAG_NAME_MISMATCH, XML_E_ENDTAGMISMATCH},
    {XML_ERR_TAG_NOT_FINISHED, XML_E_UNCLOSEDTAG},
    {XML_ERR_INVALID_CHAR, XML_E_BADCHARINSTRING},
    {XML_NS_ERR_UNDEFINED_NAMESPACE, XML_E_UNEXPECTED_NAMESPACE},
};

LONG MapErrorCode(int libxml)
{
    for (const ErrorCodeRow& row : kErrorCodes)
        if (row.libxml == libxml)
            return row.code;
    return XML_E_NOTWF_GENERIC;
}

// The text of line `line` (1-based) of text, for srcText.
std::string LineOf(const std::string& text, LONG line)
{
    std::size_t start = 0;
    for (LONG l = 1; l < line && start != std::string::npos; ++l) {
        start = text.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos || start > text.size())
        return {};
    std::size_t end = text.find('\n', start);
    std::string found = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!found.empty() && found.back() == '\r')
        found.pop_back();
    return found;
}

bool StartsWithDeclaration(const std::string& text)
{
    std::string_view view = text;
    if (view.starts_with("\xEF\xBB\xBF"))
        view.remove_prefix(3);
    return view.starts_with("<?xml ") || view.starts_with("<?xml\t") || view.starts_with("<?xml\r") ||
           view.starts_with("<?xml\n");
}

void FreeDetached(std::vector<xmlNode*>* orphans)
{
    // In place, allocating nothing: this runs in the document's destructor. The roots are all
    // picked before any is freed, as freeing one frees the recorded nodes below it.
    std::vector<xmlNode*>& roots = *orphans;
    roots.erase(std::remove_if(roots.begin(), roots.end(), [](xmlNode* node) { return node->parent != nullptr; }),
                roots.end());
    std::sort(roots.begin(), roots.end());  // a node detached twice is recorded twice
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (xmlNode* node : roots) {
        if (node->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttr*>(node));
        else
            xmlFreeNode(node);
    }
    roots.clear();
}

bool IsWhiteSpaceOnly(const xmlChar* text)
{
    for (const xmlChar* c = text; c != nullptr && *c != 0; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    return true;
}

// Without preserveWhiteSpace a text node of white space alone is no part of the tree,
// wherever it stands, unless xml:space="preserve" keeps it. (libxml2's own rule for blanks
// depends on the neighbours a node had while parsing, so that a written document could
// load into another tree.) Walks the tree without recursion.
void DropWhiteSpaceText(xmlDoc* doc)
{
    xmlNode* top = reinterpret_cast<xmlNode*>(doc);
    xmlNode* node = top->children;
    while (node != nullptr) {
        xmlNode* next = nullptr;
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            next = node->children;
        } else {
            for (xmlNode* up = node; up != top && next == nullptr; up = up->parent)
                next = up->next;
        }
        if (node->type == XML_TEXT_NODE && IsWhiteSpaceOnly(node->content) &&
            xmlNodeGetSpacePreserve(node->parent) != 1) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
}

constexpr std::u16string_view kKnownProperties[] = {
    u"SelectionLanguage", u"SelectionNamespaces", u"ServerHTTPRequest", u"NewParser",
    u"ProhibitDTD",       u"AllowDocumentFunction", u"AllowXsltScript", u"ResolveExternals",
    u"ValidateOnParse",   u"MultipleErrorMessages", u"UseInlineSchema", u"MaxElementDepth",
};

}  // namespace

namespace {
// Serialisation writes characters outside ASCII as they are only when the tree names
// its encoding; the DOM's text is Unicode, so every tree is marked UTF-8 (one read in another
// encoding keeps its name). False where there was no memory for the mark.
bool MarkUtf8(xmlDoc* doc)
{
    if (doc->encoding == nullptr)
        doc->encoding = xmlStrdup(AsXmlChars("UTF-8"));
    return doc->encoding != nullptr;
}

// An empty tree; null when libxml2 has no memory for it.
XmlDocHolder NewEmptyTree()
{
    XmlDocHolder doc(xmlNewDoc(AsXmlChars("1.0")));
    if (doc && !MarkUtf8(doc.get()))
        doc.reset();
    return doc;
}
}  // namespace

DomDocument::DomDocument()
{
    EnsureLibxml();
    doc_ = NewEmptyTree();
}

DomDocument::~DomDocument()
{
    // Detached nodes may use the names of any tree: they go first.
    FreeDetached(&orphans_);
    FreeSpareNamespaces();
    FreeRetiredNamespaces();
}

void DomDocument::FreeSpareNamespaces()
{
    for (std::size_t i = 0; i < spareCount_; ++i)
        xmlFreeNs(spareNamespaces_[i]);
    spareCount_ = 0;
}

void DomDocument::FreeRetiredNamespaces()
{
    xmlFreeNsList(retiredNamespaces_);
    retiredNamespaces_ = nullptr;
}

xmlNs* DomDocument::Declare(xmlNode* element, const xmlChar* href, const xmlChar* prefix)
{
    xmlNs** end = &element->nsDef;
    for (; *end != nullptr; end = &(*end)->next)
        if (namespaces::SamePrefix((*end)->prefix, prefix))
            return nullptr;
    for (std::size_t i = 0; i < spareCount_; ++i) {
        xmlNs* declared = spareNamespaces_[i];
        if (!namespaces::SameHref(declared->href, href) || !namespaces::SamePrefix(declared->prefix, prefix))
            continue;
        spareNamespaces_[i] = spareNamespaces_[--spareCount_];
        declared->next = nullptr;
        *end = declared;
        return declared;
    }
    return node_ops::WholeNamespace(element, xmlNewNs(element, href, prefix), href, prefix);
}

void DomDocument::KeepSpareNamespace(xmlNs* declared)
{
    if (spareCount_ < spareNamespaces_.size()) {
        declared->next = nullptr;
        spareNamespaces_[spareCount_++] = declared;
    } else {
        declared->next = retiredNamespaces_;
        retiredNamespaces_ = declared;
    }
}

void DomDocument::ReclaimNamespace(xmlNs* declared) noexcept
{
    for (std::size_t i = 0; i < spareCount_; ++i)
        if (spareNamespaces_[i] == declared) {
            spareNamespaces_[i] = spareNamespaces_[--spareCount_];
            declared->next = nullptr;
            return;
        }
    for (xmlNs** link = &retiredNamespaces_; *link != nullptr; link = &(*link)->next)
        if (*link == declared) {
            *link = declared->next;
            declared->next = nullptr;
            return;
        }
}

xmlNs* DomDocument::DetachedNamespace(const xmlChar* href, const xmlChar* prefix)
{
    xmlNs* declared = node_ops::WholeNamespace(nullptr, xmlNewNs(nullptr, href, prefix), href, prefix);
    if (declared != nullptr) {
        declared->next = retiredNamespaces_;
        retiredNamespaces_ = declared;
    }
    return declared;
}

xmlNs* DomDocument::XmlNamespace(xmlNode* node)
{
    xmlNs* found = xmlSearchNs(doc_.get(), node, AsXmlChars("xml"));
    if (found == nullptr)
        return nullptr;
    // libxml2 keeps the declaration it made for the tree even where its copy of the name or the
    // prefix ran out of memory: the next search completes it.
    if (found->href == nullptr)
        found->href = xmlStrdup(AsXmlChars(AsChars(XML_XML_NAMESPACE)));
    if (found->prefix == nullptr)
        found->prefix = xmlStrdup(AsXmlChars("xml"));
    return found->href != nullptr && found->prefix != nullptr ? found : nullptr;
}

std::span<const InterfaceMapEntry> DomDocument::InterfaceMap()
{
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<DomDocument, IXMLDOMDocument2>(),
        InterfaceEntry<DomDocument, IXMLDOMDocument, IXMLDOMDocument2>(),
        InterfaceEntry<DomDocument, IXMLDOMNode, IXMLDOMDocument2>(),
        InterfaceEntry<DomDocument, IDispatch, IXMLDOMDocument2>(),
        InterfaceEntry<DomDocument, IDomNodeAccess>(),
    };
    return map;
}

void DomDocument::ReplaceTree(XmlDocHolder next)
{
    if (wrappers_ == 0) {
        // No node object can reach the old tree or a detached node any more, nor so the
        // declarations they used.
        FreeDetached(&orphans_);
        FreeRetiredNamespaces();
        retired_.clear();
        doc_.reset();
    } else {
        retired_.push_back(std::move(doc_));
    }
    doc_ = std::move(next);
    hasDeclaration_ = false;  // a tree that was not parsed, or one that failed, has none
}

HRESULT DomDocument::LoadFailed(ParseErrorInfo error)
{
    XmlDocHolder empty = NewEmptyTree();
    if (!empty)
        return E_OUTOFMEMORY;
    ReplaceTree(std::move(empty));
    error_ = std::move(error);
    return S_FALSE;
}

void DomDocument::SetValidationError(const ValidationError& error, const std::string& text, ParseErrorInfo* out)
{
    *out = {};
    out->code = error.code;
    out->reason = Utf8ToUtf16(error.reason + "\r\n");
    if (error.node != nullptr) {
        out->line = static_cast<LONG>(xmlGetLineNo(error.node));
        out->linepos = 1;
        out->srcText = Utf8ToUtf16(LineOf(text, out->line));
    }
}

// What a load changes (the tree, parseError) it changes once it cannot fail any more: a load
// that throws or runs out of memory leaves the document as it was.
HRESULT DomDocument::Parse(const std::string& text, bool forceUtf8, const std::u16string& url, VARIANT_BOOL* loaded)
{
    *loaded = VARIANT_FALSE;
    // Whatever libxml2 answered, a load during which its allocator refused anything (white
    // space, validation) says nothing of the text.
    const XmlRefusalWatch watch;
    // With no document type declaration there are only the predefined entities and character
    // references: replacing them gives attribute values and namespace names as plain text.
    int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOENT;
    if (forceUtf8)
        options |= XML_PARSE_IGNORE_ENC;
    XmlReadError first;
    XmlDocHolder doc = ReadXmlText(text, forceUtf8 ? "UTF-8" : nullptr, options, &first);
    if (first.outOfMemory)
        return E_OUTOFMEMORY;  // nothing is known of the text
    if (doc && !preserveWhiteSpace_)
        DropWhiteSpaceText(doc.get());
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
        ParseErrorInfo error;
        error.code = first.documentType ? XML_E_DTD_PROHIBITED
                     : first.set        ? MapErrorCode(first.code)
                                        : XML_E_MISSINGROOT;
        std::string message = first.set ? first.message : "XML document must have a top level element.";
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
        error.reason = Utf8ToUtf16(message + "\r\n");
        error.line = first.line;
        error.linepos = first.column;
        error.srcText = Utf8ToUtf16(LineOf(text, error.line));
        error.url = url;
        return watch.Refused() ? E_OUTOFMEMORY : LoadFailed(std::move(error));
    }
    if (validateOnParse_ && schemas_) {
        ComPtr<ISchemaSetSource> source;
        if (SUCCEEDED(schemas_->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())))) {
            const std::shared_ptr<const SchemaSet> set = source->Snapshot();
            ValidationError invalid;
            if (!ValidateDocument(doc.get(), *set, &invalid)) {
                ParseErrorInfo error;
                SetValidationError(invalid, text, &error);
                error.url = url;
                return watch.Refused() ? E_OUTOFMEMORY : LoadFailed(std::move(error));
            }
        }
    }
    // Marked before it replaces the old tree: a mark that fails fails the load.
    if (!MarkUtf8(doc.get()) || watch.Refused())
        return E_OUTOFMEMORY;
    ReplaceTree(std::move(doc));
    error_ = {};
    hasDeclaration_ = StartsWithDeclaration(text);
    *loaded = VARIANT_TRUE;
    return S_OK;
}

HRESULT DomDocument::loadXML(BSTR text, VARIANT_BOOL* loaded)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        VARIANT_BOOL ignored = VARIANT_FALSE;
        return Parse(Utf16ToUtf8(BstrView(text)), true, u"", loaded != nullptr ? loaded : &ignored);
    }), loaded);
}

HRESULT DomDocument::load(VARIANT source, VARIANT_BOOL* loaded)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        VARIANT_BOOL ignored = VARIANT_FALSE;
        if (loaded == nullptr)
            loaded = &ignored;
        *loaded = VARIANT_FALSE;
        if (source.vt != VT_BSTR)
            return E_INVALIDARG;
        std::string path = Utf16ToUtf8(BstrView(source.bstrVal));
        std::replace(path.begin(), path.end(), '\\', '/');
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            ParseErrorInfo error;
            error.code = XML_E_SCHEMA_NOT_FOUND;
            error.reason = u"The system cannot locate the resource specified.\r\n";
            error.url = BstrView(source.bstrVal);
            return LoadFailed(std::move(error));
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string text = bytes.str();
        // UTF-16 files are decoded here; other files are read as they declare.
        if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
            std::u16string wide((text.size() - 2) / 2, u'\0');
            for (std::size_t k = 0; k < wide.size(); ++k)
                wide[k] = static_cast<char16_t>(static_cast<unsigned char>(text[2 + 2 * k]) |
                                                (static_cast<unsigned char>(text[3 + 2 * k]) << 8));
            return Parse(Utf16ToUtf8(wide), true, std::u16string(BstrView(source.bstrVal)), loaded);
        }
        return Parse(text, false, std::u16string(BstrView(source.bstrVal)), loaded);
    }), loaded);
}

bool DomDocument::SerializeDocument(TextReceiver* out) const
{
    if (hasDeclaration_ && !out->Receive("<?xml version=\"1.0\"?>\r\n"))
        return false;
    for (xmlNode* child = doc_->children; child != nullptr; child = child->next) {
        if (child->type == XML_DTD_NODE)
            continue;
        if (!AppendNodeText(child, out) || !out->Receive("\r\n"))
            return false;
    }
    return true;
}

std::string DomDocument::SerializeDocument() const
{
    struct Collected final : TextReceiver {
        std::string text;
        bool Receive(std::string_view piece) override
        {
            text.append(piece);
            return true;
        }
    } collected;
    SerializeDocument(&collected);
    return std::move(collected.text);
}

HRESULT DomDocument::get_documentElement(IXMLDOMElement** element)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        return WrapNode(this, xmlDocGetRootElement(doc_.get()), element);
    }), element);
}

HRESULT DomDocument::putref_documentElement(IXMLDOMElement* element)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        xmlNode* node = nullptr;
        DomDocument* owner = nullptr;
        if (element == nullptr || !UnwrapNode(element, &node, &owner) || owner != this || node->doc != doc_.get())
            return E_INVALIDARG;  // not of this document, or of its tree before the last load
        xmlNode* old = xmlDocGetRootElement(doc_.get());
        if (old == node)
            return S_OK;
        // Where a declaration the new root needs could not be made, both are back in their places.
        TreeChange change(this);
        if (old != nullptr) {
            RoomForOrphans(1);
            change.Moving(old);
        }
        change.Moving(node);
        if (old != nullptr) {
            xmlUnlinkNode(old);
            AddOrphan(old);
        }
        xmlUnlinkNode(node);
        node_ops::LinkChild(reinterpret_cast<xmlNode*>(doc_.get()), node, nullptr);
        namespaces::Placed(this, node);
        if (change.Refused()) {
            change.Undo();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }));
}

namespace {

// A qualified name's prefix (empty when it has none) and local name.
struct NameParts {
    std::string_view prefix;
    const char* local;
};
NameParts Split(const std::string& qname)
{
    const std::size_t colon = qname.find(':');
    if (colon == std::string::npos)
        return {{}, qname.c_str()};
    return {std::string_view(qname).substr(0, colon), qname.c_str() + colon + 1};
}

// A node made with a text, null (and freed) where libxml2 could not copy the text.
xmlNode* WithText(xmlNode* node)
{
    if (node == nullptr || node->content != nullptr)
        return node;
    xmlFreeNode(node);
    return nullptr;
}

// Converts a name the DOM is to create: E_INVALIDARG for a character XML cannot hold, E_FAIL
// for a text that is no qualified name.
HRESULT ConvertName(BSTR name, std::string* out)
{
    if (!Utf16ToXmlUtf8(BstrView(name), out))
        return E_INVALIDARG;
    return node_ops::IsQualifiedName(*out) ? S_OK : E_FAIL;
}

}  // namespace

const std::string* DomDocument::KnownQualifiedName(BSTR name) const
{
    const std::u16string_view source = BstrView(name);
    if (source.empty())
        return nullptr;
    for (const KnownName& known : knownNames_)
        if (known.source == source)
            return &known.utf8;
    return nullptr;
}

void DomDocument::RememberQualifiedName(BSTR name, const std::string& utf8)
{
    KnownName& slot = knownNames_[nextKnownName_];
    nextKnownName_ = (nextKnownName_ + 1) % knownNames_.size();
    // The slot names no text until it holds the whole pair: a copy that throws leaves it
    // empty, never one name with another's text.
    slot.source.clear();
    slot.utf8 = utf8;
    slot.source = BstrView(name);
}

HRESULT DomDocument::createElement(BSTR tagName, IXMLDOMElement** element)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (element == nullptr)
            return E_POINTER;
        *element = nullptr;
        std::string name;
        const HRESULT checked = ConvertName(tagName, &name);
        if (FAILED(checked))
            return checked;
        if (Split(name).prefix == "xmlns")
            return E_FAIL;  // the prefix of namespace declarations names no element
        RoomForOrphans(1);
        xmlNode* node = node_ops::WholeNode(xmlNewDocNode(doc_.get(), nullptr, AsXmlChars(name.c_str()), nullptr));
        if (node == nullptr)
            return E_OUTOFMEMORY;
        AddOrphan(node);
        return WrapNode(this, node, element);
    }), element);
}

HRESULT DomDocument::createTextNode(BSTR data, IXMLDOMNode** text)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (text == nullptr)
            return E_POINTER;
        *text = nullptr;
        std::string utf8;
        if (!Utf16ToXmlUtf8(BstrView(data), &utf8))
            return E_INVALIDARG;
        RoomForOrphans(1);
        xmlNode* node = node_ops::WholeNode(xmlNewDocText(doc_.get(), AsXmlChars(utf8.c_str())), utf8);
        if (node == nullptr)
            return E_OUTOFMEMORY;
        AddOrphan(node);
        return WrapNode(this, node, text);
    }), text);
}

HRESULT DomDocument::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (attribute == nullptr)
            return E_POINTER;
        *attribute = nullptr;
        std::string qname;
        const HRESULT checked = ConvertName(name, &qname);
        if (FAILED(checked))
            return checked;
        RoomForOrphans(1);
        auto* attr = reinterpret_cast<xmlAttr*>(
            node_ops::WholeNode(reinterpret_cast<xmlNode*>(xmlNewDocProp(doc_.get(), AsXmlChars(qname.c_str()), nullptr))));
        if (attr == nullptr)
            return E_OUTOFMEMORY;
        AddOrphan(reinterpret_cast<xmlNode*>(attr));
        return WrapNode(this, reinterpret_cast<xmlNode*>(attr), attribute);
    }), attribute);
}

// A name with a namespace follows Namespaces in XML: the xmlns prefix and namespace name
// only namespace declarations, the xml prefix only its namespace, which no other prefix
// names, and an attribute has no default namespace. A prefixed name without a namespace is
// created as it is written.
HRESULT DomDocument::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** out)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        ScopedVariant number;
        if (type.vt != VT_I4 && FAILED(VariantChangeType(number.Receive(), &type, 0, VT_I4)))
            return E_INVALIDARG;
        const LONG nodeType = type.vt == VT_I4 ? type.lVal : number.Get().lVal;
        ConvertedTexts& converted = Converted();
        const std::string& qname = converted.name;
        const std::string& ns = converted.namespaceUri;
        if (BstrView(namespaceURI) != converted.namespaceSource) {  // elements of one namespace follow each other
            // Emptied together: the pair stands for no namespace until both hold the new one.
            converted.namespaceSource.clear();
            converted.namespaceUri.clear();
            try {
                if (!Utf16ToXmlUtf8(BstrView(namespaceURI), &converted.namespaceUri)) {
                    converted.namespaceUri.clear();
                    return E_INVALIDARG;
                }
                converted.namespaceSource = BstrView(namespaceURI);
            } catch (...) {
                converted.namespaceUri.clear();
                throw;
            }
        }
        const bool named = nodeType == NODE_ELEMENT || nodeType == NODE_ATTRIBUTE;
        if (named) {
            if (const std::string* known = KnownQualifiedName(name)) {
                converted.name = *known;
            } else {
                const HRESULT checked = ConvertName(name, &converted.name);
                if (FAILED(checked))
                    return checked;
                RememberQualifiedName(name, converted.name);
            }
        } else if (nodeType == NODE_PROCESSING_INSTRUCTION) {
            if (!Utf16ToXmlUtf8(BstrView(name), &converted.name))
                return E_INVALIDARG;
            if (converted.name.empty() || xmlValidateName(AsXmlChars(converted.name.c_str()), 0) != 0)
                return E_FAIL;  // a target that is no name would be written into a text that does not load
            // Only the declaration's own target is xml; in any other case it is reserved.
            if (converted.name != "xml" && converted.name.size() == 3 &&
                xmlStrcasecmp(AsXmlChars(converted.name.c_str()), AsXmlChars("xml")) == 0)
                return E_FAIL;
        }
        const NameParts parts = named ? Split(qname) : NameParts{};
        if (nodeType == NODE_ELEMENT && parts.prefix == "xmlns")
            return E_FAIL;
        if (named && !ns.empty()) {
            if (nodeType == NODE_ATTRIBUTE && (qname == "xmlns" || parts.prefix == "xmlns"))  // a namespace declaration
                return ns == namespaces::kXmlns ? createNode(type, name, nullptr, out) : E_FAIL;
            if (ns == namespaces::kXmlns || (parts.prefix == "xml") != (ns == namespaces::kXml) ||
                (nodeType == NODE_ATTRIBUTE && parts.prefix.empty()))
                return E_FAIL;
        }
        RoomForOrphans(1);
        xmlNode* node = nullptr;
        switch (nodeType) {
        case NODE_ELEMENT: {
            if (ns.empty()) {
                node = node_ops::WholeNode(xmlNewDocNode(doc_.get(), nullptr, AsXmlChars(qname.c_str()), nullptr));
                break;
            }
            const std::string prefix(parts.prefix);
            node = node_ops::WholeNode(xmlNewDocNode(doc_.get(), nullptr, AsXmlChars(parts.local), nullptr));
            if (node == nullptr)
                break;
            xmlNs* declared = parts.prefix == "xml"
                                  ? XmlNamespace(node)
                                  : Declare(node, AsXmlChars(ns.c_str()), prefix.empty() ? nullptr : AsXmlChars(prefix.c_str()));
            if (declared == nullptr) {  // an element in no namespace is not what was asked for
                xmlFreeNode(node);
                return E_OUTOFMEMORY;
            }
            xmlSetNs(node, declared);
            break;
        }
        case NODE_ATTRIBUTE: {
            if (ns.empty()) {
                ComPtr<IXMLDOMAttribute> attribute;
                const HRESULT hr = createAttribute(name, attribute.GetAddressOf());
                if (FAILED(hr))
                    return hr;
                return attribute->QueryInterface(IID_PPV_ARGS(out));
            }
            auto* attr = reinterpret_cast<xmlAttr*>(
                node_ops::WholeNode(reinterpret_cast<xmlNode*>(xmlNewDocProp(doc_.get(), AsXmlChars(parts.local), nullptr))));
            if (attr == nullptr)
                return E_OUTOFMEMORY;
            node = reinterpret_cast<xmlNode*>(attr);
            AddOrphan(node);
            const std::string prefix(parts.prefix);
            attr->ns = prefix == "xml" ? XmlNamespace(node)
                                       : DetachedNamespace(AsXmlChars(ns.c_str()), AsXmlChars(prefix.c_str()));
            if (attr->ns == nullptr)
                return E_OUTOFMEMORY;
            return WrapNode(this, node, out);
        }
        // Made with an empty text, which libxml2 copies: one whose copy failed holds none, and a
        // comment without text is not written at all.
        case NODE_TEXT: node = WithText(xmlNewDocText(doc_.get(), AsXmlChars(""))); break;
        case NODE_CDATA_SECTION: node = WithText(xmlNewCDataBlock(doc_.get(), AsXmlChars(""), 0)); break;
        case NODE_COMMENT: node = WithText(xmlNewDocComment(doc_.get(), AsXmlChars(""))); break;
        case NODE_DOCUMENT_FRAGMENT: node = xmlNewDocFragment(doc_.get()); break;
        case NODE_PROCESSING_INSTRUCTION:
            node = node_ops::WholeNode(xmlNewDocPI(doc_.get(), AsXmlChars(qname.c_str()), nullptr));
            break;
        default: return E_INVALIDARG;
        }
        if (node == nullptr)
            return E_OUTOFMEMORY;
        AddOrphan(node);
        return WrapNode(this, node, out);
    }), out);
}

HRESULT DomDocument::get_parseError(IXMLDOMParseError** error)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (error == nullptr)
            return E_POINTER;
        return CreateParseError(error_, error);
    }), error);
}

namespace {
HRESULT GetFlag(bool value, VARIANT_BOOL* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
}  // namespace

HRESULT DomDocument::get_async(VARIANT_BOOL* async)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return GetFlag(async_, async); }), async);
}
HRESULT DomDocument::put_async(VARIANT_BOOL async)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        async_ = async != VARIANT_FALSE;
        return S_OK;
    }));
}
HRESULT DomDocument::get_validateOnParse(VARIANT_BOOL* validate)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return GetFlag(validateOnParse_, validate); }), validate);
}
HRESULT DomDocument::put_validateOnParse(VARIANT_BOOL validate)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        validateOnParse_ = validate != VARIANT_FALSE;
        return S_OK;
    }));
}
HRESULT DomDocument::get_resolveExternals(VARIANT_BOOL* resolve)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return GetFlag(resolveExternals_, resolve); }), resolve);
}
HRESULT DomDocument::put_resolveExternals(VARIANT_BOOL resolve)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        resolveExternals_ = resolve != VARIANT_FALSE;
        return S_OK;
    }));
}
HRESULT DomDocument::get_preserveWhiteSpace(VARIANT_BOOL* preserve)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT { return GetFlag(preserveWhiteSpace_, preserve); }), preserve);
}
HRESULT DomDocument::put_preserveWhiteSpace(VARIANT_BOOL preserve)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        preserveWhiteSpace_ = preserve != VARIANT_FALSE;
        return S_OK;
    }));
}

HRESULT DomDocument::get_schemas(VARIANT* schemas)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (schemas == nullptr)
            return E_POINTER;
        VariantInit(schemas);
        if (!schemas_) {
            schemas->vt = VT_NULL;
            return S_FALSE;
        }
        schemas->vt = VT_UNKNOWN;
        return schemas_.CopyTo(&schemas->punkVal);
    }), schemas);
}

HRESULT DomDocument::putref_schemas(VARIANT schemas)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (schemas.vt == VT_EMPTY || schemas.vt == VT_NULL) {
            schemas_.Reset();
            return S_OK;
        }
        if ((schemas.vt != VT_UNKNOWN && schemas.vt != VT_DISPATCH) || schemas.punkVal == nullptr)
            return E_INVALIDARG;
        ComPtr<ISchemaSetSource> source;
        if (FAILED(schemas.punkVal->QueryInterface(IID_PPV_ARGS(source.GetAddressOf()))))
            return E_INVALIDARG;
        schemas_ = ComPtr<IUnknown>(schemas.punkVal);
        return S_OK;
    }));
}

HRESULT DomDocument::validate(IXMLDOMParseError** error)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        ParseErrorInfo info;
        HRESULT result = S_OK;
        ComPtr<ISchemaSetSource> source;
        if (xmlDocGetRootElement(doc_.get()) == nullptr) {
            info.code = static_cast<LONG>(0xC00CE223u);
            info.reason = u"Validate failed because the document does not contain exactly one root node.\r\n";
            result = S_FALSE;
        } else if (!schemas_ || FAILED(schemas_->QueryInterface(IID_PPV_ARGS(source.GetAddressOf())))) {
            info.code = static_cast<LONG>(0xC00CE224u);
            info.reason = u"Validate failed because a DTD or schema was not specified in the document.\r\n";
            result = S_FALSE;
        } else {
            ValidationError invalid;
            if (!ValidateDocument(doc_.get(), *source->Snapshot(), &invalid)) {
                SetValidationError(invalid, SerializeDocument(), &info);
                result = S_FALSE;
            }
        }
        if (error != nullptr) {
            const HRESULT hr = CreateParseError(info, error);
            if (FAILED(hr))
                return hr;
        }
        return result;
    }), error);
}

HRESULT DomDocument::setProperty(BSTR name, VARIANT value)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        const std::u16string_view key = BstrView(name);
        if (std::find(std::begin(kKnownProperties), std::end(kKnownProperties), key) == std::end(kKnownProperties))
            return E_INVALIDARG;
        if (key == u"SelectionLanguage" || key == u"SelectionNamespaces") {
            if (value.vt != VT_BSTR)
                return E_INVALIDARG;
            const std::u16string_view text = BstrView(value.bstrVal);
            if (key == u"SelectionLanguage") {
                if (text != u"XPath" && text != u"XSLPattern")
                    return E_FAIL;
                selectionLanguage_ = text;
            } else {
                selectionNamespaces_ = text;
            }
        }
        return S_OK;
    }));
}

HRESULT DomDocument::getProperty(BSTR name, VARIANT* value)
{
    return ComBoundary(JudgedByAllocator([&]() -> HRESULT {
        if (value == nullptr)
            return E_POINTER;
        VariantInit(value);
        const std::u16string_view key = BstrView(name);
        const std::u16string* text = key == u"SelectionLanguage"     ? &selectionLanguage_
                                     : key == u"SelectionNamespaces" ? &selectionNamespaces_
                                                                     : nullptr;
        if (text == nullptr)
            return E_INVALIDARG;
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
        return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }), value);
}

}  // namespace msxml
