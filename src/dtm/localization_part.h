// The localization part of the DTM object: the translation file and its languages.
//
// Until its behaviour is built, every operation answers E_NOTIMPL.
#pragma once

#include "dtm/dtm_part.h"
#include "interfaces/ITranslationSource.h"
#include "interfaces/ILanguageSupport.h"
#include "interfaces/ITranslatable.h"
#include "interfaces/IAboutInformation.h"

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
};

}  // namespace k7140
