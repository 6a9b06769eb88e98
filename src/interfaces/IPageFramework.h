// The page framework of a page or view: the DTM's state, messages and notifications,
// attaching the DTM. The framework's own operations follow these in the same table.
#pragma once

#include "platform/automation/dispatch.h"

struct IPageFramework : IDispatch {
    static constexpr IID kIid = MakeGuid("{A923F040-7716-11D7-801F-00010209F22F}");

    virtual HRESULT SetDtmState(LONG state) = 0;
    virtual HRESULT OnFrameworkMessage(BSTR text) = 0;
    virtual HRESULT HostMessage(VARIANT code, BSTR text, VARIANT data) = 0;
    virtual HRESULT HostNotify(VARIANT code, VARIANT data) = 0;
    virtual HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) = 0;
    virtual HRESULT DetachDtm(VARIANT_BOOL* detached) = 0;
    virtual HRESULT OnHostMessage(ULONG code, BSTR text, VARIANT data) = 0;
    virtual HRESULT OnHostNotification(ULONG code, VARIANT data) = 0;
};
inline constexpr const IID& IID_IPageFramework = IPageFramework::kIid;
// A page answers IPageFramework under this second id as well.
inline constexpr IID IID_IPageFrameworkAlias = MakeGuid("{1AADB900-C6A7-11D7-90C7-00105AD83182}");
