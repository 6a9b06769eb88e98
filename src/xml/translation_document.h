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
#include "platform/automation/scoped_variant.h"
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
    // Takes a document parsed before in place of the current one, as a successful load
    // does. A document shared with other DTMs is never changed, and read from any thread.
    void UseDocument(IXMLDOMDocument2* document) { document_ = document; }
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

// Calls visit for each child element of parent written with name (prefix and local name), in
// document order, until visit answers something other than S_FALSE, which is then the
// answer; S_FALSE when none did.
template <class Visit>
HRESULT ForEachChildElement(IXMLDOMNode* parent, std::u16string_view name, Visit&& visit)
{
    ComPtr<IXMLDOMNode> child;
    HRESULT hr = parent->get_firstChild(child.GetAddressOf());
    while (SUCCEEDED(hr) && child != nullptr) {
        DOMNodeType type = NODE_INVALID;
        if (SUCCEEDED(child->get_nodeType(&type)) && type == NODE_ELEMENT) {
            ScopedBstr childName;
            hr = child->get_nodeName(childName.Receive());
            // A name that could not be read for want of memory ends the walk: a child passed
            // over would leave its part of the text out.
            if (hr == E_OUTOFMEMORY || (SUCCEEDED(hr) && childName.View() == name && (hr = visit(child.Get())) != S_FALSE))
                return hr;
        }
        ComPtr<IXMLDOMNode> next;
        hr = child->get_nextSibling(next.GetAddressOf());
        child = std::move(next);
    }
    return FAILED(hr) ? hr : S_FALSE;
}

// The value (VT_BSTR) of an element's attribute name; false when node is no element or
// lacks the attribute.
bool GetAttributeValue(IXMLDOMNode* node, BSTR name, ScopedVariant* value);
// The same as S_OK (there) or S_FALSE (not there), and E_OUTOFMEMORY when memory ran out.
HRESULT ReadAttributeValue(IXMLDOMNode* node, BSTR name, ScopedVariant* value);

// What the query "locale[@code = "<code>"]" finds below item, found by walking its children
// (cheaper than a query when every item of the file is asked for): the text of the first
// "locale" element whose "code" is code. S_FALSE when there is none.
HRESULT GetLocaleChildText(IXMLDOMNode* item, std::u16string_view code, BSTR* text);
// What the query "<name>/locale[@code = "<code>"]" finds below parent, found the same way.
HRESULT GetChildLocaleText(IXMLDOMNode* parent, std::u16string_view name, std::u16string_view code, BSTR* text);

}  // namespace k7140
