// The MSXML DOM as the system uses it: documents, nodes, node lists, attribute maps,
// parse errors and the XDR schema cache, with their documented ids and behaviour.
// Only the members the system calls are declared.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/variant.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

enum DOMNodeType : LONG {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

struct IXMLDOMDocument;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMParseError;
struct IXMLDOMElement;
struct IXMLDOMAttribute;

struct IXMLDOMNode : IDispatch {
    static constexpr IID kIid = MakeGuid("{2933BF80-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // NULL (VT_NULL) for elements and documents; the text of attributes, text and comments.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeValue(VARIANT value) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    virtual HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** inserted) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** appended) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT put_text(BSTR text) = 0;
    // The value typed by the schema's (or the node's own) dt:type; the text without one.
    virtual HRESULT get_nodeTypedValue(VARIANT* value) = 0;
    // The dt:type name as VT_BSTR, or VT_NULL when the node has none.
    virtual HRESULT get_dataType(VARIANT* type) = 0;
    virtual HRESULT get_xml(BSTR* xml) = 0;
    virtual HRESULT selectNodes(BSTR query, IXMLDOMNodeList** nodes) = 0;
    virtual HRESULT selectSingleNode(BSTR query, IXMLDOMNode** node) = 0;
    virtual HRESULT get_namespaceURI(BSTR* uri) = 0;
    virtual HRESULT get_prefix(BSTR* prefix) = 0;
    virtual HRESULT get_baseName(BSTR* name) = 0;
};
inline constexpr const IID& IID_IXMLDOMNode = IXMLDOMNode::kIid;

struct IXMLDOMNodeList : IDispatch {
    static constexpr IID kIid = MakeGuid("{2933BF82-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;
};
inline constexpr const IID& IID_IXMLDOMNodeList = IXMLDOMNodeList::kIid;

struct IXMLDOMNamedNodeMap : IDispatch {
    static constexpr IID kIid = MakeGuid("{2933BF83-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
    virtual HRESULT setNamedItem(IXMLDOMNode* item, IXMLDOMNode** replaced) = 0;
    virtual HRESULT removeNamedItem(BSTR name, IXMLDOMNode** removed) = 0;
    virtual HRESULT get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
};
inline constexpr const IID& IID_IXMLDOMNamedNodeMap = IXMLDOMNamedNodeMap::kIid;

struct IXMLDOMAttribute : IXMLDOMNode {
    static constexpr IID kIid = MakeGuid("{2933BF85-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT get_name(BSTR* name) = 0;
    virtual HRESULT get_value(VARIANT* value) = 0;
    virtual HRESULT put_value(VARIANT value) = 0;
};
inline constexpr const IID& IID_IXMLDOMAttribute = IXMLDOMAttribute::kIid;

struct IXMLDOMElement : IXMLDOMNode {
    static constexpr IID kIid = MakeGuid("{2933BF86-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT get_tagName(BSTR* name) = 0;
    // VT_BSTR with the value, or VT_NULL (and S_FALSE) when the element has no such attribute.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT removeAttribute(BSTR name) = 0;
};
inline constexpr const IID& IID_IXMLDOMElement = IXMLDOMElement::kIid;

struct IXMLDOMParseError : IDispatch {
    static constexpr IID kIid = MakeGuid("{3EFAA426-272F-11D2-836F-0000F87A7782}");

    virtual HRESULT get_errorCode(LONG* code) = 0;
    virtual HRESULT get_url(BSTR* url) = 0;
    virtual HRESULT get_reason(BSTR* reason) = 0;
    virtual HRESULT get_srcText(BSTR* text) = 0;
    virtual HRESULT get_line(LONG* line) = 0;
    virtual HRESULT get_linepos(LONG* position) = 0;
    virtual HRESULT get_filepos(LONG* position) = 0;
};
inline constexpr const IID& IID_IXMLDOMParseError = IXMLDOMParseError::kIid;

struct IXMLDOMDocument : IXMLDOMNode {
    static constexpr IID kIid = MakeGuid("{2933BF81-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT putref_documentElement(IXMLDOMElement* element) = 0;
    virtual HRESULT createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT createTextNode(BSTR data, IXMLDOMNode** text) = 0;
    virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    // type is a DOMNodeType number (or its name); namespaceURI may be empty.
    virtual HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
    virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
    virtual HRESULT put_async(VARIANT_BOOL async) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL validate) = 0;
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL resolve) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
    // Loads a file (VT_BSTR path); S_FALSE with VARIANT_FALSE when it does not load.
    virtual HRESULT load(VARIANT source, VARIANT_BOOL* loaded) = 0;
    // Loads text that is already decoded; S_FALSE with VARIANT_FALSE when it does not load.
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) = 0;
};
inline constexpr const IID& IID_IXMLDOMDocument = IXMLDOMDocument::kIid;

struct IXMLDOMSchemaCollection;

struct IXMLDOMDocument2 : IXMLDOMDocument {
    static constexpr IID kIid = MakeGuid("{2933BF95-7B36-11D2-B20E-00C04F983E60}");

