/*
 * Validates a libxml2 document against XDR schemas held in a SchemaSet keyed by namespace URI, and
 * stores the XdrDataType of each typed node in its psvi field. ValidateDocument starts a Validator
 * that walks elements depth-first. For an element whose namespace has a schema, it checks
 * attributes first and then content. Attribute checks resolve each <attribute> reference, test
 * values against data types and add defaults. Content checks match element children against the
 * content model by computing sets of reachable child positions. The first failure stops the walk
 * and fills ValidationError with a code, message and node. When a ValidationChanges is given,
 * every psvi write and added attribute is logged so Undo can restore the document.
 */
#include "platform/msxml/xdr_validator.h"

#include <algorithm>

#include "platform/msxml/libxml_session.h"
#include "platform/msxml/msxml.h"

namespace msxml {
namespace {

// A namespace that starts with this names a schema, and a declaration of it requires that schema
// to be in the set.
constexpr std::string_view kSchemaPrefix = "x-schema:";

// A node without a namespace gives an empty URI, which Find never maps to a schema.
std::string_view NsOf(xmlNode* node) { return node->ns != nullptr ? AsChars(node->ns->href) : ""; }
std::string_view NsOf(xmlAttr* attr) { return attr->ns != nullptr ? AsChars(attr->ns->href) : ""; }

// Prefixes the name only when its namespace has a prefix, e.g. prefix "b" and name "item" give
// "b:item". A default namespace gives just "item".
std::string QualifiedName(const xmlChar* name, xmlNs* ns)
{
    if (ns != nullptr && ns->prefix != nullptr)
        return std::string(AsChars(ns->prefix)) + ":" + AsChars(name);
    return AsChars(name);
}

// Only space, tab, CR and LF count as blank; null text counts as blank.
bool IsBlankText(const xmlChar* text)
{
    for (; text != nullptr && *text != 0; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

using Positions = std::vector<std::size_t>;

// The value of an attribute; a value of one text node is read in place.
class AttributeValue {
public:
    // With no children the value is empty. A single text child is viewed in place without copying.
    // Any other shape, such as entity references or several children, is copied into owned_, which
    // keeps the view valid. The object must therefore outlive every use of View().
    explicit AttributeValue(xmlAttr* attr)
    {
        xmlNode* child = attr->children;
        if (child == nullptr) {
            view_ = "";
        } else if (child->next == nullptr && child->type == XML_TEXT_NODE && child->content != nullptr) {
            view_ = AsChars(child->content);
        } else {
            owned_.reset(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
            view_ = owned_ ? AsChars(owned_.get()) : "";
        }
    }
    std::string_view View() const { return view_; }

private:
    XmlCharHolder owned_;
    std::string_view view_;
};

class Validator {
public:
    Validator(const SchemaSet& schemas, ValidationError* error, ValidationChanges* changes)
        : schemas_(schemas), error_(error), changes_(changes)
    {
    }

    // Namespace declarations are checked first, then the element's own declaration, then children
    // recursively. An element in no namespace, or in one without a schema, is not validated, but
    // its dt:dt still types it and its children are still visited.
    bool Element(xmlNode* element)
    {
        if (!NamespacesHeld(element))
            return false;
        const std::string_view ns = NsOf(element);
        const XdrSchema* schema = Find(ns);
        if (schema != nullptr) {
            // Looked up by local name only, since the element's namespace already chose the
            // schema.
            auto it = schema->elements.find(std::string_view(AsChars(element->name)));
            if (it == schema->elements.end())
                return Fail(XML_ELEMENT_UNDECLARED, element,
                            "The element '" + QualifiedName(element->name, element->ns) +
                                "' is used but not declared in the DTD/Schema.");
            if (!Check(element, ns, it->second))
                return false;
        } else {
            CheckInstanceType(element);
        }
        for (xmlNode* child = element->children; child != nullptr; child = child->next)
            if (child->type == XML_ELEMENT_NODE && !Element(child))
                return false;
        return true;
    }

private:
    // The empty namespace never maps to a schema.
    const XdrSchema* Find(std::string_view ns) const
    {
        if (ns.empty())
            return nullptr;
        auto it = schemas_.find(ns);
        return it == schemas_.end() ? nullptr : it->second.get();
    }

    // Always returns false; callers return its result directly.
    bool Fail(LONG code, xmlNode* node, std::string reason)
    {
        error_->code = code;
        error_->reason = std::move(reason);
        error_->node = node;
        return false;
    }

    bool MissingSchema(xmlNode* node, std::string_view ns)
    {
        return Fail(XML_E_SCHEMA_NOT_FOUND, node,
                    "The system cannot locate the resource specified. Error processing resource '" + std::string(ns) +
                        "'.");
    }

    // Every "x-schema:" namespace declared here must be in the cache.
    bool NamespacesHeld(xmlNode* element)
    {
        // Only declarations made on this element are checked; those on ancestors were checked when
        // those elements were visited.
        for (xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
            const std::string_view href = ns->href != nullptr ? AsChars(ns->href) : "";
            if (href.starts_with(kSchemaPrefix) && Find(href) == nullptr)
                return MissingSchema(element, href);
        }
        return true;
    }

    // Namespace of a name the schema held under schemaNs refers to.
    static std::string_view Absolute(const XdrName& name, std::string_view schemaNs)
    {
        // E.g. an unprefixed {"", "size"} under "x-schema:a.xml" resolves to "x-schema:a.xml",
        // while a prefixed reference keeps its own URI.
        return name.ns.empty() ? schemaNs : std::string_view(name.ns);
    }

    // A <x dt:dt="..."> outside any schema still gives the node its type.
    void CheckInstanceType(xmlNode* element)
    {
        for (xmlAttr* a = element->properties; a != nullptr; a = a->next)
            if (NsOf(a) == kDatatypeNamespace && std::string_view(AsChars(a->name)) == "dt") {
                XmlCharHolder value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(a)));
                // FindDataType gives null for an unknown or empty name, which clears any earlier
                // type.
                SetType(&element->psvi, FindDataType(value ? AsChars(value.get()) : ""));
            }
    }

    // With a change log the previous value is recorded for Undo; without one the field is
    // overwritten directly.
    void SetType(void** field, const XdrDataType* type)
    {
        if (changes_ != nullptr)
            changes_->SetType(field, type);
        else
            *field = const_cast<XdrDataType*>(type);
    }

    bool Check(xmlNode* element, std::string_view ns, const XdrElementType& decl)
    {
        // Content is examined only after the attributes pass, so any defaults added there are
        // already on the element.
        return Attributes(element, ns, decl) && Content(element, ns, decl);
    }

    // ---- attributes ----

    struct ResolvedUse {
        // Points into the schema, which must outlive the validation.
        const XdrAttributeUse* use;
        // Null when no declaration was found; the attribute's value is then left unchecked.
        const XdrAttributeType* type;
        // The absolute namespace the referenced attribute belongs to.
        std::string_view ns;
    };

    // An unprefixed reference is first looked up among the element's local AttributeTypes, then in
    // the schema for the element's namespace. A prefixed reference goes straight to its
    // namespace's schema. A missing schema is an error, but a missing declaration in an existing
    // schema is not.
    bool ResolveUse(xmlNode* element, std::string_view ns, const XdrElementType& decl, const XdrAttributeUse& use,
                    ResolvedUse* out)
    {
        const std::string_view targetNs = Absolute(use.ref, ns);
        out->use = &use;
        out->ns = targetNs;
        out->type = nullptr;
        if (use.ref.ns.empty()) {
            auto local = decl.localAttributes.find(use.ref.local);
            if (local != decl.localAttributes.end()) {
                out->type = &local->second;
                return true;
            }
        }
        const XdrSchema* schema = Find(targetNs);
        if (schema == nullptr)
            return MissingSchema(element, targetNs);
        auto global = schema->attributes.find(use.ref.local);
        if (global != schema->attributes.end())
            out->type = &global->second;
        return true;
    }

    bool CheckValue(xmlNode* element, xmlAttr* attr, const XdrAttributeType& type)
    {
        // The type is stored even when it is null, which clears the attribute's psvi.
        SetType(&attr->psvi, type.type);
        if (type.type == nullptr)
            return true;
        const AttributeValue value(attr);
        const std::string_view text = value.View();
        if (IsValidValue(*type.type, text, type.values))
            return true;
        return Fail(XML_ATTRIBUTE_VALUE, element,
                    "The attribute '" + QualifiedName(attr->name, attr->ns) + "' has an invalid value '" +
                        std::string(text) + "' according to the DTD/Schema (data type " + type.type->name + ").");
    }

    // This runs in four steps: resolve every <attribute> reference, check each attribute on the
    // element, handle unseen references (required and default), then enforce required on local
    // types that nothing references.
    bool Attributes(xmlNode* element, std::string_view ns, const XdrElementType& decl)
    {
        std::vector<ResolvedUse> uses;
        uses.reserve(decl.attributes.size() + decl.localAttributes.size());
        for (const XdrAttributeUse& use : decl.attributes) {
            ResolvedUse resolved;
            if (!ResolveUse(element, ns, decl, use, &resolved))
                return false;
            uses.push_back(resolved);
        }
        std::vector<bool> seen(uses.size(), false);
        for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
            const std::string_view attrNs = NsOf(attr);
            // Attributes in the datatypes namespace are never validated. dt:dt types the element,
            // but Content later overwrites this when the declaration has its own data type.
            if (attrNs == kDatatypeNamespace) {
                XmlCharHolder value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
                if (std::string_view(AsChars(attr->name)) == "dt")
                    SetType(&element->psvi, FindDataType(value ? AsChars(value.get()) : ""));
                continue;
            }
            // xml: attributes such as xml:space and xml:lang are allowed on every element.
            if (attrNs == AsChars(XML_XML_NAMESPACE))
                continue;
            const std::string_view name = AsChars(attr->name);
            bool matched = false;
            for (std::size_t i = 0; i < uses.size(); ++i) {
                const ResolvedUse& use = uses[i];
                // The local name must match, and so must the namespace. An unqualified attribute
                // also matches a reference that resolves to the element's own namespace, e.g. ref
                // "size" in the schema namespace matches both size and s:size when s is bound to
                // that namespace.
                if (use.use->ref.local != name || !(attrNs == use.ns || (attrNs.empty() && use.ns == ns)))
                    continue;
                matched = true;
                seen[i] = true;
                if (use.type != nullptr && !CheckValue(element, attr, *use.type))
                    return false;
                // Only the first matching reference is marked seen and checked.
                break;
            }
            if (matched)
                continue;
            // A type declared inside the element without an <attribute> reference.
            if (attrNs.empty()) {
                auto local = decl.localAttributes.find(name);
                if (local != decl.localAttributes.end()) {
                    if (!CheckValue(element, attr, local->second))
                        return false;
                    continue;
                }
            }
            // A closed model rejects every attribute not matched so far, whatever its namespace.
            if (!decl.open)
                return Fail(XML_ATTRIBUTE_NOT_DEFINED, element,
                            "The attribute '" + QualifiedName(attr->name, attr->ns) +
                                "' on this element is not defined in the DTD/Schema.");
            // On an open model, an attribute in a namespace that has a schema is checked against
            // that schema's global declaration. Others pass unchecked.
            if (const XdrSchema* other = Find(attrNs)) {
                auto global = other->attributes.find(name);
                if (global != other->attributes.end() && !CheckValue(element, attr, global->second))
                    return false;
            }
        }
        for (std::size_t i = 0; i < uses.size(); ++i) {
            if (seen[i])
                continue;
            const ResolvedUse& use = uses[i];
            // The use's own setting wins over the type's. E.g. a use with no required attribute on
            // a type with required="yes" is required, while required="no" on the use overrides it.
            const bool required = use.use->required.value_or(use.type != nullptr && use.type->required);
            const std::optional<std::string>& defaultValue =
                use.use->defaultValue ? use.use->defaultValue : (use.type != nullptr ? use.type->defaultValue : std::nullopt);
            // A required attribute with a default is satisfied by adding the default.
            if (required && !defaultValue) {
                return Fail(XML_REQUIRED_ATTRIBUTE_MISSING, element,
                            "Required attribute '" + use.use->ref.local + "' is missing.");
            }
            if (defaultValue)
                AddDefault(element, use, *defaultValue, ns);
        }
        // Local attribute types that no <attribute> references still apply their rules.
        for (const auto& local : decl.localAttributes) {
            const std::string& name = local.first;
            const auto& type = local.second;
            const bool referenced = std::any_of(decl.attributes.begin(), decl.attributes.end(), [&](const auto& u) {
                return u.ref.ns.empty() && u.ref.local == name;
            });
            // Referenced local types were handled by the loop above.
            if (referenced || xmlHasProp(element, AsXmlChars(name.c_str())) != nullptr)
                continue;
            // Only a missing required attribute without a default is reported; a default on an
            // unreferenced local type is not added.
            if (type.required && !type.defaultValue)
                return Fail(XML_REQUIRED_ATTRIBUTE_MISSING, element, "Required attribute '" + name + "' is missing.");
        }
        return true;
    }

    // The attribute is written without a namespace when it belongs to the element's namespace.
    // Otherwise it needs a prefix in scope bound to its namespace. Since an attribute cannot take
    // a default namespace, the default is skipped when no such prefix exists.
    void AddDefault(xmlNode* element, const ResolvedUse& use, const std::string& value, std::string_view ns)
    {
        xmlNs* attrNs = nullptr;
        if (use.ns != ns || !use.use->ref.ns.empty()) {
            if (use.ns != ns) {
                attrNs = xmlSearchNsByHref(element->doc, element, AsXmlChars(std::string(use.ns).c_str()));
                if (attrNs == nullptr || attrNs->prefix == nullptr)
                    return;  // no prefix in scope to write it with
            }
        }
        // The log is reserved before the attribute is created, and the node is recorded after, so
        // Undo can remove it.
        if (changes_ != nullptr)
            changes_->ReserveAttribute();
        xmlAttr* attr = xmlNewNsProp(element, attrNs, AsXmlChars(use.use->ref.local.c_str()), AsXmlChars(value.c_str()));
        // If creation returns null, nothing is logged or typed.
        if (attr != nullptr && changes_ != nullptr)
            changes_->Added(attr);
        if (attr != nullptr && use.type != nullptr)
            SetType(&attr->psvi, use.type->type);
    }

    // ---- content ----

    struct ChildRef {
        // The views point into the node's own name and namespace strings.
        xmlNode* node;
        std::string_view ns;
        std::string_view local;
    };

    // Whether the model names this element anywhere.
    static bool Mentions(const XdrParticle& group, std::string_view schemaNs, std::string_view ns, std::string_view local)
    {
        for (const XdrParticle& p : group.children) {
            // Recurses into nested groups; used only to decide which children an open model
            // ignores.
            if (p.isGroup ? Mentions(p, schemaNs, ns, local)
                          : (p.element.local == local && Absolute(p.element, schemaNs) == ns))
                return true;
        }
        return false;
    }

    // The end positions reachable by matching particle once, starting at each of from.
    void MatchOnce(const XdrParticle& p, const Positions& from, Positions* to) const
    {
        // Positions are counts of children_ consumed, from 0 to children_->size(). An element
        // particle advances by one wherever the child at that position has its name and namespace.
        to->clear();
        if (!p.isGroup) {
            for (std::size_t pos : from)
                if (pos < children_->size() && (*children_)[pos].local == p.element.local &&
                    (*children_)[pos].ns == Absolute(p.element, schemaNs_))
                    to->push_back(pos + 1);
            return;
        }
        switch (p.order) {
        // Each child, with its own repetition, is applied to the positions the previous one
        // reached. Once no position remains, the rest cannot match.
        case XdrOrder::Seq: {
            Positions current = from, next;
            for (const XdrParticle& child : p.children) {
                MatchRepeated(child, current, &next);
                current.swap(next);
                if (current.empty())
                    break;
            }
            *to = std::move(current);
            break;
        }
        // The union of what each alternative reaches from the same starting positions.
        case XdrOrder::One: {
            Positions part;
            for (const XdrParticle& child : p.children) {
                MatchRepeated(child, from, &part);
                to->insert(to->end(), part.begin(), part.end());
            }
            break;
        }
        case XdrOrder::Many: {
            // Any of the children, in any order, any number of times.
            *to = from;
            Positions frontier = from, step, part;
            // Sized one past the child count because a position may equal children_->size().
            std::vector<bool> seen(children_->size() + 1, false);
            for (std::size_t pos : from) seen[pos] = true;
            while (!frontier.empty()) {
                step.clear();
                for (const XdrParticle& child : p.children) {
                    MatchOnce(child, frontier, &part);
                    for (std::size_t pos : part)
                        if (!seen[pos]) {
                            seen[pos] = true;
                            step.push_back(pos);
                        }
                }
                to->insert(to->end(), step.begin(), step.end());
                frontier.swap(step);
            }
            break;
        }
        }
        // Sorted and deduplicated so callers can binary_search and take back() as the largest
        // position.
        Normalize(to);
    }

    void MatchRepeated(const XdrParticle& p, const Positions& from, Positions* to) const
    {
        // minOccurs 0 makes the starting positions valid ends too, because zero occurrences are
        // allowed.
        Positions current = from, next;
        std::vector<bool> seen(children_->size() + 1, false);
        to->clear();
        if (p.minOccurs == 0)
            *to = from;
        for (std::size_t pos : from) seen[pos] = true;
        // Each round matches one more occurrence. seen stops positions from being revisited, so an
        // unbounded particle that matches nothing new ends the loop.
        for (int count = 1; !current.empty(); ++count) {
            MatchOnce(p, current, &next);
            // furthest_ records how far any match got, so Content can point at the first child
            // that could not be matched.
            furthest_ = std::max(furthest_, next.empty() ? furthest_ : next.back());
            to->insert(to->end(), next.begin(), next.end());
            // E.g. maxOccurs 1 stops after the first round; -1 keeps going while new positions
            // appear.
            if (p.maxOccurs != -1 && count >= p.maxOccurs)
                break;
            current.clear();
            for (std::size_t pos : next)
                if (!seen[pos]) {
                    seen[pos] = true;
                    current.push_back(pos);
                }
        }
        Normalize(to);
    }

    static void Normalize(Positions* positions)
    {
        std::sort(positions->begin(), positions->end());
        positions->erase(std::unique(positions->begin(), positions->end()), positions->end());
    }

    // Children and text are collected, and the content kind is checked. Then the declared data
    // type is checked against the element's full text, and finally element children are matched
    // against the model for eltOnly and mixed content.
    bool Content(xmlNode* element, std::string_view ns, const XdrElementType& decl)
    {
        std::vector<ChildRef> children;
        bool hasText = false;
        for (xmlNode* child = element->children; child != nullptr; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                ChildRef ref{child, NsOf(child), AsChars(child->name)};
                // E.g. an open model naming only a, given children [a,c], matches [a] and ignores
                // c altogether.
                if (decl.open && !Mentions(decl.model, ns, ref.ns, ref.local))
                    continue;  // an open model admits elements it does not name
                children.push_back(ref);
            } else if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
                       !IsBlankText(child->content)) {
                hasText = true;
            }
        }
        const auto name = [element] { return QualifiedName(element->name, element->ns); };
        // Blank text, comments and processing instructions do not count as content here.
        if (decl.content == XdrContent::Empty && (hasText || !children.empty()))
            return Fail(XML_EMPTY_NOT_ALLOWED, element,
                        "Element '" + name() + "' has content but is declared empty in the DTD/Schema.");
        if (decl.content == XdrContent::EltOnly && hasText)
            return Fail(XML_ILLEGAL_TEXT, element,
                        "Text is not allowed in the context of element '" + name() + "' according to DTD/Schema.");
        if (decl.content == XdrContent::TextOnly && !children.empty())
            return Fail(XML_INVALID_CONTENT, children.front().node,
                        "Element '" + QualifiedName(children.front().node->name, children.front().node->ns) +
                            "' is unexpected according to content model of parent element '" + name() + "'.");
        if (decl.type != nullptr) {
            // This runs after Attributes, so a declared type replaces any type set from dt:dt.
            SetType(&element->psvi, decl.type);
            // xmlNodeGetContent joins the text of all descendants, not just direct text children.
            XmlCharHolder text(xmlNodeGetContent(element));
            const std::string_view value = text ? AsChars(text.get()) : "";
            if (!IsValidValue(*decl.type, value, decl.values))
                return Fail(XML_DATATYPE_PARSE_ERROR, element,
                            "Error parsing '" + std::string(value) + "' as " + decl.type->name + " datatype.");
        }
        if (decl.content == XdrContent::Empty || decl.content == XdrContent::TextOnly)
            return true;

