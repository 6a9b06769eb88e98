// Starting and closing a page with the view's function call.
#pragma once

#include "platform/automation/dispatch.h"

struct IXmlHandler : IDispatch {
    static constexpr IID kIid = MakeGuid("{35EEB491-A12D-458E-9821-E4FAC87CD347}");

    virtual HRESULT InitPage(BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* ok) = 0;
    virtual HRESULT ClosePage(VARIANT_BOOL* ok) = 0;
};
inline constexpr const IID& IID_IXmlHandler = IXmlHandler::kIid;
