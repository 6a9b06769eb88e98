// The namespaces of a tree as the DOM changes it: each element and attribute in a namespace
// uses the declaration of its prefix that its written text has in scope, and an unprefixed
// element in no namespace has no default namespace in scope. A node keeps its name and
// namespace wherever it is placed, and what the DOM writes loads again in the namespaces
// it reports.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/msxml/dom_internal.h"
#include "platform/msxml/libxml_session.h"

namespace msxml::namespaces {
namespace {

bool IsXmlPrefix(const xmlChar* prefix) { return prefix != nullptr && std::strcmp(AsChars(prefix), "xml") == 0; }

// The declaration of prefix (null for the default namespace) that element's text has in
// scope: on element or the nearest ancestor element declaring it; null when none does.
xmlNs* InScope(xmlNode* element, const xmlChar* prefix)
{
    for (xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent)
        for (xmlNs* declared = n->nsDef; declared != nullptr; declared = declared->next)
            if (SamePrefix(declared->prefix, prefix))
                return declared;
    return nullptr;
}

bool SameName(const xmlNs* a, const xmlNs* b) { return SameHref(a->href, b->href); }

// Whether a name written as it was created, with a prefix but in no namespace, names prefix.
bool WrittenWithPrefix(const xmlChar* name, const xmlChar* prefix)
{
    if (name == nullptr || prefix == nullptr)
        return false;
    const std::size_t length = std::strlen(AsChars(prefix));
    return std::strncmp(AsChars(name), AsChars(prefix), length) == 0 && name[length] == ':';
}

// Whether element's own name or one of its attributes, other than `except`, uses prefix.
bool UsedOn(xmlNode* element, const xmlChar* prefix, xmlAttr* except)
{
    if (element->ns != nullptr ? SamePrefix(element->ns->prefix, prefix) : WrittenWithPrefix(element->name, prefix))
        return true;
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next)
        if (a != except && (a->ns != nullptr ? SamePrefix(a->ns->prefix, prefix) : WrittenWithPrefix(a->name, prefix)))
            return true;
    return false;
}

// Whether an attribute of element other than `except` is written as prefix:local.
bool AttributeNamed(xmlNode* element, const xmlChar* prefix, const xmlChar* local, xmlAttr* except)
{
    const std::size_t length = std::strlen(AsChars(prefix));
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        if (a == except)
            continue;
        if (a->ns != nullptr ? SamePrefix(a->ns->prefix, prefix) && xmlStrEqual(a->name, local)
                             : WrittenWithPrefix(a->name, prefix) && xmlStrEqual(a->name + length + 1, local))
            return true;
    }
    return false;
}

// Where an element's missing declaration of a prefix goes: on top of the subtree being put
// right, so that its other elements share it, where nothing in scope binds the prefix and
// top uses it in no other way; else on the element itself.
xmlNode* DeclarationPlace(xmlNode* top, xmlNode* element, const xmlChar* prefix)
{
    if (prefix == nullptr || element == top || InScope(top, prefix) != nullptr || UsedOn(top, prefix, nullptr))
        return element;
    return top;
}

void PutElementRight(DomDocument* owner, xmlNode* top, xmlNode* element)
{
    xmlNs* ns = element->ns;
    if (ns != nullptr && !IsXmlPrefix(ns->prefix)) {
        xmlNs* declared = InScope(element, ns->prefix);
        if (declared != nullptr && SameName(declared, ns)) {
            element->ns = declared;
        } else {
            xmlNode* place = declared == nullptr ? DeclarationPlace(top, element, ns->prefix) : element;
            if (xmlNs* made = owner->Declare(place, ns->href, ns->prefix))
                element->ns = made;
        }
    } else if (ns == nullptr && std::strchr(AsChars(element->name), ':') == nullptr) {
        // Kept out of a default namespace that applies here (xmlns="").
        xmlNs* inherited = InScope(element, nullptr);
        if (inherited != nullptr && inherited->href != nullptr && inherited->href[0] != 0)
            owner->Declare(element, AsXmlChars(""), nullptr);
    }
}

}  // namespace

