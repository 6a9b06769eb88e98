#include "xml/dtm_translation.h"

#include <unordered_map>

#include "interfaces/IParameterAttributes.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enumeration_translation.h"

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

// The element's attribute as a parameter id; false when it is missing or not a 32-bit number.
bool ReadId(IXMLDOMNode* node, const ScopedBstr& attribute, ULONG* id)
{
    ScopedVariant text;
    ScopedVariant number;
    if (!GetAttributeValue(node, attribute.Get(), &text) ||
        FAILED(VariantChangeType(number.Receive(), text.ptr(), 0, VT_UI4)))
        return false;
    *id = number.Get().ulVal;
    return true;
}

// The translations of one Enumeration element's entries in one language, by the text of
// the entries' "id": for each id, the first entry with a locale in that language, as the
// query "EnumerationEntry[@id="<id>"]/locale[@code = "<code>"]" would find it.
class EntryIndex {
public:
    HRESULT Build(IXMLDOMNode* enumeration, std::u16string_view code)
    {
        static const ScopedBstr id(u"id");
        const HRESULT hr = ForEachChildElement(enumeration, u"EnumerationEntry", [&](IXMLDOMNode* entry) -> HRESULT {
            ScopedVariant value;
            if (!GetAttributeValue(entry, id.Get(), &value))
                return S_FALSE;
            std::u16string key(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
            if (texts_.count(key) != 0)
                return S_FALSE;
            ScopedBstr text;
            const HRESULT found = GetLocaleChildText(entry, code, text.Receive());
            if (found == S_OK)
                texts_.emplace(std::move(key), std::u16string(text.View()));
            return FAILED(found) ? found : S_FALSE;
        });
        return FAILED(hr) ? hr : S_OK;
    }
    const std::u16string* Find(const std::u16string& id) const
    {
        const auto found = texts_.find(id);
        return found == texts_.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<std::u16string, std::u16string> texts_;
};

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
    const ScopedBstr idAttribute(u"parId");
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> parameter;
        if (FAILED(hr = parameters->get_item(i, parameter.GetAddressOf())))
            return hr;
        ULONG id = 0;
        if (parameter == nullptr || !ReadId(parameter.Get(), idAttribute, &id))
            continue;
        const ScopedVariant idValue(id);
        ScopedBstr text;
        if (GetChildLocaleText(parameter.Get(), u"Name", code, text.Receive()) == S_OK &&
            FAILED(attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeName), ScopedVariant(text.View()))))
            continue;  // no such parameter
        if (GetChildLocaleText(parameter.Get(), u"Description", code, text.Receive()) == S_OK)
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
    const ScopedBstr idAttribute(u"id");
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
                if (const HRESULT built = index.Build(enumeration.Get(), code); FAILED(built))
                    return built;
                indexed = true;
            }
            const std::u16string* translation = index.Find(DecimalText(value));
            if (translation == nullptr)
                return S_FALSE;
            return text->Allocate(*translation) != nullptr ? S_OK : E_OUTOFMEMORY;
        });
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

}  // namespace k7140
