#include "xml/xml_node_helpers.h"

#include <string>

#include "platform/automation/scoped_variant.h"
#include "xml/document_number.h"
#include "xml/memory_failure.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

bool IsEmpty(BSTR text) { return text == nullptr || SysStringLen(text) == 0; }

// The first node of xpath read as GetXmlNodeValue reads it, not yet converted.
HRESULT ReadXmlNode(IXMLDOMNode* node, BSTR xpath, VARIANT* value, VARTYPE wanted)
{
    if (node == nullptr || value == nullptr)
        return E_POINTER;
    if (IsEmpty(xpath))
        return E_INVALIDARG;
    ComPtr<IXMLDOMNode> found;
    const HRESULT selected = node->selectSingleNode(xpath, found.GetAddressOf());
    if (FAILED(selected))
        return selected;
    if (!found)
        return E_FAIL;
    VariantClear(value);
    if (wanted != VT_BSTR)
        return found->get_nodeTypedValue(value);
    BSTR text = nullptr;
    const HRESULT hr = found->get_text(&text);
    if (SUCCEEDED(hr)) {
        value->vt = VT_BSTR;
        value->bstrVal = text;
    }
    return hr;
}

}  // namespace

HRESULT GetXmlNodeValue(IXMLDOMNode* node, BSTR xpath, VARIANT* value, VARTYPE wanted)
{
    const HRESULT hr = ReadXmlNode(node, xpath, value, wanted);
    if (FAILED(hr))
        return hr;
    return ConvertVariantType(value, value, wanted);
}

HRESULT GetXmlNodeDocumentValue(IXMLDOMNode* node, BSTR xpath, VARIANT* value, VARTYPE wanted)
{
    if (value == nullptr)
        return E_POINTER;
    ScopedVariant read;
    HRESULT hr = ReadXmlNode(node, xpath, read.Receive(), wanted);
    if (FAILED(hr))
        return hr;
    VariantClear(value);
    return ConvertDocumentNumber(value, read.ptr(), wanted);
}

int HasXmlNode(IXMLDOMNode* node, BSTR xpath)
{
    if (node == nullptr)
        return E_POINTER;
    if (IsEmpty(xpath))
        return E_INVALIDARG;
    ComPtr<IXMLDOMNode> found;
    if (FAILED(node->selectSingleNode(xpath, found.GetAddressOf())))
        return 0;
    return found ? 1 : 0;
}

HRESULT GetXmlNodeInt(LONG* value, IXMLDOMNode* node, BSTR xpath)
{
    if (value == nullptr)
        return E_POINTER;
    ScopedVariant read;
    const HRESULT hr = GetXmlNodeValue(node, xpath, read.Receive(), VT_I4);
    if (FAILED(hr))
        return hr;
    *value = read.Get().lVal;
    return S_OK;
}

HRESULT GetXmlNodeText(BSTR* text, IXMLDOMNode* node, BSTR xpath)
{
    if (text == nullptr)
        return E_POINTER;
    ScopedVariant read;
    const HRESULT hr = GetXmlNodeValue(node, xpath, read.Receive(), VT_BSTR);
    if (FAILED(hr))
        return hr;
    VARIANT owned = read.Release();
    *text = owned.bstrVal;
    return S_OK;
}

