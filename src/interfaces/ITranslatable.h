// An object that translates its own texts into a language.
#pragma once

#include "platform/automation/dispatch.h"

struct ITranslatable : IDispatch {
    static constexpr IID kIid = MakeGuid("{BFB27AC0-976A-11D7-909B-00105AD83182}");

    virtual HRESULT Translate(LONG languageId) = 0;
};
inline constexpr const IID& IID_ITranslatable = ITranslatable::kIid;
