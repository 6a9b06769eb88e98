/*
 * Reads XDR schema files into XdrSchema values and keeps each parsed schema in a process-wide
 * cache keyed by path. LoadXdrSchema turns backslashes into slashes and reuses a cached schema
 * whose file time and size still match. Otherwise it calls ParseSchemaFile, which reads the bytes,
 * parses them with libxml2 and hands the root to SchemaReader. SchemaReader walks the top-level
 * ElementType and AttributeType declarations and recurses through nested groups. The first failure
 * stops the read and leaves its code and message in the caller's XdrLoadError.
 */
#include "platform/msxml/xdr_schema.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <libxml/parser.h>

#include "platform/msxml/libxml_session.h"
#include "platform/msxml/msxml.h"

namespace msxml {
namespace {

// Matches on local name and namespace URI. An attribute with no namespace has an empty href, so
// the default ns matches only unqualified attributes. Returns an empty string both when the
// attribute is absent and when its value is empty, so callers that must tell these apart use
// HasAttribute first.
std::string Attribute(xmlNode* node, const char* name, std::string_view ns = {})
{
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        const std::string_view href = a->ns != nullptr ? AsChars(a->ns->href) : "";
        if (href == ns && std::string_view(AsChars(a->name)) == name) {
            XmlCharHolder value(xmlNodeGetContent(reinterpret_cast<xmlNode*>(a)));
            return value ? AsChars(value.get()) : "";
        }
    }
    return {};
}

// Looks only at unqualified attributes, as Attribute does with its default namespace, so the pair
// agrees on what "present" means.
bool HasAttribute(xmlNode* node, const char* name)
{
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next)
        if (a->ns == nullptr && std::string_view(AsChars(a->name)) == name)
            return true;
    return false;
}

// Matches on namespace URI and local name, so any prefix bound to the XDR namespace is accepted,
// and so is a default namespace declaration.
bool IsXdr(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->ns != nullptr && AsChars(node->ns->href) == kXdrNamespace &&
           std::string_view(AsChars(node->name)) == name;
}

// Splits on whitespace by stream extraction, e.g. " red  green\tblue " gives
// {"red","green","blue"}; empty or blank text gives an empty vector.
std::vector<std::string> SplitValues(std::string_view text)
{
    std::vector<std::string> values;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
        values.push_back(word);
    return values;
}

class SchemaReader {
public:
    explicit SchemaReader(XdrLoadError* error) : error_(error) {}

    // Only ElementType and AttributeType children are read; comments and any other elements under
    // <Schema> are ignored. A later declaration with the same name replaces an earlier one in the
    // map.
    bool Read(xmlNode* root, XdrSchema* schema)
    {
        if (!IsXdr(root, "Schema"))
            return Fail("The file is not an XDR schema: its root is not <Schema> in " + std::string(kXdrNamespace) + ".");
        for (xmlNode* child = root->children; child != nullptr; child = child->next) {
            if (IsXdr(child, "ElementType")) {
                XdrElementType type;
                if (!ReadElementType(child, &type))
                    return false;
                schema->elements[type.name] = std::move(type);
            } else if (IsXdr(child, "AttributeType")) {
                XdrAttributeType type;
                if (!ReadAttributeType(child, &type))
                    return false;
                schema->attributes[type.name] = std::move(type);
            }
        }
        return true;
    }

private:
    // Always returns false so callers can write "return Fail(...)"; every reader failure reports
    // E_FAIL.
    bool Fail(std::string reason)
    {
        error_->code = E_FAIL;
        error_->reason = std::move(reason);
        return false;
    }

    // An unprefixed name keeps an empty namespace, meaning the schema's own. A prefixed name is
    // split at its first colon and the prefix is looked up in scope at the referring node, e.g.
    // "b:item" under xmlns:b="urn:x" gives {"urn:x","item"}.
    bool Resolve(xmlNode* at, const std::string& qname, XdrName* out)
    {
        const std::size_t colon = qname.find(':');
        if (colon == std::string::npos) {
            *out = {"", qname};
            return true;
        }
        const std::string prefix = qname.substr(0, colon);
        xmlNs* ns = xmlSearchNs(at->doc, at, AsXmlChars(prefix.c_str()));
        if (ns == nullptr)
            return Fail("The schema refers to '" + qname + "' with an undeclared prefix.");
        *out = {AsChars(ns->href), qname.substr(colon + 1)};
        return true;
    }

