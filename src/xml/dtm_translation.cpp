#include "xml/dtm_translation.h"

#include <unordered_map>

#include "interfaces/IParameterAttributes.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enumeration_translation.h"
#include "xml/memory_failure.h"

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

// The element's attribute as a parameter id: S_FALSE when it is missing or not a 32-bit
// number, E_OUTOFMEMORY when memory ran out.
HRESULT ReadId(IXMLDOMNode* node, const ScopedBstr& attribute, ULONG* id)
{
    ScopedVariant text;
    ScopedVariant number;
    HRESULT hr = ReadAttributeValue(node, attribute.Get(), &text);
    if (hr != S_OK)
        return hr;
    if (FAILED(hr = VariantChangeType(number.Receive(), text.ptr(), 0, VT_UI4)))
        return MemoryFailureOr(hr, S_FALSE);
    *id = number.Get().ulVal;
    return S_OK;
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
            if (const HRESULT read = ReadAttributeValue(entry, id.Get(), &value); read != S_OK)
                return read;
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
        if (node == nullptr)
            continue;
        ULONG id = 0;
        if (FAILED(hr = ReadId(node.Get(), idName, &id)))
            return hr;
        if (hr == S_OK && FAILED(hr = visit(node.Get(), id, code, attributes.Get())))
            return hr;
    }
    return S_OK;
}

// The name and the description of one Parameter node; a parameter that is not in the data
// set is passed over. Only a failure for memory is answered.
HRESULT TranslateParameterNode(IXMLDOMNode* parameter, ULONG id, const std::u16string& code,
                               IParameterAttributes* attributes)
{
    const ScopedVariant idValue(id);
    ScopedBstr text;
    HRESULT hr = GetChildLocaleText(parameter, u"Name", code, text.Receive());
    if (IsMemoryFailure(hr))
        return hr;
    if (hr == S_OK &&
        FAILED(hr = attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeName), ScopedVariant(text.View()))))
        return MemoryFailureOr(hr, S_OK);
    hr = GetChildLocaleText(parameter, u"Description", code, text.Receive());
    if (hr == S_OK)
        hr = attributes->SetParameterAttribute(idValue, ScopedVariant(kAttributeDescription), ScopedVariant(text.View()));
    return MemoryFailureOr(hr, S_OK);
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
    // The passes' other failures leave texts untranslated as ever; memory running out fails
    // the translation, whose texts are then partly translated.
    ComPtr<IXMLDOMNodeList> nodes;
    HRESULT hr = translation.SelectTranslationNodes(ScopedBstr(kParameterListPath).Get(), nodes.GetAddressOf());
    if (SUCCEEDED(hr))
        hr = TranslateParameterTexts(translation, nodes.Get(), dtm);
    if (IsMemoryFailure(hr))
        return hr;
    hr = translation.SelectTranslationNodes(ScopedBstr(kEnumerationListPath).Get(), nodes.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr))
        hr = TranslateAllEnumerationTexts(translation, nodes.Get(), dtm);
    return MemoryFailureOr(hr, S_OK);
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
