// The frame's user dialog: shows a user-message document and answers with the chosen button.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtDialog : IDispatch {
    static constexpr IID kIid = MakeGuid("{15C19931-6161-11D4-A0A9-005004011A04}");

    virtual HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) = 0;
};
inline constexpr const IID& IID_IFdtDialog = IFdtDialog::kIid;
