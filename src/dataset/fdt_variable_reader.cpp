#include "dataset/fdt_variable_reader.h"

#include <string>

#include "dataset/fdt_variable_writer.h"

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/document_number.h"
#include "xml/hex_text.h"
#include "xml/memory_failure.h"
#include "xml/variant_convert.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

struct TypedForm {
    std::u16string_view dataType;
    VARTYPE vt;
    const char16_t* valuePath;
};

constexpr TypedForm kTypedForms[] = {
    {u"byte", VT_UI1, u"fdt:NumberData/@number"},
    {u"float", VT_R4, u"fdt:NumberData/@number"},
    {u"double", VT_R8, u"fdt:NumberData/@number"},
    {u"int", VT_I4, u"fdt:NumberData/@number"},
    {u"unsigned", VT_UI4, u"fdt:NumberData/@number"},
    {u"ascii", VT_BSTR, u"fdt:StringData/@string"},
    {u"hexString", VT_ARRAY | VT_UI1, u"fdt:StringData/@string"},
    {u"dateAndTime", VT_DATE, u"fdt:TimeData/@time"},
};

// The infinity texts of a VT_R4 display value and the IEEE 754 single-precision bytes of each.
struct InfinityText {
    std::u16string_view text;
    const char16_t* bytes;
};

constexpr InfinityText kInfinityTexts[] = {
    {u"1.#INF", u"7F800000"},
    {u"1,#INF", u"7F800000"},
    {u"-1.#INF", u"FF800000"},
    {u"-1,#INF", u"FF800000"},
};

std::u16string_view TextOf(const VARIANT& value)
{
    return value.bstrVal == nullptr ? std::u16string_view() : std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal));
}

bool IsInfinityText(std::u16string_view text)
{
    for (const InfinityText& infinity : kInfinityTexts)
        if (infinity.text == text)
            return true;
    return false;
}

HRESULT DecodeInfinity(std::u16string_view text, IDeviceCommunication* decoder, VARIANT* value)
{
    for (const InfinityText& infinity : kInfinityTexts) {
        if (infinity.text == text) {
            if (decoder == nullptr)
                return E_NOINTERFACE;
            ScopedBstr bytes(infinity.bytes);
            return decoder->DecodeValueBytes(bytes.Get(), VT_R4, value);
        }
    }
    return DISP_E_TYPEMISMATCH;
}

// The first child element of node named as written. A walk that runs out of memory throws: a
// child it could not look at is no child that is not there.
ComPtr<IXMLDOMNode> ChildElement(IXMLDOMNode* node, std::u16string_view name)
{
    ComPtr<IXMLDOMNode> child;
    ThrowOnMemoryFailure(node->get_firstChild(child.GetAddressOf()));
    while (child) {
        DOMNodeType type = NODE_INVALID;
        ScopedBstr childName;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT) {
            const HRESULT named = child->get_nodeName(childName.Receive());
            ThrowOnMemoryFailure(named);
            if (SUCCEEDED(named) && childName.View() == name)
                return child;
        }
        ComPtr<IXMLDOMNode> next;
        ThrowOnMemoryFailure(child->get_nextSibling(next.GetAddressOf()));
        child = next;
    }
    return nullptr;
}

// The text of an attribute of node; false when there is none (throws when memory ran out).
bool AttributeText(IXMLDOMNode* node, const OLECHAR* name, std::u16string* text)
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    ComPtr<IXMLDOMNode> attribute;
    const ScopedBstr attributeName(name);
    ScopedBstr value;
    if (node == nullptr)
        return false;
    HRESULT hr = node->get_attributes(attributes.GetAddressOf());
    ThrowOnMemoryFailure(hr);
    if (FAILED(hr) || !attributes)
        return false;
    hr = attributes->getNamedItem(attributeName.Get(), attribute.GetAddressOf());
    ThrowOnMemoryFailure(hr);
    if (hr != S_OK || !attribute)
        return false;
    hr = attribute->get_text(value.Receive());
    ThrowOnMemoryFailure(hr);
    if (FAILED(hr))
        return false;
    text->assign(value.View());
    return true;
}

}  // namespace

bool IsWrittenValueText(IXMLDOMNode* variable, LONG exportKind, const VARIANT& current)
{
    if (variable == nullptr)
        return false;
    const ComPtr<IXMLDOMNode> value = ChildElement(variable, u"fdt:Value");
    if (!value)
        return false;
    std::u16string found, written;
    if (exportKind == kExportDisplay)
        return AttributeText(ChildElement(value.Get(), u"fdt:Display").Get(), u"string", &found) &&
               SUCCEEDED(FdtDisplayDocumentText(current, &written)) && found == written;
    if (exportKind != kExportVariant)
        return false;
    const ComPtr<IXMLDOMNode> variant = ChildElement(value.Get(), u"fdt:Variant");
    std::u16string dataType, writtenType;
    if (!AttributeText(variant.Get(), u"dataType", &dataType) ||
        FdtVariantDocumentText(current, &writtenType, &written) != S_OK || dataType != writtenType)
        return false;
    for (const TypedForm& form : kTypedForms) {
        if (form.dataType != dataType)
            continue;
        const std::u16string_view path(form.valuePath);
        const std::size_t at = path.find(u"/@");
        const std::u16string attribute(path.substr(at + 2));
        return AttributeText(ChildElement(variant.Get(), path.substr(0, at)).Get(), attribute.c_str(), &found) &&
               found == written;
    }
    return false;
}