    // dt:type and dt:values on the node are read first; a <datatype> child replaces the type name,
    // but its values are used only when the node itself had none. With several <datatype> children
    // the last one wins. With no type name at all, *type and *values are left untouched and
    // reading succeeds.
    bool ReadDataType(xmlNode* node, const XdrDataType** type, std::vector<std::string>* values)
    {
        std::string name = Attribute(node, "type", kDatatypeNamespace);
        std::string valueText = Attribute(node, "values", kDatatypeNamespace);
        for (xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (IsXdr(child, "datatype")) {
                name = Attribute(child, "type", kDatatypeNamespace);
                if (valueText.empty())
                    valueText = Attribute(child, "values", kDatatypeNamespace);
            }
        }
        if (name.empty())
            return true;
        *type = FindDataType(name);
        if (*type == nullptr)
            return Fail("The data type '" + name + "' is not supported.");
        *values = SplitValues(valueText);
        return true;
    }

    // Returns nullopt when the attribute is absent, true only for exactly "yes", and false for any
    // other text. This lets an <attribute> use leave required unset and fall back to its type.
    static std::optional<bool> YesNo(xmlNode* node, const char* name)
    {
        if (!HasAttribute(node, name))
            return std::nullopt;
        return Attribute(node, name) == "yes";
    }

    bool ReadAttributeType(xmlNode* node, XdrAttributeType* type)
    {
        type->name = Attribute(node, "name");
        if (type->name.empty())
            return Fail("An AttributeType has no name.");
        // At schema level an absent required reads as false.
        type->required = YesNo(node, "required").value_or(false);
        // The default is stored only when present, so default="" still differs from no default.
        if (HasAttribute(node, "default"))
            type->defaultValue = Attribute(node, "default");
        return ReadDataType(node, &type->type, &type->values);
    }

    // Any minOccurs other than "0" reads as 1, and any maxOccurs other than "*" reads as 1. Absent
    // attributes keep the particle's 1/1. This never fails.
    bool ReadOccurs(xmlNode* node, XdrParticle* particle)
    {
        if (HasAttribute(node, "minOccurs"))
            particle->minOccurs = Attribute(node, "minOccurs") == "0" ? 0 : 1;
        if (HasAttribute(node, "maxOccurs"))
            particle->maxOccurs = Attribute(node, "maxOccurs") == "*" ? -1 : 1;
        return true;
    }

    // An absent or empty order takes fallback; any other text outside seq, one and many is an
    // error.
    bool ReadOrder(xmlNode* node, XdrOrder fallback, XdrOrder* order)
    {
        const std::string text = Attribute(node, "order");
        if (text.empty())
            *order = fallback;
        else if (text == "seq")
            *order = XdrOrder::Seq;
        else if (text == "one")
            *order = XdrOrder::One;
        else if (text == "many")
            *order = XdrOrder::Many;
        else
            return Fail("The order '" + text + "' is not one of seq, one, many.");
        return true;
    }

    // Reads <element>, <group> and <attribute> children into group (and type's attributes).
    bool ReadContent(xmlNode* node, XdrParticle* group, XdrElementType* type)
    {
        // Nested groups pass the same element type down. This means <attribute> and
        // <AttributeType> inside a group still attach to the enclosing element type.
        for (xmlNode* child = node->children; child != nullptr; child = child->next) {
            if (IsXdr(child, "element")) {
                XdrParticle particle;
                if (!Resolve(child, Attribute(child, "type"), &particle.element) || !ReadOccurs(child, &particle))
                    return false;
                group->children.push_back(std::move(particle));
            } else if (IsXdr(child, "group")) {
                XdrParticle particle;
                particle.isGroup = true;
                // A <group> without order defaults to seq.
                if (!ReadOrder(child, XdrOrder::Seq, &particle.order) || !ReadOccurs(child, &particle) ||
                    !ReadContent(child, &particle, type))
                    return false;
                group->children.push_back(std::move(particle));
            } else if (IsXdr(child, "attribute") && type != nullptr) {
                XdrAttributeUse use;
                if (!Resolve(child, Attribute(child, "type"), &use.ref))
                    return false;
                use.required = YesNo(child, "required");
                if (HasAttribute(child, "default"))
                    use.defaultValue = Attribute(child, "default");
                type->attributes.push_back(std::move(use));
            } else if (IsXdr(child, "AttributeType") && type != nullptr) {
                XdrAttributeType local;
                if (!ReadAttributeType(child, &local))
                    return false;
                // A second local AttributeType with the same name replaces the first.
                type->localAttributes[local.name] = std::move(local);
            }
        }
        return true;
    }

