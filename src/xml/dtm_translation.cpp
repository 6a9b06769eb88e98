#include "xml/dtm_translation.h"

#include <unordered_map>

#include "interfaces/IParameterAttributes.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enumeration_translation.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr char16_t kParameterListPath[] = u"localization/DTM/ParameterList/Parameter";
constexpr char16_t kEnumerationListPath[] = u"localization/DTM/EnumerationList/Enumeration";

ComPtr<IParameterAttributes> AttributesOf(IUnknown* dtm)
{
    ComPtr<IParameterAttributes> attributes;
    if (dtm != nullptr)
        dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
    return attributes;
}

// The node's attribute as a parameter id; false when it is missing or not a 32-bit number.
bool ReadId(IXMLDOMNode* node, const ScopedBstr& attribute, ULONG* id)
{
    ScopedVariant value;
    if (FAILED(GetXmlNodeValue(node, attribute.Get(), value.Receive(), VT_UI4)))
        return false;
    *id = value.Get().ulVal;
    return true;
}

// The text of the node query selects below node; S_FALSE when it selects none.
HRESULT SelectedText(IXMLDOMNode* node, const ScopedBstr& query, ScopedBstr* text)
{
    ComPtr<IXMLDOMNode> found;
    const HRESULT hr = node->selectSingleNode(query.Get(), found.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (found == nullptr)
        return S_FALSE;
    return found->get_text(text->Receive());
}

// The EnumerationEntry elements of one Enumeration element by the text of their "id", the
// first of equal ids winning as a query's first match would.
class EntryIndex {
public:
    HRESULT Build(IXMLDOMNode* enumeration)
    {
        const ScopedBstr query(u"EnumerationEntry");
        ComPtr<IXMLDOMNodeList> entries;
        HRESULT hr = enumeration->selectNodes(query.Get(), entries.GetAddressOf());
        if (FAILED(hr) || entries == nullptr)
            return FAILED(hr) ? hr : E_FAIL;
        const ScopedBstr id(u"id");
        for (;;) {
            ComPtr<IXMLDOMNode> entry;
            if (FAILED(hr = entries->nextNode(entry.GetAddressOf())))
                return hr;
            if (entry == nullptr)
                return S_OK;
            ComPtr<IXMLDOMElement> element;
            ScopedVariant value;
            if (FAILED(entry->QueryInterface(IID_PPV_ARGS(element.GetAddressOf()))) ||
                element->getAttribute(id.Get(), value.Receive()) != S_OK || value.type() != VT_BSTR)
                continue;
            const BSTR text = value.Get().bstrVal;
            entries_.try_emplace(std::u16string(text == nullptr ? u"" : text, SysStringLen(text)), entry);
        }
    }
    IXMLDOMNode* Find(const std::u16string& id) const
    {
        const auto found = entries_.find(id);
        return found == entries_.end() ? nullptr : found->second.Get();
    }

private:
    std::unordered_map<std::u16string, ComPtr<IXMLDOMNode>> entries_;
};

std::u16string Decimal(LONG value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

HRESULT GetLanguageQueryParts(const TranslationDocument& translation, std::u16string* code,
                              std::u16string* attribute)
{
    if (code == nullptr || attribute == nullptr)
        return E_POINTER;
    if (!translation.LanguageCode())
        return E_FAIL;
    *code = *translation.LanguageCode();
    *attribute = kLanguageCodeAttribute;
    return S_OK;
}

HRESULT TranslateDtmTexts(const TranslationDocument& translation, IUnknown* dtm)
{
    if (!translation.LanguageCode())
        return S_OK;  // no language selected: every text stays
    ComPtr<IXMLDOMNodeList> nodes;
    if (SUCCEEDED(translation.SelectTranslationNodes(ScopedBstr(kParameterListPath).Get(), nodes.GetAddressOf())))
        TranslateParameterTexts(translation, nodes.Get(), dtm);
    if (SUCCEEDED(translation.SelectTranslationNodes(ScopedBstr(kEnumerationListPath).Get(),
                                                     nodes.ReleaseAndGetAddressOf())))
        TranslateAllEnumerationTexts(translation, nodes.Get(), dtm);
    return S_OK;
}

HRESULT TranslateParameterTexts(const TranslationDocument& translation, IXMLDOMNodeList* parameters, IUnknown* dtm)
{
    if (parameters == nullptr)
        return E_POINTER;
    LONG count = 0;
    HRESULT hr = parameters->get_length(&count);
    if (FAILED(hr))
        return hr;
    std::u16string code, attribute;
    if (FAILED(hr = GetLanguageQueryParts(translation, &code, &attribute)))
        return hr;
    const auto attributes = AttributesOf(dtm);
    if (!attributes)
        return S_FALSE;
    const ScopedBstr nameQuery(u"Name/" + LocaleStep(code));
    const ScopedBstr descriptionQuery(u"Description/" + LocaleStep(code));
    const ScopedBstr idAttribute(u"@parId");
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> parameter;
        if (FAILED(hr = parameters->get_item(i, parameter.GetAddressOf())))
            return hr;
        ULONG id = 0;
        if (parameter == nullptr || !ReadId(parameter.Get(), idAttribute, &id))
            continue;
        const ScopedVariant idValue(id);
        ScopedBstr text;
        if (SelectedText(parameter.Get(), nameQuery, &text) == S_OK &&
            FAILED(attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeName), ScopedVariant(text.View()))))
            continue;  // no such parameter
        if (SelectedText(parameter.Get(), descriptionQuery, &text) == S_OK)
            attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeDescription), ScopedVariant(text.View()));
    }
    return S_OK;
}

HRESULT TranslateAllEnumerationTexts(const TranslationDocument& translation, IXMLDOMNodeList* enumerations,
                                     IUnknown* dtm)
{
    if (enumerations == nullptr)
        return E_POINTER;
    LONG count = 0;
    HRESULT hr = enumerations->get_length(&count);
    if (FAILED(hr))
        return hr;
    std::u16string code, attribute;
    if (FAILED(hr = GetLanguageQueryParts(translation, &code, &attribute)))
        return hr;
    const auto attributes = AttributesOf(dtm);
    if (!attributes)
        return S_FALSE;
    const ScopedBstr localeQuery(LocaleStep(code));
    const ScopedBstr idAttribute(u"@id");
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> enumeration;
        if (FAILED(hr = enumerations->get_item(i, enumeration.GetAddressOf())))
            return hr;
        ULONG id = 0;
        if (enumeration == nullptr || !ReadId(enumeration.Get(), idAttribute, &id))
            continue;
        EntryIndex index;
        bool indexed = false;
        hr = RewriteEnumerationTexts(attributes.Get(), id, [&](LONG value, ScopedBstr* text) -> HRESULT {
            if (!indexed) {
                if (const HRESULT built = index.Build(enumeration.Get()); FAILED(built))
                    return built;
                indexed = true;
            }
            IXMLDOMNode* entry = index.Find(Decimal(value));
            return entry == nullptr ? S_FALSE : SelectedText(entry, localeQuery, text);
        });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

}  // namespace k7140
