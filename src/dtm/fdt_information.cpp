// IDtmInformation: what the DTM tells the frame about itself.
#include "dtm/fdt_services_part.h"
#include "dtm/information_document.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "resources/html_resources.h"
#include "xml/format_bstr.h"
#include "xml/memory_failure.h"
#include "xml/module_folders.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr char16_t kDisplayName[] = u"Norvel K71.40 DTM";
constexpr char16_t kIconFile[] = u"K7140PaDtm.ico";
constexpr char16_t kDataTypesNamespace[] = u"x-schema:FDTDataTypesSchema.xml";
constexpr LONG kNodeElement = 1;

// Builds an fdt:SupportedLanguages element with one fdt:LanguageId child per translation, each
// carrying its LCID as the languageId attribute. The first failing step ends the loop, and that
// HRESULT is returned.
HRESULT NewLanguageList(ITranslationSource* source, LONG count, IXMLDOMDocument* document, ComPtr<IXMLDOMNode>* list)
{
    HRESULT hr = document->createNode(ScopedVariant(kNodeElement), ScopedBstr(u"fdt:SupportedLanguages"),
                                      ScopedBstr(kDataTypesNamespace), list->GetAddressOf());
    // The loop runs only while hr has succeeded, so a failed createNode skips it entirely.
    for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        ULONG lcid = 0;
        ComPtr<IXMLDOMNode> language;
        if (FAILED(hr = source->GetLanguageLcid(i, &lcid)) ||
            FAILED(hr = AppendXmlElement(document, list->Get(), ScopedBstr(u"fdt:LanguageId"),
                                         ScopedBstr(kDataTypesNamespace), language.GetAddressOf())))
            break;
        // The LCID's decimal digits are ASCII, so widening each char is exact: LCID 1033 becomes
        // u"1033".
        const std::string digits = std::to_string(lcid);
        hr = SetXmlAttribute(document, language.Get(), ScopedBstr(u"languageId"),
                             ScopedVariant(std::u16string(digits.begin(), digits.end())));
    }
    return hr;
}

}  // namespace

// Returns a new BSTR that the caller owns. It is nullptr when the resource is absent or the
// allocation fails.
BSTR LoadHtmlResource(UINT id)
{
    const std::string_view bytes = FindHtmlResource(id);
    if (bytes.data() == nullptr)
        return nullptr;
    const std::u16string text = AnsiToWide(bytes);
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

HRESULT BuildInformationDocument(std::u16string* document)
{
    ScopedBstr information, deviceTypeTemplate, gsd;
    information.Reset(LoadHtmlResource(kInformationTemplateId));
    deviceTypeTemplate.Reset(LoadHtmlResource(kDeviceTypeTemplateId));
    gsd.Reset(LoadHtmlResource(kGsdTextId));
    // If any of the three texts is empty, the whole document fails with E_FAIL rather than being
    // built with holes.
    if (information.Length() == 0 || deviceTypeTemplate.Length() == 0 || gsd.Length() == 0)
        return E_FAIL;
    // Both inserted texts are escaped for their attributes: the GSD's quotes and line breaks
    // survive every load and save of the document, and a folder name may hold markup.
    const std::u16string icon = EscapedXmlText(GetDocumentsFolder() + kIconFile);
    ScopedBstr deviceTypes, text;
    // The device-type template is filled first, with the escaped GSD text and the icon path. The
    // information template then takes the display name and that result, so the second format
    // depends on the first having succeeded.
    HRESULT hr = FormatBstr(deviceTypes.Receive(), deviceTypeTemplate.Get(), EscapedXmlText(gsd.View()).c_str(),
                            icon.c_str());
    if (SUCCEEDED(hr))
        hr = FormatBstr(text.Receive(), information.Get(), kDisplayName, deviceTypes.Get());
    if (FAILED(hr))
        return hr;
    *document = std::u16string(text.View());
    return S_OK;
}

// Replaces the template's fdt:SupportedLanguages under the first fdt:DtmDeviceType with the
// translation source's list. The text is written only at the end, so any earlier return leaves it
// as it came. A missing source or handler gives S_FALSE.
HRESULT AddSupportedLanguages(ITranslationSource* source, FdtXmlHandlerImpl* handler, std::u16string* text)
{
    if (text == nullptr)
        return E_POINTER;
    LONG count = 0;
    if (source == nullptr || handler == nullptr)
        return S_FALSE;
    HRESULT hr = source->GetLanguageCount(&count);
    // A language count of zero or less leaves the template's list in place.
    if (FAILED(hr) || count <= 0)
        return MemoryFailureOr(hr, S_FALSE);
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = handler->LoadXMLDocument(ScopedBstr(*text), document.GetAddressOf(), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return MemoryFailureOr(hr, S_FALSE);
    ComPtr<IXMLDOMNode> languages, deviceType, old, inserted, removed;
    hr = NewLanguageList(source, count, document.Get(), &languages);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = document->selectSingleNode(ScopedBstr(u"FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType"),
                                               deviceType.GetAddressOf())) ||
        deviceType == nullptr ||
        FAILED(hr = deviceType->selectSingleNode(ScopedBstr(u"fdt:SupportedLanguages"), old.GetAddressOf())) ||
        old == nullptr)
        return FAILED(hr) ? hr : E_FAIL;
    // The old node goes in as a VT_UNKNOWN variant without AddRef and is never cleared. The old
    // ComPtr keeps it alive across insertBefore, and no reference is released twice.
    VARIANT before;
    VariantInit(&before);
    before.vt = VT_UNKNOWN;
    before.punkVal = old.Get();
    // Inserting before removing puts the new list at the old one's place among its siblings.
    if (FAILED(hr = deviceType->insertBefore(languages.Get(), before, inserted.GetAddressOf())) ||
        FAILED(hr = deviceType->removeChild(old.Get(), removed.GetAddressOf())))
        return hr;
    ScopedBstr xml;
    if (FAILED(hr = document->get_xml(xml.Receive())))
        return hr;
    *text = std::u16string(xml.View());
    return S_OK;
}

HRESULT FdtServicesPart::GetInformation(BSTR* dtmInformation)
{
    return ComBoundary([&]() -> HRESULT {
        // Outside states 6 to 12 the answer is S_FALSE, given even before the null check, and the
        // out pointer is left untouched.
        const LONG state = Members().state;
        if (state < 6 || state > 12)
            return S_FALSE;
        if (dtmInformation == nullptr)
            return E_INVALIDARG;
        *dtmInformation = nullptr;
        std::u16string document;
        // The result of AddSupportedLanguages is checked only for memory failure. S_FALSE or any
        // other failure keeps the document as built here.
        HRESULT hr = BuildInformationDocument(&document);
        if (FAILED(hr))
            return hr;
        // The template's own list of languages stays where the translation's cannot be had, but
        // for want of memory.
        if (IsMemoryFailure(hr = AddSupportedLanguages(Query<ITranslationSource>().Get(), Members().xmlHandler.get(), &document)))
            return hr;
        *dtmInformation = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
        // A failed allocation reports E_OUTOFMEMORY, with the out pointer left null.
        return *dtmInformation != nullptr ? S_OK : E_OUTOFMEMORY;
    }, dtmInformation);
}

}  // namespace k7140