    virtual HRESULT get_schemas(VARIANT* schemas) = 0;
    // VT_UNKNOWN or VT_DISPATCH of a schema collection; VT_EMPTY/VT_NULL removes it.
    virtual HRESULT putref_schemas(VARIANT schemas) = 0;
    // Validates the loaded tree again: S_OK valid, S_FALSE invalid (see the error).
    virtual HRESULT validate(IXMLDOMParseError** error) = 0;
    // "SelectionLanguage" and "SelectionNamespaces" (VT_BSTR).
    virtual HRESULT setProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT getProperty(BSTR name, VARIANT* value) = 0;
};
inline constexpr const IID& IID_IXMLDOMDocument2 = IXMLDOMDocument2::kIid;

struct IXMLDOMSchemaCollection : IDispatch {
    static constexpr IID kIid = MakeGuid("{373984C8-B845-449B-91E7-45AC83036ADE}");

    // Loads the schema at location (VT_BSTR path) under namespaceURI, replacing a schema
    // held under the same namespace.
    virtual HRESULT add(BSTR namespaceURI, VARIANT location) = 0;
    virtual HRESULT get(BSTR namespaceURI, IXMLDOMNode** schema) = 0;
    virtual HRESULT remove(BSTR namespaceURI) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    virtual HRESULT get_namespaceURI(LONG index, BSTR* uri) = 0;
    virtual HRESULT addCollection(IXMLDOMSchemaCollection* other) = 0;
};
inline constexpr const IID& IID_IXMLDOMSchemaCollection = IXMLDOMSchemaCollection::kIid;

// Version-independent DOMDocument and XMLSchemaCache classes.
inline constexpr CLSID CLSID_DOMDocument = MakeGuid("{F6D90F11-9C73-11D3-B32E-00C04F990BB4}");
inline constexpr CLSID CLSID_XMLSchemaCache = MakeGuid("{373984C9-B845-449B-91E7-45AC83036ADE}");

// Parse-error codes the DOM reports (errorCode of IXMLDOMParseError).
inline constexpr LONG XML_E_NOTWF_GENERIC = static_cast<LONG>(0xC00CE50Du);      // syntax error
inline constexpr LONG XML_E_MISSINGROOT = static_cast<LONG>(0xC00CE558u);        // no top-level element
inline constexpr LONG XML_E_ENDTAGMISMATCH = static_cast<LONG>(0xC00CE56Du);     // end tag does not match
inline constexpr LONG XML_E_UNCLOSEDTAG = static_cast<LONG>(0xC00CE55Fu);        // element not closed
inline constexpr LONG XML_E_BADCHARINSTRING = static_cast<LONG>(0xC00CE508u);    // illegal character
inline constexpr LONG XML_E_DTD_PROHIBITED = static_cast<LONG>(0xC00CE584u);     // document type declaration
inline constexpr LONG XML_E_UNEXPECTED_NAMESPACE = static_cast<LONG>(0xC00CE01Du);  // undeclared prefix
// Validation against a schema.
inline constexpr LONG XML_ELEMENT_UNDECLARED = static_cast<LONG>(0xC00CE00Du);
inline constexpr LONG XML_EMPTY_NOT_ALLOWED = static_cast<LONG>(0xC00CE011u);
inline constexpr LONG XML_ELEMENT_NOT_COMPLETE = static_cast<LONG>(0xC00CE012u);
inline constexpr LONG XML_INVALID_CONTENT = static_cast<LONG>(0xC00CE014u);
inline constexpr LONG XML_ATTRIBUTE_NOT_DEFINED = static_cast<LONG>(0xC00CE015u);
inline constexpr LONG XML_ATTRIBUTE_VALUE = static_cast<LONG>(0xC00CE017u);
inline constexpr LONG XML_ILLEGAL_TEXT = static_cast<LONG>(0xC00CE018u);
inline constexpr LONG XML_REQUIRED_ATTRIBUTE_MISSING = static_cast<LONG>(0xC00CE020u);
inline constexpr LONG XML_DATATYPE_PARSE_ERROR = static_cast<LONG>(0xC00CE01Fu);
// A schema the document names could not be found (INET_E_OBJECT_NOT_FOUND).
inline constexpr LONG XML_E_SCHEMA_NOT_FOUND = static_cast<LONG>(0x800C0006u);

// Creates a DOMDocument or an XMLSchemaCache and asks it for iid.
HRESULT MsxmlCreateInstance(REFCLSID clsid, REFIID iid, void** object);
// The two classes as the platform's class creation offers them (CoCreateInstance).
inline HRESULT CreateDOMDocument(REFIID iid, void** object) { return MsxmlCreateInstance(CLSID_DOMDocument, iid, object); }
inline HRESULT CreateXMLSchemaCache(REFIID iid, void** object)
{
    return MsxmlCreateInstance(CLSID_XMLSchemaCache, iid, object);
}
