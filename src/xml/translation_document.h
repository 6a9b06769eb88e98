// The translation file in memory: the loaded document and the code of the current language,
// and the lookups the DTM's translation source answers with.
//
// The file lists its languages under "localization/general/languages/language" (attributes
// "lcid" and "code"); every translatable item holds one "locale" child per language whose
// "code" attribute names the language and whose text is the translation.
#pragma once

#include <optional>
#include <string>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "xml/fdt_xml_handler.h"

namespace k7140 {

inline constexpr const char16_t* kLanguagePath = u"localization/general/languages/language";
inline constexpr const char16_t* kLanguageCodeAttribute = u"@code";
inline constexpr LONG kEnglishLcid = 1033;

class TranslationDocument {
public:
    // The text of path's locale child for the current language into *text (written only when
    // found). E_INVALIDARG for a null argument, E_FAIL without a document, S_FALSE when no
    // language is selected or nothing matches; a failing selection is returned.
    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) const;
    // The lookup behind GetLocaleText, for any language code.
    HRESULT GetLocaleNodeText(std::u16string_view code, BSTR path, BSTR* text, VARIANT_BOOL* found) const;
    // The languages that carry an lcid. S_FALSE and 0 without a document.
    HRESULT GetLanguageCount(LONG* count) const;
    // The lcid of the index-th of the languages GetLanguageCount counts. S_FALSE without a
    // document; E_FAIL for an index out of range or an lcid that is not a 32-bit number.
    HRESULT GetLanguageLcid(LONG index, ULONG* lcid) const;
    // Makes the code of the language listed with lcid current. S_FALSE (and *set FALSE) when
    // the file does not list it or it has no code; E_FAIL without a document.
    HRESULT SetLanguage(LONG lcid, VARIANT_BOOL* set);
    // Parses xml into a new document that replaces the current one. A text that does not
    // parse keeps the current document, is reported as "Invalid translation file:\r\n" with
    // the parse error, and answers E_FAIL.
    HRESULT LoadTranslationDocument(BSTR xml, VARIANT_BOOL* loaded, const XmlReportSink& report);
    // Whether path itself selects a node: S_OK and TRUE, or S_FALSE. E_FAIL without a document.
    HRESULT HasTranslation(BSTR path, VARIANT_BOOL* found) const;
    // The nodes path selects. E_POINTER for a null out, E_FAIL without a document or list.
    HRESULT SelectTranslationNodes(BSTR path, IXMLDOMNodeList** nodes) const;

    IXMLDOMDocument2* Document() const { return document_.Get(); }
    // The code of the current language; empty until one is selected.
    const std::optional<std::u16string>& LanguageCode() const { return code_; }

private:
    ComPtr<IXMLDOMDocument2> document_;
    std::optional<std::u16string> code_;
};

// The XPath step to an item's locale child in language code: "locale[@code = "<code>"]",
// the code written as an XPath string literal whatever it holds.
std::u16string LocaleStep(std::u16string_view code);

}  // namespace k7140
