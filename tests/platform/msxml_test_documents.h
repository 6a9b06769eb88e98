// What the DOM tests share: a new document, a loaded one, the text and names of a node, a
// created element or attribute, and the values of a document's parse error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace msxml_test {

inline ComPtr<IXMLDOMDocument2> NewDocument()
{
    ComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(S_OK, MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf())));
    return doc;
}

inline std::u16string Xml(IXMLDOMNode* node)
{
    ScopedBstr text;
    EXPECT_EQ(S_OK, node->get_xml(text.Receive()));
    return std::u16string(text.View());
}

// A document holding text; *result (when given) receives loadXML's answer.
inline ComPtr<IXMLDOMDocument2> LoadDocument(std::u16string_view text, HRESULT* result = nullptr)
{
    ComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const ScopedBstr bstr(text);
    const HRESULT hr = doc->loadXML(bstr.Get(), &loaded);
    if (result != nullptr)
        *result = hr;
    return doc;
}

inline std::u16string NamespaceUri(IXMLDOMNode* node)
{
    ScopedBstr uri;
    EXPECT_EQ(S_OK, node->get_namespaceURI(uri.Receive()));
    return std::u16string(uri.View());
}

inline std::u16string NodeName(IXMLDOMNode* node)
{
    ScopedBstr name;
    EXPECT_EQ(S_OK, node->get_nodeName(name.Receive()));
    return std::u16string(name.View());
}

// createNode of an element or attribute; *result (when given) receives its answer.
inline ComPtr<IXMLDOMNode> CreateNode(IXMLDOMDocument2* doc, DOMNodeType type, std::u16string_view name,
                                      std::u16string_view uri, HRESULT* result = nullptr)
{
    const ScopedVariant kind(static_cast<LONG>(type));
    const ScopedBstr qname(name), ns(uri);
    ComPtr<IXMLDOMNode> created;
    const HRESULT hr = doc->createNode(kind.Get(), qname.Get(), ns.Get(), created.GetAddressOf());
    if (result != nullptr)
        *result = hr;
    return created;
}

inline ComPtr<IXMLDOMElement> DocumentElement(IXMLDOMDocument2* doc)
{
    ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(S_OK, doc->get_documentElement(root.GetAddressOf()));
    return root;
}

struct ParseErrorValues {
    LONG code = 0, line = 0, linepos = 0;
    std::u16string reason;
};

inline ParseErrorValues ErrorOf(IXMLDOMDocument2* doc)
{
    ComPtr<IXMLDOMParseError> error;
    EXPECT_EQ(S_OK, doc->get_parseError(error.GetAddressOf()));
    ParseErrorValues values;
    ScopedBstr reason;
    error->get_errorCode(&values.code);
    error->get_line(&values.line);
    error->get_linepos(&values.linepos);
    error->get_reason(reason.Receive());
    values.reason = reason.View();
    return values;
}

}  // namespace msxml_test
