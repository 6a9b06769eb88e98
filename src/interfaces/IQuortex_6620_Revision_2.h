// The DTM's own dispatch interface and its COM identity.
#pragma once

#include "platform/automation/dispatch.h"

struct IQuortex_6620_Revision_2 : IDispatch {
    static constexpr IID kIid = MakeGuid("{2A790137-662F-4DA4-A38E-D267D61AD85B}");

    // 1 while the frame has the data set locked, else 0.
    virtual HRESULT GetLockState(LONG* pbLocked) = 0;
    virtual HRESULT OnlineParamUpload() = 0;
    virtual HRESULT StopOnlineParamUpload() = 0;
};
inline constexpr const IID& IID_IQuortex_6620_Revision_2 = IQuortex_6620_Revision_2::kIid;
