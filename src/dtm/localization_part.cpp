/*
 * Implements the DTM's translation, language, translate and about-file interfaces on top of one
 * TranslationDocument member. Most public methods pass their out parameters to ComBoundary and
 * forward to the document. Reloading loads the translation file, sets English and translates the
 * DTM's own texts; along that path only running out of memory counts as a failure. Selecting a
 * language first checks that the lcid is among the listed languages. It sets the language only
 * when the state control does not already report that lcid.
 */
#include "dtm/localization_part.h"

#include <string_view>

#include "dtm/diagnostic_reporter.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/code_page.h"
#include "platform/com/com_boundary.h"
#include "xml/dtm_translation.h"
#include "xml/memory_failure.h"
#include "xml/module_folders.h"
#include "xml/translation_file.h"

namespace k7140 {
namespace {

constexpr char16_t kAboutFileDefault[] = u"AboutFile.htm";
constexpr char16_t kAboutFilePath[] = u"localization/StringList/AboutFile";

// A name from the translation file names a file in the translation folder, nothing else:
// no folder separator, drive or parent step.
bool IsPlainFileName(std::u16string_view name)
{
    // Rejects empty names, any backslash, slash or colon, and any "..". For example, "About.htm"
    // passes, while "..\About.htm" and "C:About.htm" fail.
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string_view::npos &&
           name.find(u"..") == std::u16string_view::npos;
}

}  // namespace

XmlReportSink LocalizationPart::Reporter()
{
    // The sink holds this part's pointer, so it is only usable while the part lives; the narrow
    // text is converted before it is reported.
    return [this](std::string_view text) { ReportText(Members(), AnsiToWide(text)); };
}

HRESULT LocalizationPart::GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found)
{
    return ComBoundary([&]() -> HRESULT {
        return translation_.GetLocaleText(path, text, found);
    }, text, found);
}

HRESULT LocalizationPart::GetLanguageCount(LONG* count)
{
    return ComBoundary([&]() -> HRESULT {
        return translation_.GetLanguageCount(count);
    }, count);
}

HRESULT LocalizationPart::GetLanguageLcid(LONG index, ULONG* lcid)
{
    return ComBoundary([&]() -> HRESULT {
        return translation_.GetLanguageLcid(index, lcid);
    }, lcid);
}

HRESULT LocalizationPart::SetLanguage(LONG lcid, VARIANT_BOOL* set)
{
    return ComBoundary([&]() -> HRESULT {
        return translation_.SetLanguage(lcid, set);
    }, set);
}

HRESULT LocalizationPart::LoadTranslationDocument(BSTR xml, VARIANT_BOOL* loaded)
{
    return ComBoundary([&]() -> HRESULT {
        return translation_.LoadTranslationDocument(xml, loaded, Reporter());
    }, loaded);
}

HRESULT LocalizationPart::HasTranslation(BSTR path, VARIANT_BOOL* found)
{
    return ComBoundary([&]() -> HRESULT {
        return translation_.HasTranslation(path, found);
    }, found);
}

HRESULT LocalizationPart::LoadTranslationFile(VARIANT_BOOL* loaded, FileIdentity* file)
{
    // Unlike the public methods, this is not wrapped in ComBoundary; ReloadTranslation reaches it
    // through a wrapped call.
    return k7140::LoadTranslationFile(translation_, loaded, Reporter(), file);
}

HRESULT LocalizationPart::ReloadTranslation(VARIANT_BOOL* ok)
{
    return ComBoundary([&]() -> HRESULT {
        return ReloadTranslationFile(ok, nullptr);
    }, ok);
}

HRESULT LocalizationPart::UseLoadedTranslation(IXMLDOMDocument2* document)
{
    translation_.UseDocument(document);
    VARIANT_BOOL set = VARIANT_FALSE;
    // Any failure of SetLanguage other than running out of memory becomes S_OK, and, unlike a
    // reload, no texts are translated.
    return MemoryFailureOr(SetLanguage(kEnglishLcid, &set), S_OK);
}

