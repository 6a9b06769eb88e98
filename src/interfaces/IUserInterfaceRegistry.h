// Registration of the DTM's open views and pages.
#pragma once

#include "platform/automation/dispatch.h"

struct IUserInterfaceRegistry : IDispatch {
    static constexpr IID kIid = MakeGuid("{0599B4C8-561B-4D6A-9F95-A4FD233E0254}");

    virtual HRESULT RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags) = 0;
    virtual HRESULT UnregisterUserInterface(BSTR invokeId) = 0;
};
inline constexpr const IID& IID_IUserInterfaceRegistry = IUserInterfaceRegistry::kIid;