void PutAttributeRight(DomDocument* owner, xmlNode* element, xmlAttr* attribute)
{
    xmlNs* ns = attribute->ns;
    if (ns == nullptr || IsXmlPrefix(ns->prefix))
        return;
    xmlNs* declared = ns->prefix != nullptr ? InScope(element, ns->prefix) : nullptr;
    if (declared != nullptr && SameName(declared, ns)) {
        attribute->ns = declared;
        return;
    }
    // Declared on the element where the prefix is free there and above: a declaration that
    // hid another binding would move the element's descendants into this namespace.
    if (ns->prefix != nullptr && declared == nullptr && !UsedOn(element, ns->prefix, attribute)) {
        if (xmlNs* made = owner->Declare(element, ns->href, ns->prefix)) {
            attribute->ns = made;
            return;
        }
    }
    // The prefix means something else here: the attribute takes a prefix that this namespace
    // has in scope, or a new one.
    for (xmlNode* n = element; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent)
        for (xmlNs* other = n->nsDef; other != nullptr; other = other->next)
            if (other->prefix != nullptr && SameName(other, ns) && InScope(element, other->prefix) == other &&
                !AttributeNamed(element, other->prefix, attribute->name, attribute)) {
                attribute->ns = other;
                return;
            }
    // The candidates are the prefix (or "ns") and a number of up to three digits. This runs
    // after a node was placed, where nothing may throw: they are written in place, or for a
    // longer prefix in room asked for without an exception; where there is none, "ns" it is.
    char inPlace[64];
    const char* base = ns->prefix != nullptr ? AsChars(ns->prefix) : "ns";
    const std::size_t room = std::strlen(base) + 4;
    std::unique_ptr<char[]> longer;
    if (room > sizeof inPlace) {
        longer.reset(new (std::nothrow) char[room]);
        if (longer == nullptr)
            base = "ns";
    }
    char* candidate = longer != nullptr ? longer.get() : inPlace;
    const std::size_t size = longer != nullptr ? room : sizeof inPlace;
    for (int number = 1; number < 1000; ++number) {
        std::snprintf(candidate, size, "%s%d", base, number);
        const xmlChar* prefix = AsXmlChars(candidate);
        if (InScope(element, prefix) != nullptr || UsedOn(element, prefix, attribute))
            continue;
        if (xmlNs* made = owner->Declare(element, ns->href, prefix))
            attribute->ns = made;
        return;
    }
}

bool SameExpandedName(xmlNode* element, const xmlAttr* existing, const xmlAttr* attribute)
{
    if (attribute->ns == nullptr)
        return false;
    if (existing->ns != nullptr)
        return SameHref(existing->ns->href, attribute->ns->href) && xmlStrEqual(existing->name, attribute->name);
    // A prefixed name set without a namespace loads in the one its prefix has in scope.
    const char* colon = std::strchr(AsChars(existing->name), ':');
    if (colon == nullptr || !xmlStrEqual(AsXmlChars(colon + 1), attribute->name))
        return false;
    const std::string prefix(AsChars(existing->name), colon);
    const xmlNs* declared = InScope(element, AsXmlChars(prefix.c_str()));
    return declared != nullptr && SameHref(declared->href, attribute->ns->href);
}

void PutSubtreeRight(DomDocument* owner, xmlNode* top)
{
    if (top->type != XML_ELEMENT_NODE)
        return;
    // Elements in document order, without recursion: the depth is the document's to decide.
    for (xmlNode* node = top; node != nullptr;) {
        if (node->type == XML_ELEMENT_NODE) {
            PutElementRight(owner, top, node);
            for (xmlAttr* a = node->properties; a != nullptr; a = a->next)
                PutAttributeRight(owner, node, a);
        }
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != top && node->next == nullptr)
            node = node->parent;
        node = node == top ? nullptr : node->next;
    }
}

void Placed(DomDocument* owner, xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE)
        return;
    // Whether the element's own name uses a declaration its text has in scope.
    bool resolved = false;
    // A created element declares its own namespace; once in the tree, a declaration that
    // repeats a binding in scope is dropped, as the DOM writes no redundant xmlns attributes.
    if (node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE) {
        xmlNs** link = &node->nsDef;
        while (xmlNs* declared = *link) {
            xmlNs* inScope = InScope(node->parent, declared->prefix);
            if (inScope != nullptr && SameName(inScope, declared)) {
                *link = declared->next;
                owner->KeepSpareNamespace(declared);
                if (node->ns == declared) {
                    node->ns = inScope;
                    resolved = true;
                }
            } else {
                link = &declared->next;
                resolved = resolved || node->ns == declared;
            }
        }
    }
    // An element built one by one (no children, attributes in no namespace) is right now.
    if (resolved && node->children == nullptr) {
        bool plainAttributes = true;
        for (xmlAttr* a = node->properties; a != nullptr && plainAttributes; a = a->next)
            plainAttributes = a->ns == nullptr;
        if (plainAttributes)
            return;
    }
    PutSubtreeRight(owner, node);
}

void Detached(DomDocument* owner, xmlNode* node) { PutSubtreeRight(owner, node); }

bool IsDeclarationName(std::string_view qname) { return qname == "xmlns" || qname.starts_with("xmlns:"); }