HRESULT SetXmlAttribute(IXMLDOMDocument* document, IXMLDOMNode* element, BSTR name, VARIANT value)
{
    if (document == nullptr || element == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = element->get_attributes(attributes.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (!attributes)
        return E_FAIL;
    ComPtr<IXMLDOMAttribute> attribute;
    hr = document->createAttribute(name, attribute.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (!attribute)
        return E_FAIL;
    ScopedVariant text;
    hr = VariantChangeType(text.Receive(), &value, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    const BSTR raw = text.Get().bstrVal;
    const ScopedVariant carriable(XmlCarriableText(std::u16string_view(raw, raw == nullptr ? 0 : SysStringLen(raw))));
    hr = attribute->put_nodeValue(carriable.Get());
    if (FAILED(hr))
        return hr;
    ComPtr<IXMLDOMNode> set;
    return attributes->setNamedItem(attribute.Get(), set.GetAddressOf());
}

HRESULT AppendXmlElement(IXMLDOMDocument* document, IXMLDOMNode* parent, BSTR name, BSTR namespaceUri,
                         IXMLDOMNode** appended)
{
    if (appended == nullptr)
        return E_POINTER;
    *appended = nullptr;
    if (document == nullptr || parent == nullptr)
        return E_POINTER;
    if (IsEmpty(name) || namespaceUri == nullptr)
        return E_INVALIDARG;
    ScopedVariant type(static_cast<LONG>(NODE_ELEMENT));
    ComPtr<IXMLDOMNode> created;
    HRESULT hr = document->createNode(type.Get(), name, namespaceUri, created.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (!created)
        return E_FAIL;
    // An element is appended as it is: the node appendChild would hand back is this one.
    hr = parent->appendChild(created.Get(), nullptr);
    if (FAILED(hr))
        return hr;
    *appended = created.Detach();
    return hr;
}

HRESULT AppendXmlFragment(IXMLDOMDocument* document, IXMLDOMNode* parent, BSTR text, BSTR namespaceUri,
                          IXMLDOMNode** appended)
{
    if (appended == nullptr)
        return E_POINTER;
    *appended = nullptr;
    if (document == nullptr || parent == nullptr)
        return E_POINTER;
    if (IsEmpty(text) || namespaceUri == nullptr)
        return E_INVALIDARG;
    ComPtr<IXMLDOMDocument2> fragment;
    HRESULT hr = CreateDOMDocument(IID_PPV_ARGS(fragment.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    fragment->put_async(VARIANT_FALSE);
    fragment->put_resolveExternals(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = fragment->loadXML(text, &loaded);
    if (FAILED(hr))
        return hr;
    ComPtr<IXMLDOMNode> child;
    hr = fragment->get_firstChild(child.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (!child)
        return E_FAIL;
    ComPtr<IXMLDOMNode> removed;
    hr = fragment->removeChild(child.Get(), removed.GetAddressOf());
    if (FAILED(hr))
        return hr;
    return parent->appendChild(removed.Get(), appended);
}

HRESULT IndexElementsByAttribute(IXMLDOMNode* node, BSTR xpath, BSTR name, ElementIndex* index, LONG* selected)
{
    if (node == nullptr || index == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMNodeList> nodes;
    HRESULT hr = node->selectNodes(xpath, nodes.GetAddressOf());
    if (FAILED(hr) || !nodes)
        return FAILED(hr) ? hr : E_FAIL;
    LONG length = 0;
    hr = nodes->get_length(&length);
    if (FAILED(hr))
        return hr;
    if (selected != nullptr)
        *selected = length;
    // An element left out for want of memory is not one without the attribute: the index fails.
    for (LONG i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> item;
        ComPtr<IXMLDOMElement> element;
        if (FAILED(hr = nodes->get_item(i, item.GetAddressOf())) || !item || FAILED(item.As(&element))) {
            if (IsMemoryFailure(hr))
                return hr;
            continue;
        }
        ScopedVariant text;
        hr = element->getAttribute(name, text.Receive());
        if (IsMemoryFailure(hr))
            return hr;
        if (hr != S_OK || text.type() != VT_BSTR)
            continue;
        const BSTR value = text.Get().bstrVal;
        index->try_emplace(std::u16string(value, SysStringLen(value)), std::move(element));
    }
    return S_OK;
}

std::u16string EscapedXmlText(std::u16string_view text)
{
    // The DOM writes an attribute value with these references (test="..."); the writers
    // call this once per parameter, so the text is escaped here the same way rather than
    // through a scratch document each time.
    std::u16string out;
    const std::u16string carriable = XmlCarriableText(text);
    out.reserve(carriable.size() + 16);
    for (char16_t c : carriable) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\r': out += u"&#13;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\t': out += u"&#9;"; break;
        default: out += c; break;
        }
    }
    return out;
}

HRESULT EscapeXmlText(BSTR text, BSTR* escaped)
{
    if (escaped == nullptr)
        return E_POINTER;
    const std::u16string out =
        EscapedXmlText(text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text)));
    BSTR result = SysAllocStringLen(out.data(), static_cast<UINT>(out.size()));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    *escaped = result;
    return S_OK;
}

namespace {

// Walks text a character at a time (a surrogate pair is one) and calls replace for each
// position that holds a character XML 1.0 cannot carry; stops when replace answers false.
template <class Replace>
void ForEachUncarriable(std::u16string_view text, Replace&& replace)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;  // a pair stands for one character outside the first plane
            continue;
        }
        if (((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF || high || low) &&
            !replace(i))
            return;
    }
}

}  // namespace

std::u16string XmlCarriableText(std::u16string_view text)
{
    std::u16string out(text);
    ForEachUncarriable(text, [&out](std::size_t at) {
        out[at] = u' ';
        return true;
    });
    return out;
}

bool IsXmlCarriable(std::u16string_view text)
{
    bool carriable = true;
    ForEachUncarriable(text, [&carriable](std::size_t) { return carriable = false; });
    return carriable;
}

std::u16string XPathStringLiteral(std::u16string_view text)
{
    if (text.find(u'"') == std::u16string_view::npos)
        return u"\"" + std::u16string(text) + u"\"";
    if (text.find(u'\'') == std::u16string_view::npos)
        return u"'" + std::u16string(text) + u"'";
    // Both quotes: double-quoted pieces joined with '"' for each double quote.
    std::u16string literal = u"concat(";
    std::size_t start = 0;
    for (;;) {
        const std::size_t quote = text.find(u'"', start);
        literal += u"\"" + std::u16string(text.substr(start, quote - start)) + u"\"";
        if (quote == std::u16string_view::npos)
            break;
        literal += u", '\"', ";
        start = quote + 1;
    }
    return literal + u")";
}

HRESULT CollectXmlNodes(IXMLDOMNode* node, BSTR xpath, std::vector<ComPtr<IXMLDOMNode>>* nodes)
{
    if (node == nullptr || nodes == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMNodeList> list;
    HRESULT hr = node->selectNodes(xpath, list.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (list == nullptr)
        return E_FAIL;
    LONG length = 0;
    hr = list->get_length(&length);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < length; ++i) {
        ComPtr<IXMLDOMNode> item;
        hr = list->get_item(i, item.GetAddressOf());
        if (FAILED(hr))
            return hr;
        if (item)
            nodes->push_back(std::move(item));
    }
    return S_OK;
}

}  // namespace k7140