HRESULT FdtVariableIndex::Build(IXMLDOMNode* document)
{
    count_ = 0;
    byName_.clear();
    const ScopedBstr path(u"FDT/DtmDevice/ExportedVariables/fdt:DtmVariables//fdt:DtmVariable");
    const ScopedBstr nameAttribute(u"name");
    return IndexElementsByAttribute(document, path.Get(), nameAttribute.Get(), &byName_, &count_);
}

IXMLDOMNode* FdtVariableIndex::Find(std::u16string_view name) const
{
    const auto found = byName_.find(std::u16string(name));
    return found == byName_.end() ? nullptr : found->second.Get();
}

HRESULT ReadFdtValue(VARIANT* value, IXMLDOMNode* variant)
{
    if (variant == nullptr)
        return E_INVALIDARG;
    if (value == nullptr)
        return E_POINTER;
    const ScopedBstr typePath(u"@dataType");
    ScopedVariant dataType;
    HRESULT hr = GetXmlNodeValue(variant, typePath.Get(), dataType.Receive(), VT_BSTR);
    if (FAILED(hr))
        return hr;
    const TypedForm* form = nullptr;
    for (const TypedForm& candidate : kTypedForms)
        if (candidate.dataType == TextOf(dataType.Get()))
            form = &candidate;
    if (form == nullptr)
        return S_FALSE;
    VariantClear(value);
    const ScopedBstr valuePath(form->valuePath);
    if (form->vt == VT_BSTR)
        return GetXmlNodeValue(variant, valuePath.Get(), value, form->vt);
    // A number's text as the writer gave it, infinity, NaN and a negative zero included; an
    // empty text carries none.
    if (form->vt != (VT_ARRAY | VT_UI1))
        return GetXmlNodeDocumentValue(variant, valuePath.Get(), value, form->vt);
    ScopedVariant text;
    hr = GetXmlNodeValue(variant, valuePath.Get(), text.Receive(), VT_BSTR);
    if (FAILED(hr))
        return hr;
    SAFEARRAY* bytes = nullptr;
    hr = HexStringToByteArray(text.Get().bstrVal, SysStringLen(text.Get().bstrVal), &bytes);
    if (FAILED(hr))
        return hr;
    value->vt = VT_ARRAY | VT_UI1;
    value->parray = bytes;
    return S_OK;
}

HRESULT ReadFdtDisplayValue(VARIANT* value, IXMLDOMNode* variable, VARTYPE vartype, IDeviceCommunication* decoder)
{
    if (value == nullptr || variable == nullptr)
        return E_POINTER;
    // fdt:Value/fdt:Display/@string, walked rather than selected: one variable after the
    // other, an XPath evaluation each cost more than the rest of the reading.
    ComPtr<IXMLDOMNode> valueElement = ChildElement(variable, u"fdt:Value");
    ComPtr<IXMLDOMNode> display = valueElement ? ChildElement(valueElement.Get(), u"fdt:Display") : nullptr;
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    ComPtr<IXMLDOMNode> attribute;
    const ScopedBstr string(u"string");
    HRESULT hr = display ? display->get_attributes(attributes.GetAddressOf()) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = attributes ? attributes->getNamedItem(string.Get(), attribute.GetAddressOf()) : E_FAIL;
    if (FAILED(hr))
        return hr;
    if (!attribute)
        return E_FAIL;
    // A text record takes the text; any other its typed value, which for the frame's
    // schema is the text as well.
    ScopedVariant read;
    if (vartype == VT_BSTR) {
        VARIANT* slot = read.Receive();
        hr = attribute->get_text(&slot->bstrVal);
        if (SUCCEEDED(hr))
            slot->vt = VT_BSTR;
    } else {
        hr = attribute->get_nodeTypedValue(read.Receive());
    }
    if (FAILED(hr))
        return hr;
    VariantClear(value);
    if (vartype == VT_R4 && read.type() == VT_BSTR && IsInfinityText(TextOf(read.Get())))
        return DecodeInfinity(TextOf(read.Get()), decoder, value);
    // The other texts the writer gives a number that the conversion does not read back
    // (NaN, a negative zero) come back as well.
    return ConvertDocumentNumber(value, read.ptr(), vartype);
}

}  // namespace k7140