HRESULT LocalizationPart::ReloadTranslationFile(VARIANT_BOOL* ok, FileIdentity* file)
{
    if (ok == nullptr)
        return E_POINTER;
    *ok = VARIANT_FALSE;  // a caller's preset never survives a failed load
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = LoadTranslationFile(&loaded, file);
    // A file that did not load returns the load's HRESULT, which may be S_OK, with *ok left false.
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return hr;
    // The language and the texts are the translation's; memory running out on the way fails
    // it, with the texts partly translated.
    VARIANT_BOOL set = VARIANT_FALSE;
    HRESULT done = SetLanguage(kEnglishLcid, &set);
    // Translate runs only when SetLanguage did not run out of memory; any other failure of either
    // step still ends with *ok true.
    if (!IsMemoryFailure(done))
        done = Translate(kEnglishLcid);
    if (IsMemoryFailure(done))
        return done;
    *ok = VARIANT_TRUE;
    return S_OK;
}

HRESULT LocalizationPart::IsTranslationAvailable(VARIANT_BOOL* available)
{
    return ComBoundary([&]() -> HRESULT {
        // Always reports a translation as available, whatever is loaded.
        if (available == nullptr)
            return E_POINTER;
        *available = VARIANT_TRUE;
        return S_OK;
    }, available);
}

HRESULT LocalizationPart::SelectLanguage(LONG lcid, VARIANT_BOOL* ok)
{
    return ComBoundary([&]() -> HRESULT {
        if (ok == nullptr)
            return E_POINTER;
        *ok = VARIANT_FALSE;
        LONG count = 0;
        HRESULT hr = GetLanguageCount(&count);
        if (FAILED(hr))
            return hr;
        // With no languages listed, the call succeeds with S_FALSE and *ok stays false.
        if (count == 0)
            return S_FALSE;
        bool listed = false;
        for (LONG index = 0; index < count && !listed; ++index) {
            ULONG listedLcid = 0;
            if (FAILED(hr = GetLanguageLcid(index, &listedLcid)))
                return hr;
            // The lcid is compared as unsigned, so a negative lcid matches a listed value with the
            // same bits; the loop stops at the first match.
            listed = listedLcid == static_cast<ULONG>(lcid);
        }
        if (!listed)
            return S_FALSE;
        LONG current = 0;
        const auto state = Query<IStateControl>();
        // A missing state control or a failed query does not block the change; only a current
        // language equal to lcid skips SetLanguage.
        if (state == nullptr || FAILED(state->GetLanguage(&current)) || current != lcid) {
            VARIANT_BOOL set = VARIANT_FALSE;
            hr = SetLanguage(lcid, &set);
            // SetLanguage may succeed without setting the language; then S_OK returns with *ok
            // still false.
            if (FAILED(hr) || set != VARIANT_TRUE)
                return hr;
        }
        *ok = VARIANT_TRUE;
        return S_OK;
    }, ok);
}

HRESULT LocalizationPart::Translate(LONG)
{
    return ComBoundary([&]() -> HRESULT {
        // The texts are those of the current language, whatever language the caller names.
        return TranslateDtmTexts(translation_, Identity());
    });
}

HRESULT LocalizationPart::GetAboutFilePath(BSTR* path)
{
    return ComBoundary([&]() -> HRESULT {
        if (path == nullptr)
            return E_POINTER;
        std::u16string name = kAboutFileDefault;
        ScopedBstr translated;
        VARIANT_BOOL found = VARIANT_FALSE;
        // A failed lookup, a path not found or a name that is not a plain file name all keep the
        // default name.
        if (SUCCEEDED(GetLocaleText(ScopedBstr(kAboutFilePath).Get(), translated.Receive(), &found)) &&
            found == VARIANT_TRUE && IsPlainFileName(translated.View()))
            name = translated.View();
        // The name is appended to the folder as it stands; no separator is added here.
        const std::u16string full = GetTranslationFolder() + name;
        *path = SysAllocStringLen(full.data(), static_cast<UINT>(full.size()));
        // A failed allocation gives E_OUTOFMEMORY with *path null.
        return *path != nullptr ? S_OK : E_OUTOFMEMORY;
    }, path);
}

}  // namespace k7140
