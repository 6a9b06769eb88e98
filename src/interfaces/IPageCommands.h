// Host commands of a page or view, and its connection to the frame, called by the DTM.
#pragma once

#include "platform/automation/dispatch.h"

struct IPageCommands : IDispatch {
    static constexpr IID kIid = MakeGuid("{1AADB901-C6A7-11D7-90C7-00105AD83182}");

    virtual HRESULT ExecuteCommand(VARIANT command, VARIANT* result) = 0;
    virtual HRESULT ReservedCommand(VARIANT command, VARIANT data) = 0;
    virtual HRESULT SetFrame(IUnknown* frame) = 0;
};
inline constexpr const IID& IID_IPageCommands = IPageCommands::kIid;
