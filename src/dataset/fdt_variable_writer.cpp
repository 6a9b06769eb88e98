#include "dataset/fdt_variable_writer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/format_bstr.h"
#include "xml/hex_text.h"
#include "xml/memory_failure.h"
#include "xml/variant_convert.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// The element and attribute names of a variable, made once.
struct VariableNames {
    ScopedBstr dataTypes{kFdtDataTypesNamespace};
    ScopedBstr groups{u"fdt:DtmVariables"};
    ScopedBstr variable{u"fdt:DtmVariable"};
    ScopedBstr value{u"fdt:Value"};
    ScopedBstr display{u"fdt:Display"};
    ScopedBstr name{u"name"};
    ScopedBstr descriptor{u"descriptor"};
    ScopedBstr readAccess{u"readAccess"};
    ScopedBstr writeAccess{u"writeAccess"};
    ScopedBstr string{u"string"};
    ScopedBstr yes{u"1"};
    ScopedBstr no{u"0"};
};

const VariableNames& Names()
{
    static const VariableNames names;
    return names;
}

// Sets an attribute of an element made by AppendElement, straight on the element (a
// variable has five; going through the attribute map made four objects for each). A text
// that XML cannot carry whole, which the DOM refuses, is written as XmlCarriableText gives it.
HRESULT SetAttribute(IXMLDOMElement* element, BSTR name, BSTR text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text;  // lent for the call: setAttribute copies it
    const HRESULT hr = element->setAttribute(name, value);
    const std::u16string_view view(text, text == nullptr ? 0 : SysStringLen(text));
    if (hr != E_INVALIDARG || IsXmlCarriable(view))
        return hr;
    const ScopedBstr carried(XmlCarriableText(view));
    return carried.Get() != nullptr ? SetAttribute(element, name, carried.Get()) : E_OUTOFMEMORY;
}
HRESULT SetAttribute(IXMLDOMElement* element, BSTR name, std::u16string_view text)
{
    const ScopedBstr copy(text);
    return copy.Get() != nullptr ? SetAttribute(element, name, copy.Get()) : E_OUTOFMEMORY;
}

// Appends an element of the FDT data types to parent.
HRESULT AppendElement(IXMLDOMDocument* document, IXMLDOMNode* parent, BSTR name, ComPtr<IXMLDOMElement>* element)
{
    ComPtr<IXMLDOMNode> node;
    const HRESULT hr = AppendXmlElement(document, parent, name, Names().dataTypes.Get(), node.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (!node)
        return E_POINTER;
    return SUCCEEDED(node->QueryInterface(IID_PPV_ARGS(element->ReleaseAndGetAddressOf()))) ? S_OK : E_FAIL;
}

// A device parameter's access is the device's; any other record is readable, and writable
// when the user may change it.
bool Readable(const DataSetRecord& record)
{
    return record.Kind() != kKindDevice || (record.StateFlags() & 0x10) != 0;
}
bool Writable(const DataSetRecord& record)
{
    return (record.StateFlags() & (record.Kind() == kKindDevice ? 0x20u : 0x01u)) != 0;
}

// Whether the text converts back to the very value it was made from; a value that is not
// finite keeps its text ("1.#INF"), which SetParameters reads back on its own.
bool ReadsBack(BSTR text, const VARIANT& value)
{
    const double number = value.vt == VT_R4 ? value.fltVal : value.dblVal;
    if (!std::isfinite(number))
        return true;
    const ScopedVariant source(std::u16string_view(text, SysStringLen(text)));
    ScopedVariant back;
    if (FAILED(ConvertVariantType(back.Receive(), source.ptr(), value.vt)) || back.type() != value.vt)
        return false;
    // Bit for bit: a negative zero compares equal to the "0" that reads back as a positive one.
    return value.vt == VT_R4 ? std::memcmp(&back.Get().fltVal, &value.fltVal, sizeof value.fltVal) == 0
                             : std::memcmp(&back.Get().dblVal, &value.dblVal, sizeof value.dblVal) == 0;
}

struct VariantForm {
    VARTYPE vt;
    const char16_t* dataType;
    const char16_t* element;
    const char16_t* attribute;
};

constexpr VariantForm kVariantForms[] = {
    {VT_UI1, u"byte", u"fdt:NumberData", u"number"},
    {VT_UI4, u"unsigned", u"fdt:NumberData", u"number"},
    {VT_I4, u"int", u"fdt:NumberData", u"number"},
    {VT_R4, u"float", u"fdt:NumberData", u"number"},
    {VT_R8, u"double", u"fdt:NumberData", u"number"},
    {VT_DATE, u"dateAndTime", u"fdt:TimeData", u"time"},
    {VT_BSTR, u"ascii", u"fdt:StringData", u"string"},
    {VT_ARRAY | VT_UI1, u"hexString", u"fdt:StringData", u"string"},
};

const VariantForm* VariantFormOf(VARTYPE vt)
{
    for (const VariantForm& form : kVariantForms)
        if (form.vt == vt)
            return &form;
    return nullptr;
}

// The value text of a Variant form before escaping: a text as it is, bytes as hexadecimal
// pairs, numbers and dates as their document text.
HRESULT VariantValueText(const VARIANT& value, BSTR* text)
{
    if (value.vt == VT_BSTR) {
        *text = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
        return *text != nullptr || value.bstrVal == nullptr ? S_OK : E_OUTOFMEMORY;
    }
    if (value.vt == (VT_ARRAY | VT_UI1))
        return ByteArrayToHexString(&value, text);
    return FdtValueText(value, text);
}

std::u16string CarriedText(BSTR text)
{
    return XmlCarriableText(std::u16string_view(text, SysStringLen(text)));
}

}  // namespace