    // An absent content attribute reads as mixed here. It may be changed to textOnly further down
    // once the data type is known.
    bool ReadElementType(xmlNode* node, XdrElementType* type)
    {
        type->name = Attribute(node, "name");
        if (type->name.empty())
            return Fail("An ElementType has no name.");
        const std::string content = Attribute(node, "content");
        if (content.empty() || content == "mixed")
            type->content = XdrContent::Mixed;
        else if (content == "empty")
            type->content = XdrContent::Empty;
        else if (content == "textOnly")
            type->content = XdrContent::TextOnly;
        else if (content == "eltOnly")
            type->content = XdrContent::EltOnly;
        else
            return Fail("The content '" + content + "' of '" + type->name + "' is not known.");
        // The model is open unless model is exactly "closed".
        type->open = Attribute(node, "model") != "closed";
        type->model.isGroup = true;
        // The top-level model order defaults to many for mixed content and to seq otherwise.
        if (!ReadOrder(node, type->content == XdrContent::Mixed ? XdrOrder::Many : XdrOrder::Seq, &type->model.order))
            return false;
        if (!ReadDataType(node, &type->type, &type->values))
            return false;
        // Tests the raw attribute text, not type->content. A data type with no content attribute
        // makes the element textOnly, while an explicit content="mixed" stays mixed.
        if (type->type != nullptr && content.empty())
            type->content = XdrContent::TextOnly;
        return ReadContent(node, &type->model, type);
    }

    XdrLoadError* error_;
};

// Sets found to whether the file could be opened; when it could not, the caller ignores the
// returned text.
std::string ReadFile(const std::string& path, bool* found)
{
    std::ifstream in(path, std::ios::binary);
    *found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Failures are checked in order: missing file, out of memory while parsing, not well-formed, out
// of memory while reading, then a schema error that SchemaReader already recorded.
std::shared_ptr<const XdrSchema> ParseSchemaFile(const std::string& path, XdrLoadError* error)
{
    bool found = false;
    const std::string text = ReadFile(path, &found);
    if (!found) {
        error->code = XML_E_SCHEMA_NOT_FOUND;
        error->reason = "The system cannot locate the resource specified. Error processing resource '" + path + "'.";
        return nullptr;
    }
    XmlReadError notRead;
    // Network access is disabled, blank text nodes are dropped and warnings are suppressed.
    XmlDocHolder doc = ReadXmlText(text, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOWARNING, &notRead);
    if (notRead.outOfMemory) {
        error->code = E_OUTOFMEMORY;
        error->reason = "Not enough memory to read the schema file '" + path + "'.";
        return nullptr;
    }
    // A parsed document without a root element is reported as not well-formed.
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
        error->code = XML_E_NOTWF_GENERIC;
        error->reason = "The schema file '" + path + "' is not well-formed XML.";
        return nullptr;
    }
    auto schema = std::make_shared<XdrSchema>();
    schema->path = path;
    SchemaReader reader(error);
    // An attribute whose value libxml2 could not copy reads as absent: a schema read while its
    // allocator refused anything is not kept, as it is shared by every later load of the file.
    const XmlRefusalWatch watch;
    const bool read = reader.Read(xmlDocGetRootElement(doc.get()), schema.get());
    // The refusal check comes before the read result, so an out-of-memory report replaces whatever
    // reason the reader gave.
    if (watch.Refused()) {
        error->code = E_OUTOFMEMORY;
        error->reason = "Not enough memory to read the schema file '" + path + "'.";
        return nullptr;
    }
    if (!read)
        return nullptr;
    return schema;
}

// The file time and size taken when the entry was stored; the entry is reused only while both
// still match.
struct StoredSchema {
    std::filesystem::file_time_type stamp;
    std::uintmax_t size = 0;
    std::shared_ptr<const XdrSchema> schema;
};

}  // namespace

// Turning backslashes into slashes makes "a\b.xsd" and "a/b.xsd" share one cache entry.
std::shared_ptr<const XdrSchema> LoadXdrSchema(const std::string& location, XdrLoadError* error)
{
    std::string path = location;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(path, ec);
    // If the time cannot be read, size is 0 and ec stays set; the next step uses ec to skip the
    // cache.
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);

    static std::mutex lock;
    static std::unordered_map<std::string, StoredSchema> store;
    // The lock is held during parsing as well as lookup, so concurrent loads of any schema run one
    // at a time.
    std::lock_guard guard(lock);
    // When the file could not be examined (for example it is missing), the cache is bypassed. The
    // parse then reports the error afresh on every call.
    if (!ec) {
        auto it = store.find(path);
        if (it != store.end() && it->second.stamp == stamp && it->second.size == size)
            return it->second.schema;
    }
    auto schema = ParseSchemaFile(path, error);
    // Failed parses are never stored, so a corrected file is read again on the next load.
    if (schema != nullptr && !ec)
        store[path] = {stamp, size, schema};
    return schema;
}

}  // namespace msxml
