#include "xml/enumeration_translation.h"

#include <algorithm>
#include <string>

#include "interfaces/ITranslationSource.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "xml/enum_list.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr LONG kValueKindEnumeration = 1;
constexpr LONG kValueKindBitEnumeration = 2;

HRESULT ReadAttribute(IParameterAttributes* attributes, ULONG id, ULONG mask, ScopedVariant* value)
{
    return attributes->GetParameterAttribute(ScopedVariant(id), ScopedVariant(mask), value->Receive());
}

// The new list: every entry's value with its translated or its present text.
HRESULT BuildTranslatedList(const VARIANT& list, ULONG count, const EntryTranslation& translate,
                            ScopedSafeArray* translated)
{
    LONG lower = 0;
    HRESULT hr = SafeArrayGetLBound(list.parray, 1, &lower);
    if (FAILED(hr))
        return hr;
    translated->Reset(SafeArrayCreateVector(VT_BSTR, lower, count));
    if (!*translated)
        return E_OUTOFMEMORY;
    SafeArrayAccess<BSTR> source(list.parray);
    SafeArrayAccess<BSTR> target(translated->Get());
    if (!source.Ok() || !target.Ok())
        return !source.Ok() ? source.Result() : target.Result();
    for (ULONG i = 0; i < count; ++i) {
        const BSTR entry = source.Data()[i];
        std::u16string_view text;
        const LONG value = ParseEnumEntry(std::u16string_view(entry == nullptr ? u"" : entry, SysStringLen(entry)), &text);
        ScopedBstr translation;
        if (FAILED(hr = translate(value, &translation)))
            return hr;
        const std::u16string written = TranslatedEntry(value, hr == S_OK ? translation.View() : text);
        BSTR element = SysAllocStringLen(written.data(), static_cast<UINT>(written.size()));
        if (element == nullptr)
            return E_OUTOFMEMORY;
        target.Data()[i] = element;
    }
    return S_OK;
}

}  // namespace

std::u16string DecimalText(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string TranslatedEntry(LONG value, std::u16string_view text)
{
    // Entry texts pass through the ANSI code page, as the dialogs that show them take them;
    // ASCII passes unchanged, so only other texts are converted.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    return DecimalText(value) + u";" + (ascii ? std::u16string(text) : AnsiToWide(WideToAnsi(text)));
}

HRESULT RewriteEnumerationTexts(IParameterAttributes* attributes, ULONG id, const EntryTranslation& translate)
{
    if (attributes == nullptr)
        return E_POINTER;
    ScopedVariant kind;
    HRESULT hr = ReadAttribute(attributes, id, kAttributeValueKind, &kind);
    if (FAILED(hr))
        return hr;
    ScopedVariant kindNumber;
    if (FAILED(VariantChangeType(kindNumber.Receive(), kind.ptr(), 0, VT_I4)) ||
        (kindNumber.Get().lVal != kValueKindEnumeration && kindNumber.Get().lVal != kValueKindBitEnumeration))
        return S_OK;
    ScopedVariant texts;
    if (FAILED(hr = ReadAttribute(attributes, id, kAttributeEnumTexts, &texts)))
        return hr;
    ULONG count = 0;
    if (FAILED(hr = GetEnumEntryCount(texts.Get(), &count)))
        return hr;
    if (count == 0)
        return S_OK;
    ScopedSafeArray translated;
    if (FAILED(hr = BuildTranslatedList(texts.Get(), count, translate, &translated)))
        return hr;
    const ScopedVariant list(translated.Release());
    return attributes->SetParameterAttribute(ScopedVariant(id), ScopedVariant(kAttributeEnumTexts), list);
}

HRESULT TranslateEnumerationTexts(IUnknown* dtm, ULONG id)
{
    ComPtr<IParameterAttributes> attributes;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()))) || !attributes)
        return E_NOINTERFACE;
    ComPtr<ITranslationSource> translation;
    dtm->QueryInterface(IID_PPV_ARGS(translation.GetAddressOf()));
    if (!translation) {
        ScopedVariant kind;  // the value kind is still read first, and its failure answered
        const HRESULT hr = ReadAttribute(attributes.Get(), id, kAttributeValueKind, &kind);
        return FAILED(hr) ? hr : S_OK;
    }
    const std::u16string enumeration =
        u"localization/DTM/EnumerationList/Enumeration[@id=\"" + DecimalText(id) + u"\"]/EnumerationEntry[@id=\"";
    return RewriteEnumerationTexts(attributes.Get(), id, [&](LONG value, ScopedBstr* text) {
        const ScopedBstr path(enumeration + DecimalText(value) + u"\"]");
        VARIANT_BOOL found = VARIANT_FALSE;
        // A lookup that fails leaves the entry's text, as one that finds nothing does.
        const HRESULT hr = translation->GetLocaleText(path.Get(), text->Receive(), &found);
        if (IsMemoryFailure(hr))
            return hr;  // a text left untranslated for want of memory fails the rewrite
        return SUCCEEDED(hr) && found == VARIANT_TRUE ? S_OK : S_FALSE;
    });
}

}  // namespace k7140
