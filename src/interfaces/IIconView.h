// The dual interface of the IconView class.
#pragma once

#include "platform/automation/dispatch.h"

struct IIconView : IDispatch {
    static constexpr IID kIid = MakeGuid("{909FAFB3-6321-4738-9AFA-6264DDE070EA}");

    virtual HRESULT ShowHiddenPage(LONG page) = 0;
};
inline constexpr const IID& IID_IIconView = IIconView::kIid;
