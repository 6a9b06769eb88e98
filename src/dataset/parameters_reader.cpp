#include "dataset/parameters_reader.h"

#include <string>

#include "dataset/parameters_document.h"
#include "dataset/value_store.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/document_number.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// The document's Parameter elements by the text of their id attribute; the first of an id counts.
// One pass over the elements instead of one selection per record.
HRESULT IndexParameterElements(IXMLDOMNode* document, ElementIndex* index)
{
    const ScopedBstr query(u"PARAMETERS/Parameter");
    const ScopedBstr idName(u"id");
    return IndexElementsByAttribute(document, query.Get(), idName.Get(), index);
}

// The text of the element's value attribute; false when it has none.
bool ValueText(IXMLDOMElement* element, ScopedBstr* text)
{
    ComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(element->get_attributes(attributes.GetAddressOf())) || !attributes)
        return false;
    ComPtr<IXMLDOMNode> attribute;
    const ScopedBstr valueName(u"value");
    if (attributes->getNamedItem(valueName.Get(), attribute.GetAddressOf()) != S_OK || !attribute)
        return false;
    // The PARAMETERS document names no schema, so an attribute's typed value is its text.
    return SUCCEEDED(attribute->get_text(text->Receive()));
}

// The value text converted to the record's type; a failure skips the record.
HRESULT TextValue(const ScopedBstr& text, VARTYPE type, ScopedVariant* value)
{
    if (type == VT_BSTR) {
        value->Set(text.View());
        return S_OK;
    }
    // Texts convert to numbers (also the writer's texts of infinity, NaN and a negative
    // zero), hexadecimal texts to byte arrays.
    const ScopedVariant read(text.View());
    return ConvertDocumentNumber(value->Receive(), read.ptr(), type);
}

// Whether the text is the one the writer gives the value the record holds.
bool IsWrittenText(const ScopedBstr& text, const VARIANT& current, VARTYPE type)
{
    return current.vt == type && text.View() == ParameterDocumentText(current);
}

bool TypeNameMatches(IXMLDOMElement* element, VARTYPE type)
{
    const ScopedBstr typeName(u"type");
    ScopedVariant name;
    if (element->getAttribute(typeName.Get(), name.Receive()) != S_OK || name.type() != VT_BSTR)
        return false;
    const std::string expected = GetVariantTypeName(type);
    const BSTR text = name.Get().bstrVal;
    if (SysStringLen(text) != expected.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (text[i] != static_cast<char16_t>(static_cast<unsigned char>(expected[i])))
            return false;
    return true;
}

}  // namespace

HRESULT ReadParametersFromDocument(DataSetView& dataSet, IXMLDOMNode* document, const OLECHAR* progressText)
{
    if (document == nullptr)
        return E_POINTER;
    dataSet.ResetProgress();
    ElementIndex elements;
    const HRESULT hr = IndexParameterElements(document, &elements);
    if (FAILED(hr))
        return hr;
    const std::size_t count = dataSet.RecordCount();
    // Given back on every path, so the data set never stays held.
    struct Hold {
        explicit Hold(DataSetView& view) : view_(view) { view_.HoldDependentUpdates(true); }
        ~Hold() { view_.HoldDependentUpdates(false); }
        DataSetView& view_;
    } hold(dataSet);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = std::to_string(dataSet.IdAt(i));
        const auto found = elements.find(std::u16string(id.begin(), id.end()));
        if (found != elements.end()) {
            const VARTYPE type = dataSet.TypeAt(i);
            ScopedBstr text;
            ScopedVariant value;
            // The text the writer gives the value the record holds may read as another value (a
            // NaN without its payload, blanks for characters XML cannot carry): the record then
            // keeps its own value.
            if (TypeNameMatches(found->second.Get(), type) && ValueText(found->second.Get(), &text) &&
                SUCCEEDED(TextValue(text, type, &value)) &&
                (IsUnchangedValue(value.Get(), dataSet.ValueAt(i)) || !IsWrittenText(text, dataSet.ValueAt(i), type)))
                dataSet.StoreUnmarked(i, value.Get());  // a refused store is not reported; the next record follows
        }
        if (progressText != nullptr)
            dataSet.ReportProgress(i, count, progressText);
    }
    if (progressText != nullptr)
        dataSet.ReportProgress(0, count, u"");
    return S_OK;
}

HRESULT LoadPlainXmlDocument(BSTR text, ComPtr<IXMLDOMDocument>* document)
{
    if (text == nullptr || document == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMDocument> created;
    HRESULT hr = MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(created.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = created->loadXML(text, &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return E_FAIL;
    *document = std::move(created);
    return S_OK;
}

HRESULT ReadParameterDocument(DataSetView& dataSet, BSTR text, const OLECHAR* progressText,
                              const XmlDocumentLoader& load)
{
    if (text == nullptr)
        return E_POINTER;
    ComPtr<IXMLDOMDocument> document;
    const HRESULT hr = load ? load(text, &document) : LoadPlainXmlDocument(text, &document);
    if (FAILED(hr))
        return hr;
    if (!document)
        return E_FAIL;
    return ReadParametersFromDocument(dataSet, document.Get(), progressText);
}

}  // namespace k7140
