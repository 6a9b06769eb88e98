// Small operations on DOM nodes that the readers and writers of the FDT documents share.
// A null node or out-argument gives E_POINTER, an empty XPath E_INVALIDARG.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/msxml/msxml.h"

namespace k7140 {

// Selects the first node of xpath and gives its value converted to wanted: the node's
// text for VT_BSTR, its typed value for every other type. E_FAIL when nothing matches;
// the selection's and the conversion's failures are returned.
HRESULT GetXmlNodeValue(IXMLDOMNode* node, BSTR xpath, VARIANT* value, VARTYPE wanted);
// The same for a value a document carries for a record, converted as ConvertDocumentNumber
// converts it: an empty text is no number, and the texts the DTM writes for a number read back.
HRESULT GetXmlNodeDocumentValue(IXMLDOMNode* node, BSTR xpath, VARIANT* value, VARTYPE wanted);
// 1 when xpath selects a node, 0 when it selects none or the selection fails;
// E_POINTER or E_INVALIDARG for bad arguments.
int HasXmlNode(IXMLDOMNode* node, BSTR xpath);
// As GetXmlNodeValue with VT_I4; *value is written only on success.
HRESULT GetXmlNodeInt(LONG* value, IXMLDOMNode* node, BSTR xpath);
// As GetXmlNodeValue with VT_BSTR; *text receives a new copy only on success.
HRESULT GetXmlNodeText(BSTR* text, IXMLDOMNode* node, BSTR xpath);
// Creates the attribute name through document, gives it value (as text, see
// XmlCarriableText) and puts it into the element's attribute map (replacing one of that
// name). E_FAIL without a map or attribute.
HRESULT SetXmlAttribute(IXMLDOMDocument* document, IXMLDOMNode* element, BSTR name, VARIANT value);
// Creates an element name in namespaceUri (empty: no namespace; NULL: E_INVALIDARG) and
// appends it as the last child of parent; *appended receives it.
HRESULT AppendXmlElement(IXMLDOMDocument* document, IXMLDOMNode* parent, BSTR name, BSTR namespaceUri,
                         IXMLDOMNode** appended);
// Parses text as an XML document of its own (no asynchronous loading, no external
// resources), takes its first child node out of it and appends that to parent; *appended
// receives it. E_POINTER for a null out, document or parent; E_INVALIDARG for an empty text
// or a null namespace (which is not used otherwise); E_FAIL when the text gives no node.
HRESULT AppendXmlFragment(IXMLDOMDocument* document, IXMLDOMNode* parent, BSTR text, BSTR namespaceUri,
                          IXMLDOMNode** appended);
// The elements that xpath selects below node, by the text of their attribute `name`: the
// first element of a text counts, one without the attribute is left out. *selected (when
// given) receives how many elements were selected. The selection's failure is returned.
using ElementIndex = std::unordered_map<std::u16string, ComPtr<IXMLDOMElement>>;
HRESULT IndexElementsByAttribute(IXMLDOMNode* node, BSTR xpath, BSTR name, ElementIndex* index,
                                 LONG* selected = nullptr);
// The text as it stands between the double quotes of an attribute when the DOM writes it,
// with each character XML 1.0 cannot carry written as a blank (see XmlCarriableText).
HRESULT EscapeXmlText(BSTR text, BSTR* escaped);
// The same escaping (characters XML cannot carry included) into a string, for documents
// built as text.
std::u16string EscapedXmlText(std::u16string_view text);
// The text with each character that XML 1.0 cannot carry replaced by a blank: the control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired
// surrogates. No document holding them would load again; they reach the DTM in stored
// projects and device texts.
std::u16string XmlCarriableText(std::u16string_view text);
// Whether XML 1.0 can carry every character of text, so that XmlCarriableText keeps it.
bool IsXmlCarriable(std::u16string_view text);
// An XPath string literal that stands for text exactly, whatever quotes it holds
// ("a", 'a"b', or concat() of pieces), for texts from outside placed into a query such as
// "ChannelCollection/Channel[@name=" + literal + "]".
std::u16string XPathStringLiteral(std::u16string_view text);

// The nodes that xpath selects below node, in document order, appended to *nodes. The
// selection's failure is returned; no node list gives E_FAIL.
HRESULT CollectXmlNodes(IXMLDOMNode* node, BSTR xpath, std::vector<ComPtr<IXMLDOMNode>>* nodes);

}  // namespace k7140
