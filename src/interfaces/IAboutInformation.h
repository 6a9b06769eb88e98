// The path of the DTM's about file.
#pragma once

#include "platform/automation/dispatch.h"

struct IAboutInformation : IDispatch {
    static constexpr IID kIid = MakeGuid("{6024FEA2-65D3-11D7-8010-00010209F22F}");

    virtual HRESULT GetAboutFilePath(BSTR* path) = 0;
};
inline constexpr const IID& IID_IAboutInformation = IAboutInformation::kIid;
