#include "xml/translation_document.h"

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_variant.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// The languages with an lcid, as GetLanguageCount counts them and GetLanguageLcid indexes them.
constexpr char16_t kLanguagesWithLcid[] = u"localization/general/languages/language[@lcid]";
constexpr std::size_t kReportBytes = 4096;

HRESULT SelectLanguagesWithLcid(IXMLDOMDocument2* document, IXMLDOMNodeList** nodes)
{
    const ScopedBstr query(kLanguagesWithLcid);
    const HRESULT hr = document->selectNodes(query.Get(), nodes);
    return SUCCEEDED(hr) && *nodes == nullptr ? E_FAIL : hr;
}

void ReportInvalidFile(const XmlReportSink& report, std::u16string_view error)
{
    if (!report)
        return;
    char text[kReportBytes];
    _snprintf_s(text, sizeof text, _TRUNCATE, "Invalid translation file:\r\n%s", WideToAnsi(error).c_str());
    report(text);
}

// The XPath step to an item's locale child in language code: "locale[@code = "<code>"]",
// the code written as an XPath string literal whatever it holds.
std::u16string LocaleStep(std::u16string_view code)
{
    return u"locale[@code = " + XPathStringLiteral(code) + u"]";
}

}  // namespace

bool GetAttributeValue(IXMLDOMNode* node, BSTR name, ScopedVariant* value)
{
    return ReadAttributeValue(node, name, value) == S_OK;
}

HRESULT ReadAttributeValue(IXMLDOMNode* node, BSTR name, ScopedVariant* value)
{
    ComPtr<IXMLDOMElement> element;
    if (node == nullptr || FAILED(node->QueryInterface(IID_PPV_ARGS(element.GetAddressOf()))))
        return S_FALSE;
    const HRESULT hr = element->getAttribute(name, value->Receive());
    if (hr == E_OUTOFMEMORY)
        return hr;
    return hr == S_OK && value->type() == VT_BSTR ? S_OK : S_FALSE;
}