HRESULT FdtValueText(const VARIANT& value, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    ScopedVariant converted;
    HRESULT hr = ConvertVariantType(converted.Receive(), &value, VT_BSTR);
    if (FAILED(hr))
        return hr;
    if (converted.type() != VT_BSTR)
        return E_FAIL;
    if ((value.vt == VT_R4 || value.vt == VT_R8) && !ReadsBack(converted.Get().bstrVal, value)) {
        // The OLE text keeps 7 (15) digits; 9 (17) give the value back, but for the largest
        // singles, whose 9 digits lie above the largest single and read as an overflow.
        const bool single = value.vt == VT_R4;
        const double number = single ? static_cast<double>(value.fltVal) : value.dblVal;
        for (int digits = single ? 9 : 17; digits < 17; ++digits) {
            ScopedBstr candidate;
            hr = FormatBstr(candidate.Receive(), u"%.*G", digits, number);
            if (FAILED(hr))
                return hr;
            if (ReadsBack(candidate.Get(), value)) {
                *text = candidate.Release();
                return S_OK;
            }
        }
        return FormatBstr(text, u"%.*G", 17, number);
    }
    VARIANT owned = converted.Release();
    *text = owned.bstrVal;
    return S_OK;
}

HRESULT FormatFdtVariant(const VARIANT& value, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    const VariantForm* form = VariantFormOf(value.vt);
    if (form == nullptr)
        return S_FALSE;
    ScopedBstr valueText;
    HRESULT hr = VariantValueText(value, valueText.Receive());
    if (SUCCEEDED(hr) && value.vt == VT_BSTR) {
        ScopedBstr escaped;
        hr = EscapeXmlText(valueText.Get(), escaped.Receive());
        valueText = std::move(escaped);
    }
    if (FAILED(hr))
        return hr;
    std::u16string out = u"<fdt:Variant xmlns:fdt=\"";
    out += kFdtDataTypesNamespace;
    out += u"\" dataType=\"";
    out += form->dataType;
    out += u"\"> <";
    out += form->element;
    out += u" ";
    out += form->attribute;
    out += u"=\"";
    out += valueText.View();
    out += u"\" /></fdt:Variant>";
    *text = SysAllocStringLen(out.data(), static_cast<UINT>(out.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT FdtDisplayDocumentText(const VARIANT& value, std::u16string* text)
{
    if (text == nullptr)
        return E_POINTER;
    ScopedBstr written;
    const HRESULT hr = FdtValueText(value, written.Receive());
    if (FAILED(hr))
        return hr;
    *text = CarriedText(written.Get());
    return S_OK;
}

HRESULT FdtVariantDocumentText(const VARIANT& value, std::u16string* dataType, std::u16string* text)
{
    if (dataType == nullptr || text == nullptr)
        return E_POINTER;
    const VariantForm* form = VariantFormOf(value.vt);
    if (form == nullptr)
        return S_FALSE;
    ScopedBstr written;
    const HRESULT hr = VariantValueText(value, written.Receive());
    if (FAILED(hr))
        return hr;
    *dataType = form->dataType;
    *text = CarriedText(written.Get());
    return S_OK;
}

HRESULT AddGroupedDtmVariable(IXMLDOMDocument* document, IXMLDOMNode* parent, const DataSetRecord& record,
                              std::u16string_view variableName)
{
    if (document == nullptr || parent == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMNode> current(parent);
    std::u16string_view rest = record.GroupPath();
    while (!rest.empty()) {
        const std::size_t separator = rest.find_first_of(kGroupPathSeparators);
        const std::u16string_view segment = rest.substr(0, separator);
        rest = separator == std::u16string_view::npos ? std::u16string_view() : rest.substr(separator + 1);
        if (segment.empty())
            continue;  // "/Sensor//1" names Sensor, then 1
        // The segment is the record's own text: it enters the query as one string literal.
        const ScopedBstr query(u"fdt:DtmVariables[@name = " + XPathStringLiteral(segment) + u"]");
        ComPtr<IXMLDOMNode> group;
        HRESULT hr = current->selectSingleNode(query.Get(), group.GetAddressOf());
        if (FAILED(hr))
            return hr;
        if (!group) {
            ComPtr<IXMLDOMElement> created;
            hr = AppendElement(document, current.Get(), Names().groups.Get(), &created);
            if (SUCCEEDED(hr))
                hr = SetAttribute(created.Get(), Names().name.Get(), segment);
            if (FAILED(hr))
                return hr;
            group = created;
        }
        current = group;
    }
    return AddDtmVariable(document, current.Get(), record, variableName);
}

HRESULT AddDtmVariable(IXMLDOMDocument* document, IXMLDOMNode* parent, const DataSetRecord& record,
                       std::u16string_view variableName)
{
    if (document == nullptr || parent == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMElement> variable;
    HRESULT hr = AppendElement(document, parent, Names().variable.Get(), &variable);
    if (FAILED(hr))
        return hr;
    hr = SetAttribute(variable.Get(), Names().name.Get(), variableName);
    if (FAILED(hr))
        return hr;
    if (!record.Name().empty() &&
        IsMemoryFailure(hr = SetAttribute(variable.Get(), Names().descriptor.Get(), record.NameText())))
        return hr;
    return WriteFdtValueElement(document, variable.Get(), record);
}

HRESULT WriteFdtValueElement(IXMLDOMDocument* document, IXMLDOMNode* variable, const DataSetRecord& record)
{
    if (document == nullptr || variable == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMElement> value;
    HRESULT hr = AppendElement(document, variable, Names().value.Get(), &value);
    if (SUCCEEDED(hr))
        hr = SetAttribute(value.Get(), Names().readAccess.Get(), Readable(record) ? Names().yes.Get() : Names().no.Get());
    if (SUCCEEDED(hr))
        hr = SetAttribute(value.Get(), Names().writeAccess.Get(), Writable(record) ? Names().yes.Get() : Names().no.Get());
    if (FAILED(hr))
        return hr;
    switch (record.ExportKind()) {
    case kExportDisplay:
        return WriteFdtDisplayElement(document, value.Get(), record);
    case kExportVariant: {
        ScopedBstr text;
        hr = FormatFdtVariant(record.Value(), text.Receive());
        if (FAILED(hr))
            return hr;
        if (hr == S_OK) {
            ComPtr<IXMLDOMNode> appended;
            hr = AppendXmlFragment(document, value.Get(), text.Get(), Names().dataTypes.Get(), appended.GetAddressOf());
            if (IsMemoryFailure(hr))
                return hr;
        }
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

HRESULT WriteFdtDisplayElement(IXMLDOMDocument* document, IXMLDOMNode* value, const DataSetRecord& record)
{
    if (document == nullptr || value == nullptr)
        return E_POINTER;
    ScopedBstr text;
    HRESULT hr = FdtValueText(record.Value(), text.Receive());
    if (FAILED(hr))
        return hr;
    ComPtr<IXMLDOMElement> display;
    hr = AppendElement(document, value, Names().display.Get(), &display);
    if (FAILED(hr))
        return hr;
    return SetAttribute(display.Get(), Names().string.Get(), text.Get());
}

}  // namespace k7140
