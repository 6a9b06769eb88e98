// A parsed XDR schema file (<Schema xmlns="urn:schemas-microsoft-com:xml-data">): its
// element and attribute types. Names that a schema refers to by a prefix carry the
// namespace the prefix is bound to in the schema file; unprefixed names carry an empty
// namespace and mean "the namespace this schema is held under".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/msxml/xdr_datatype.h"

namespace msxml {

inline constexpr std::string_view kXdrNamespace = "urn:schemas-microsoft-com:xml-data";
inline constexpr std::string_view kDatatypeNamespace = "urn:schemas-microsoft-com:datatypes";

// Hashing that lets maps keyed by std::string be searched with a string_view.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

struct XdrName {
    std::string ns;  // empty: the schema's own namespace
    std::string local;
};

struct XdrAttributeType {
    std::string name;
    const XdrDataType* type = nullptr;
    std::vector<std::string> values;  // dt:values of an enumeration
    bool required = false;
    std::optional<std::string> defaultValue;
};

// An <attribute type="..."/> of an element type.
struct XdrAttributeUse {
    XdrName ref;
    std::optional<bool> required;
    std::optional<std::string> defaultValue;
};

enum class XdrOrder { Seq, One, Many };
enum class XdrContent { Empty, TextOnly, EltOnly, Mixed };

// An <element> or <group> of a content model.
struct XdrParticle {
    bool isGroup = false;
    XdrName element;
    XdrOrder order = XdrOrder::Seq;
    int minOccurs = 1;
    int maxOccurs = 1;  // -1: unbounded
    std::vector<XdrParticle> children;
};

struct XdrElementType {
    std::string name;
    XdrContent content = XdrContent::Mixed;
    bool open = true;
    XdrParticle model;  // a group holding the element's content
    TextMap<XdrAttributeType> localAttributes;
    std::vector<XdrAttributeUse> attributes;
    const XdrDataType* type = nullptr;
    std::vector<std::string> values;
};

struct XdrSchema {
    std::string path;
    TextMap<XdrElementType> elements;
    TextMap<XdrAttributeType> attributes;  // declared at schema level
};

struct XdrLoadError {
    HRESULT code = S_OK;
    std::string reason;
};

// Parses the XDR schema in the file at path (backslashes read as slashes). Parsed schemas
// are shared by path: a file already parsed (and unchanged since) is not parsed again.
std::shared_ptr<const XdrSchema> LoadXdrSchema(const std::string& path, XdrLoadError* error);

}  // namespace msxml