        // children_ points at this local vector only while matching runs, and is reset before it
        // goes out of scope.
        children_ = &children;
        schemaNs_ = ns;
        furthest_ = 0;
        Positions ends;
        // Matching starts with nothing consumed. The content is valid when some end equals the
        // number of children, meaning every child was consumed.
        MatchOnce(decl.model, Positions{0}, &ends);
        children_ = nullptr;
        if (std::binary_search(ends.begin(), ends.end(), children.size()))
            return true;
        // The furthest position reached is where matching stalled. E.g. [a,b,c] against seq(a,b)
        // stops at 2 and reports c. [a] against seq(a,b) stops at 1, equal to the size, and
        // reports the content as incomplete.
        const std::size_t stop = std::max(furthest_, ends.empty() ? 0 : ends.back());
        // A stalled child whose namespace has a schema that does not declare it is reported as
        // undeclared rather than unexpected.
        if (stop < children.size() && Undeclared(children[stop]))
            return Fail(XML_ELEMENT_UNDECLARED, children[stop].node,
                        "The element '" + QualifiedName(children[stop].node->name, children[stop].node->ns) +
                            "' is used but not declared in the DTD/Schema.");
        if (stop < children.size())
            return Fail(XML_INVALID_CONTENT, children[stop].node,
                        "Element '" + QualifiedName(children[stop].node->name, children[stop].node->ns) +
                            "' is unexpected according to content model of parent element '" + name() + "'.");
        return Fail(XML_ELEMENT_NOT_COMPLETE, element,
                    "Element content is incomplete according to the DTD/Schema: '" + name() + "'.");
    }

