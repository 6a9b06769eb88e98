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

// The walk of both passes: visit(node, id, code, attributes) for each node, in order, whose
// idAttribute is a parameter id (others are skipped); a failing visit or item fetch ends it.
// S_FALSE without IParameterAttributes.
template <class Visit>
HRESULT ForEachParameterNode(const TranslationDocument& translation, IXMLDOMNodeList* nodes, IUnknown* dtm,
                             const char16_t* idAttribute, Visit&& visit)
{
    if (nodes == nullptr)
        return E_POINTER;
    LONG count = 0;
    HRESULT hr = nodes->get_length(&count);
    if (FAILED(hr))
        return hr;
    std::u16string code, attribute;
    if (FAILED(hr = GetLanguageQueryParts(translation, &code, &attribute)))
        return hr;
    const auto attributes = AttributesOf(dtm);
    if (!attributes)
        return S_FALSE;
    const ScopedBstr idName(idAttribute);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        if (FAILED(hr = nodes->get_item(i, node.GetAddressOf())))
            return hr;
        ULONG id = 0;
        if (node != nullptr && ReadId(node.Get(), idName, &id) && FAILED(hr = visit(node.Get(), id, code, attributes.Get())))
            return hr;
    }
    return S_OK;
}

// The name and the description of one Parameter node; a parameter that is not in the data
// set is passed over.
HRESULT TranslateParameterNode(IXMLDOMNode* parameter, ULONG id, const std::u16string& code,
                               IParameterAttributes* attributes)
{
    const ScopedVariant idValue(id);
    ScopedBstr text;
    if (GetChildLocaleText(parameter, u"Name", code, text.Receive()) == S_OK &&
        FAILED(attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeName), ScopedVariant(text.View()))))
        return S_OK;
    if (GetChildLocaleText(parameter, u"Description", code, text.Receive()) == S_OK)
        attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeDescription), ScopedVariant(text.View()));
    return S_OK;
}

// The enumeration texts of one Enumeration node's parameter; its entries are indexed when
// the first one is asked for.
HRESULT TranslateEnumerationNode(IXMLDOMNode* enumeration, ULONG id, const std::u16string& code,
                                 IParameterAttributes* attributes)
{
    EntryIndex index;
    bool indexed = false;
    return RewriteEnumerationTexts(attributes, id, [&](LONG value, ScopedBstr* text) -> HRESULT {
        if (!indexed) {
            if (const HRESULT built = index.Build(enumeration, code); FAILED(built))
                return built;
            indexed = true;
        }
        const std::u16string* translated = index.Find(DecimalText(value));
        if (translated == nullptr)
            return S_FALSE;
        return text->Allocate(*translated) != nullptr ? S_OK : E_OUTOFMEMORY;
    });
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
    return ForEachParameterNode(translation, parameters, dtm, u"parId", TranslateParameterNode);
}

HRESULT TranslateAllEnumerationTexts(const TranslationDocument& translation, IXMLDOMNodeList* enumerations,
                                     IUnknown* dtm)
{
    return ForEachParameterNode(translation, enumerations, dtm, u"id", TranslateEnumerationNode);
}

}  // namespace k7140
