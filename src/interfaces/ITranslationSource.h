// Texts of the translation file in the current language.
#pragma once

#include "platform/automation/dispatch.h"

struct ITranslationSource : IDispatch {
    static constexpr IID kIid = MakeGuid("{7A2E43D0-9033-11D7-9094-00105AD83182}");

    virtual HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) = 0;
    virtual HRESULT GetLanguageCount(LONG* count) = 0;
    virtual HRESULT GetLanguageLcid(LONG index, ULONG* lcid) = 0;
    virtual HRESULT SetLanguage(LONG lcid, VARIANT_BOOL* set) = 0;
    virtual HRESULT LoadTranslationDocument(BSTR xml, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT HasTranslation(BSTR path, VARIANT_BOOL* found) = 0;
};
inline constexpr const IID& IID_ITranslationSource = ITranslationSource::kIid;
