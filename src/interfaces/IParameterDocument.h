// The PARAMETERS document of the changed parameters, and reading one into the data set.
#pragma once

#include "platform/automation/dispatch.h"

struct IParameterDocument : IDispatch {
    static constexpr IID kIid = MakeGuid("{41A61DEC-F2B4-4C75-95E9-01D277E7C9FB}");

    virtual HRESULT GetParameterDocument(BSTR* document) = 0;
    virtual HRESULT SetParameterDocument(BSTR document) = 0;
};
inline constexpr const IID& IID_IParameterDocument = IParameterDocument::kIid;
