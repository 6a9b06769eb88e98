// Loading the translation file and choosing its language.
#pragma once

#include "platform/automation/dispatch.h"

struct ILanguageSupport : IDispatch {
    static constexpr IID kIid = MakeGuid("{67C35690-A8A1-11D7-90AE-00105AD83182}");

    virtual HRESULT ReloadTranslation(VARIANT_BOOL* ok) = 0;
    virtual HRESULT IsTranslationAvailable(VARIANT_BOOL* available) = 0;
    virtual HRESULT SelectLanguage(LONG lcid, VARIANT_BOOL* ok) = 0;
};
inline constexpr const IID& IID_ILanguageSupport = ILanguageSupport::kIid;
