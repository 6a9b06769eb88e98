// An information page as the views host it.
#pragma once

#include "platform/automation/dispatch.h"

struct IHostedPage : IDispatch {
    static constexpr IID kIid = MakeGuid("{F75363E1-7632-4460-B4CD-0F77322B4793}");

    virtual HRESULT SetFirstShowPending() = 0;
    virtual HRESULT FitToParent() = 0;
};
inline constexpr const IID& IID_IHostedPage = IHostedPage::kIid;
