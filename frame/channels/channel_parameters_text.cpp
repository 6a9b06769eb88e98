#include "channels/channel_parameters_text.h"

#include <set>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace frame {
namespace {

struct ParameterRow {
    ULONG id;
    const char16_t* name;
    const char16_t* type;
};
constexpr ParameterRow kDocumentRow{1, u"ChannelParameters", u"VT_BSTR"};
constexpr ParameterRow kModuleIndexRow{2, u"ModuleIndex", u"VT_I4"};
constexpr ParameterRow kValueRow{3, u"ParameterValue", u"VT_UI4"};

// As an attribute value is written: markup characters and the white space that a reader would
// otherwise fold into blanks as character references.
std::u16string Escaped(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 16);
    for (const char16_t c : text) {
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

std::u16string Digits(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

void AppendParameter(std::u16string& text, const ParameterRow& row, std::u16string_view value)
{
    text += u"<Parameter \r\n\tid    =\"" + Digits(row.id) + u"\" \r\n\tname  =\"" + row.name + u"\" \r\n\ttype  =\"" +
            row.type + u"\" \r\n\tvalue =\"" + Escaped(value) + u"\" \r\n/> \r\n";
}

std::u16string Attribute(IXMLDOMElement* element, const OLECHAR* name, bool* present)
{
    const ScopedBstr attribute(name);
    ScopedVariant value;
    *present = SUCCEEDED(element->getAttribute(attribute.Get(), value.Receive())) && value.type() == VT_BSTR;
    return *present ? std::u16string(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : std::u16string();
}

// A whole decimal number within [minimum, maximum].
bool ReadNumber(std::u16string_view text, long long minimum, long long maximum, long long* value)
{
    bool negative = !text.empty() && text.front() == u'-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 10)
        return false;
    long long number = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    number = negative ? -number : number;
    if (number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

}  // namespace

std::u16string WriteChannelParameters(const ChannelValues& values)
{
    std::u16string text = u"<PARAMETERS> \r\n";
    if (values.hasDocument)
        AppendParameter(text, kDocumentRow, values.document);
    AppendParameter(text, kModuleIndexRow, Digits(values.moduleIndex));
    AppendParameter(text, kValueRow, Digits(values.value));
    text += u"</PARAMETERS> \r\n";
    return text;
}

HRESULT ReadChannelParameters(std::u16string_view text, ChannelValues* values)
{
    if (values == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMDocument2> document;
    HRESULT hr = CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    const ScopedBstr source(text);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(document->loadXML(source.Get(), &loaded)) || loaded != VARIANT_TRUE)
        return E_FAIL;
    ComPtr<IXMLDOMElement> root;
    ScopedBstr rootName;
    if (FAILED(document->get_documentElement(root.GetAddressOf())) || root == nullptr ||
        FAILED(root->get_tagName(rootName.Receive())) || rootName.View() != u"PARAMETERS")
        return E_FAIL;
    const ScopedBstr query(u"PARAMETERS/Parameter");
    ComPtr<IXMLDOMNodeList> nodes;
    LONG count = 0;
    if (FAILED(document->selectNodes(query.Get(), nodes.GetAddressOf())) || nodes == nullptr ||
        FAILED(nodes->get_length(&count)))
        return E_FAIL;

    ChannelValues read = *values;
    std::set<long long> seen;  // the first element of an id counts
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        ComPtr<IXMLDOMElement> element;
        if (FAILED(nodes->get_item(i, node.GetAddressOf())) || node == nullptr ||
            FAILED(node->QueryInterface(IID_PPV_ARGS(element.GetAddressOf()))))
            continue;
        bool present = false;
        long long id = 0;
        if (!ReadNumber(Attribute(element.Get(), u"id", &present), 0, 0xFFFFFFFFLL, &id) || !seen.insert(id).second)
            continue;
        const std::u16string type = Attribute(element.Get(), u"type", &present);
        const std::u16string value = Attribute(element.Get(), u"value", &present);
        long long number = 0;
        if (id == kDocumentRow.id && type == kDocumentRow.type && present) {
            read.document = value;
            read.hasDocument = true;
        } else if (id == kModuleIndexRow.id && type == kModuleIndexRow.type) {
            if (!present || !ReadNumber(value, -2147483648LL, 2147483647LL, &number))
                return E_FAIL;
            read.moduleIndex = static_cast<LONG>(number);
        } else if (id == kValueRow.id && type == kValueRow.type) {
            if (!present || !ReadNumber(value, 0, 0xFFFFFFFFLL, &number))
                return E_FAIL;
            read.value = static_cast<ULONG>(number);
        }
    }
    *values = std::move(read);
    return S_OK;
}

}  // namespace frame