HRESULT GetLocaleChildText(IXMLDOMNode* item, std::u16string_view code, BSTR* text)
{
    if (item == nullptr || text == nullptr)
        return E_POINTER;
    static const ScopedBstr codeAttribute(u"code");
    return ForEachChildElement(item, u"locale", [&](IXMLDOMNode* locale) -> HRESULT {
        ScopedVariant value;
        const HRESULT read = ReadAttributeValue(locale, codeAttribute.Get(), &value);
        if (read != S_OK)
            return read;
        if (std::u16string_view(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) != code)
            return S_FALSE;
        const HRESULT hr = locale->get_text(text);
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT GetChildLocaleText(IXMLDOMNode* parent, std::u16string_view name, std::u16string_view code, BSTR* text)
{
    if (parent == nullptr || text == nullptr)
        return E_POINTER;
    return ForEachChildElement(parent, name, [&](IXMLDOMNode* child) { return GetLocaleChildText(child, code, text); });
}

HRESULT TranslationDocument::GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) const
{
    if (text == nullptr || found == nullptr)
        return E_INVALIDARG;
    *found = VARIANT_FALSE;
    if (path == nullptr)
        return E_INVALIDARG;
    if (document_ == nullptr)
        return E_FAIL;
    if (!code_)
        return S_FALSE;  // no language selected: nothing can match
    return GetLocaleNodeText(*code_, path, text, found);
}

HRESULT TranslationDocument::GetLocaleNodeText(std::u16string_view code, BSTR path, BSTR* text,
                                               VARIANT_BOOL* found) const
{
    if (path == nullptr || text == nullptr || found == nullptr)
        return E_INVALIDARG;
    *found = VARIANT_FALSE;
    if (document_ == nullptr)
        return E_FAIL;
    const ScopedBstr query(std::u16string(path, SysStringLen(path)) + u"/" + LocaleStep(code));
    ComPtr<IXMLDOMNode> node;
    const HRESULT hr = document_->selectSingleNode(query.Get(), node.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (node == nullptr)
        return S_FALSE;
    ScopedBstr value;
    const HRESULT read = node->get_text(value.Receive());
    if (FAILED(read))
        return read;
    *text = value.Release();
    *found = VARIANT_TRUE;
    return S_OK;
}

HRESULT TranslationDocument::GetLanguageCount(LONG* count) const
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    if (document_ == nullptr)
        return S_FALSE;
    ComPtr<IXMLDOMNodeList> languages;
    const HRESULT hr = SelectLanguagesWithLcid(document_.Get(), languages.GetAddressOf());
    return FAILED(hr) ? hr : languages->get_length(count);
}

HRESULT TranslationDocument::GetLanguageLcid(LONG index, ULONG* lcid) const
{
    if (lcid == nullptr)
        return E_POINTER;
    if (document_ == nullptr)
        return S_FALSE;
    if (index < 0)
        return E_FAIL;
    ComPtr<IXMLDOMNodeList> languages;
    HRESULT hr = SelectLanguagesWithLcid(document_.Get(), languages.GetAddressOf());
    if (FAILED(hr))
        return hr;
    LONG count = 0;
    if (FAILED(hr = languages->get_length(&count)))
        return hr;
    if (index >= count)
        return E_FAIL;
    ComPtr<IXMLDOMNode> language;
    if (FAILED(languages->get_item(index, language.GetAddressOf())) || language == nullptr)
        return E_FAIL;
    ScopedVariant value;
    const ScopedBstr attribute(u"@lcid");
    if (FAILED(GetXmlNodeValue(language.Get(), attribute.Get(), value.Receive(), VT_UI4)))
        return E_FAIL;
    *lcid = value.Get().ulVal;
    return S_OK;
}

HRESULT TranslationDocument::SetLanguage(LONG lcid, VARIANT_BOOL* set)
{
    if (set == nullptr)
        return E_POINTER;
    *set = VARIANT_FALSE;
    if (document_ == nullptr)
        return E_FAIL;
    const std::string number = std::to_string(lcid);
    const ScopedBstr query(std::u16string(kLanguagePath) + u"[@lcid = \"" +
                           std::u16string(number.begin(), number.end()) + u"\"]");
    ComPtr<IXMLDOMNode> language;
    HRESULT hr = document_->selectSingleNode(query.Get(), language.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (language == nullptr)
        return S_FALSE;
    const ScopedBstr attribute(kLanguageCodeAttribute);
    ComPtr<IXMLDOMNode> code;
    if (FAILED(hr = language->selectSingleNode(attribute.Get(), code.GetAddressOf())))
        return hr;
    if (code == nullptr)
        return S_FALSE;
    ScopedVariant value;
    if (FAILED(code->get_nodeValue(value.Receive())) || value.type() != VT_BSTR)
        return E_FAIL;
    const BSTR text = value.Get().bstrVal;
    code_ = std::u16string(text == nullptr ? u"" : text, SysStringLen(text));
    *set = VARIANT_TRUE;
    return S_OK;
}

HRESULT TranslationDocument::LoadTranslationDocument(BSTR xml, VARIANT_BOOL* loaded, const XmlReportSink& report)
{
    if (loaded == nullptr)
        return E_POINTER;
    *loaded = VARIANT_FALSE;
    ComPtr<IXMLDOMDocument2> created;
    HRESULT hr = CreateDOMDocument(IID_IXMLDOMDocument2, reinterpret_cast<void**>(created.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL parsed = VARIANT_FALSE;
    hr = created->loadXML(xml, &parsed);
    if (SUCCEEDED(hr) && parsed == VARIANT_TRUE) {
        document_ = created;
        *loaded = VARIANT_TRUE;
        return S_OK;
    }
    // A parse that ran out of memory is no invalid file.
    if (hr == E_OUTOFMEMORY)
        return hr;
    // The parse error in the handler's words; the previous document stays in use.
    FdtXmlHandlerImpl handler(report);
    ScopedBstr error;
    hr = handler.GetParseError(created.Get(), error.Receive());
    if (hr == E_OUTOFMEMORY)
        return hr;
    if (SUCCEEDED(hr))
        ReportInvalidFile(report, error.View());
    return E_FAIL;
}

HRESULT TranslationDocument::HasTranslation(BSTR path, VARIANT_BOOL* found) const
{
    if (found == nullptr)
        return E_POINTER;
    *found = VARIANT_FALSE;
    if (path == nullptr)
        return E_INVALIDARG;
    if (document_ == nullptr)
        return E_FAIL;
    ComPtr<IXMLDOMNode> node;
    const HRESULT hr = document_->selectSingleNode(path, node.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (node == nullptr)
        return S_FALSE;
    *found = VARIANT_TRUE;
    return S_OK;
}

HRESULT TranslationDocument::SelectTranslationNodes(BSTR path, IXMLDOMNodeList** nodes) const
{
    if (nodes == nullptr)
        return E_POINTER;
    *nodes = nullptr;
    if (document_ == nullptr)
        return E_FAIL;
    const HRESULT hr = document_->selectNodes(path, nodes);
    if (FAILED(hr))
        return hr;
    return *nodes == nullptr ? E_FAIL : S_OK;
}

}  // namespace k7140