HRESULT DeclareByAttribute(DomDocument* owner, xmlNode* element, std::string_view qname, const std::string& value)
{
    const bool isDefault = qname == "xmlns";
    const std::string prefixText(isDefault ? std::string_view() : qname.substr(6));
    const xmlChar* prefix = isDefault ? nullptr : AsXmlChars(prefixText.c_str());
    if (prefixText == "xmlns")
        return E_FAIL;
    if (prefixText == "xml")
        return value == kXml ? S_OK : E_FAIL;  // bound by definition, never declared
    if (value == kXml || value == kXmlns || (!isDefault && value.empty()))
        return E_FAIL;
    // The element's own name and attributes keep their namespaces.
    if (element->ns != nullptr ? SamePrefix(element->ns->prefix, prefix)
                               : isDefault && std::strchr(AsChars(element->name), ':') == nullptr) {
        const char* own = element->ns != nullptr ? AsChars(element->ns->href) : "";
        if (value != own)
            return E_FAIL;
    }
    for (xmlAttr* a = element->properties; a != nullptr; a = a->next)
        if (a->ns != nullptr && prefix != nullptr && SamePrefix(a->ns->prefix, prefix) && value != AsChars(a->ns->href))
            return E_FAIL;
    xmlNs** replaced = nullptr;
    for (xmlNs** link = &element->nsDef; *link != nullptr; link = &(*link)->next) {
        if (!SamePrefix((*link)->prefix, prefix))
            continue;
        if (value == AsChars((*link)->href))
            return S_OK;
        replaced = link;
        break;
    }
    // Another name for the prefix: descendants that used the old one declare it again. The old
    // declaration leaves only once the new one is made, and is back in its place otherwise.
    // Where a declaration that a descendant needs could not be made, all is as before.
    TreeChange change(owner);
    change.Touching(element);
    xmlNs* existing = replaced != nullptr ? *replaced : nullptr;
    if (existing != nullptr)
        *replaced = existing->next;
    if (owner->Declare(element, AsXmlChars(value.c_str()), prefix) == nullptr) {
        if (existing != nullptr)
            *replaced = existing;
        return E_OUTOFMEMORY;
    }
    if (existing != nullptr)
        owner->KeepSpareNamespace(existing);
    PutSubtreeRight(owner, element);
    if (change.Refused()) {
        change.Undo();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace msxml::namespaces

namespace msxml {

TreeChange::TreeChange(DomDocument* owner) : owner_(owner)
{
    DomDocument::ChangeRecord& record = owner_->Record();
    record.places.clear();
    record.elements.clear();
    record.declarations.clear();
    record.attributes.clear();
}

void TreeChange::RecordPlace(xmlNode* node)
{
    owner_->Record().places.push_back({node, node->parent, node->next});
}

void TreeChange::Moving(xmlNode* node)
{
    if (node->type == XML_DOCUMENT_FRAG_NODE) {
        for (xmlNode* part = node->children; part != nullptr; part = part->next)
            Moving(part);
        return;
    }
    RecordPlace(node);
    Touching(node);
}

void TreeChange::Touching(xmlNode* top)
{
    if (top->type != XML_ELEMENT_NODE)
        return;
    DomDocument::ChangeRecord& record = owner_->Record();
    for (xmlNode* node = top; node != nullptr;) {
        if (node->type == XML_ELEMENT_NODE) {
            const std::size_t first = record.declarations.size();
            for (xmlNs* declared = node->nsDef; declared != nullptr; declared = declared->next)
                record.declarations.push_back(declared);
            record.elements.push_back({node, node->ns, first, record.declarations.size() - first});
            for (xmlAttr* a = node->properties; a != nullptr; a = a->next)
                record.attributes.emplace_back(a, a->ns);
        }
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        while (node != top && node->next == nullptr)
            node = node->parent;
        node = node == top ? nullptr : node->next;
    }
}

void TreeChange::TouchingAttribute(xmlAttr* attribute) { owner_->Record().attributes.emplace_back(attribute, attribute->ns); }

void TreeChange::Undo() noexcept
{
    DomDocument::ChangeRecord& record = owner_->Record();
    // The nodes back in their places, the last moved first.
    for (auto place = record.places.rbegin(); place != record.places.rend(); ++place) {
        xmlUnlinkNode(place->node);
        if (place->parent != nullptr)
            node_ops::LinkChild(place->parent, place->node, place->next);
    }
    auto recorded = [&](const xmlNs* declared) {
        return std::find(record.declarations.begin(), record.declarations.end(), declared) !=
               record.declarations.end();
    };
    // A declaration the change made goes to the spares; one it dropped comes back.
    for (const auto& element : record.elements) {
        for (xmlNs* declared = element.element->nsDef; declared != nullptr;) {
            xmlNs* next = declared->next;
            if (!recorded(declared))
                owner_->KeepSpareNamespace(declared);
            declared = next;
        }
        element.element->nsDef = nullptr;
    }
    for (xmlNs* declared : record.declarations)
        owner_->ReclaimNamespace(declared);
    for (const auto& element : record.elements) {
        xmlNs** link = &element.element->nsDef;
        for (std::size_t k = 0; k < element.count; ++k) {
            *link = record.declarations[element.first + k];
            link = &(*link)->next;
        }
        *link = nullptr;
        element.element->ns = element.ns;
    }
    for (const auto& [attribute, ns] : record.attributes)
        attribute->ns = ns;
}

}  // namespace msxml