    // An element in a namespace the cache holds whose schema does not declare it.
    bool Undeclared(const ChildRef& child) const
    {
        const XdrSchema* schema = Find(child.ns);
        return schema != nullptr && schema->elements.find(child.local) == schema->elements.end();
    }

    const SchemaSet& schemas_;
    ValidationError* error_;
    ValidationChanges* changes_;
    // Set only while Content matches; MatchOnce and MatchRepeated read it.
    const std::vector<ChildRef>* children_ = nullptr;
    std::string_view schemaNs_;
    // Mutable because MatchRepeated is const but updates it.
    mutable std::size_t furthest_ = 0;
};

}  // namespace

// Each write logs the field with its value before the change, so repeated writes to one field are
// all undone in reverse, ending at the first value.
void ValidationChanges::SetType(void** field, const void* type)
{
    types_.emplace_back(field, *field);
    *field = const_cast<void*>(type);
}

void ValidationChanges::Undo() noexcept
{
    // Types first: some were set on the added attributes.
    for (auto it = types_.rbegin(); it != types_.rend(); ++it)
        *it->first = it->second;
    // Added attributes are unlinked and freed newest first, after their psvi fields were restored
    // above.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
        xmlUnlinkNode(reinterpret_cast<xmlNode*>(*it));
        xmlFreeProp(*it);
    }
    // Clearing both logs makes a second Undo do nothing.
    types_.clear();
    added_.clear();
}

// A document without a root element counts as valid and leaves error untouched.
bool ValidateDocument(xmlDoc* doc, const SchemaSet& schemas, ValidationError* error, ValidationChanges* changes)
{
    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr)
        return true;
    Validator validator(schemas, error, changes);
    return validator.Element(root);
}

}  // namespace msxml
