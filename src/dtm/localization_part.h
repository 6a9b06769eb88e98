// The localization part of the DTM object: the translation file and its languages, the
// DTM's own translated texts and the path of its about file.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/ITranslationSource.h"
#include "interfaces/ILanguageSupport.h"
#include "interfaces/ITranslatable.h"
#include "interfaces/IAboutInformation.h"
#include "xml/translation_document.h"
#include "xml/translation_file.h"

namespace k7140 {

class LocalizationPart : public DispatchImpl<ITranslationSource>, public DispatchImpl<ILanguageSupport>, public DispatchImpl<ITranslatable>, public DispatchImpl<IAboutInformation>, protected DtmPart {
public:
    // ITranslationSource
    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) override;
    HRESULT GetLanguageCount(LONG* count) override;
    HRESULT GetLanguageLcid(LONG index, ULONG* lcid) override;
    HRESULT SetLanguage(LONG lcid, VARIANT_BOOL* set) override;
    HRESULT LoadTranslationDocument(BSTR xml, VARIANT_BOOL* loaded) override;
    HRESULT HasTranslation(BSTR path, VARIANT_BOOL* found) override;
    // ILanguageSupport
    HRESULT ReloadTranslation(VARIANT_BOOL* ok) override;
    HRESULT IsTranslationAvailable(VARIANT_BOOL* available) override;
    HRESULT SelectLanguage(LONG lcid, VARIANT_BOOL* ok) override;
    // ITranslatable
    HRESULT Translate(LONG languageId) override;
    // IAboutInformation
    HRESULT GetAboutFilePath(BSTR* path) override;

protected:
    // Loads "K7140PA_Translation.xml" from the translation folder; a missing or broken file
    // is reported and keeps the document loaded before. The identity of the file loaded goes
    // to *file when given.
    HRESULT LoadTranslationFile(VARIANT_BOOL* loaded, FileIdentity* file = nullptr);
    // ReloadTranslation, telling which file it loaded.
    HRESULT ReloadTranslationFile(VARIANT_BOOL* ok, FileIdentity* file);
    // What ReloadTranslation does with a document parsed before, but for the translation of
    // the DTM's texts, which the caller takes from where the document's other user left it.
    HRESULT UseLoadedTranslation(IXMLDOMDocument2* document);
    IXMLDOMDocument2* TranslationInUse() const { return translation_.Document(); }

private:
    XmlReportSink Reporter();

    TranslationDocument translation_;
};

}  // namespace k7140
