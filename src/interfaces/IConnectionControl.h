// Connecting to and disconnecting from the device (called by the worker).
#pragma once

#include "platform/automation/dispatch.h"

struct IConnectionControl : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187FC-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT ConnectDevice(VARIANT_BOOL* started) = 0;
    virtual HRESULT DisconnectDevice(VARIANT_BOOL* done) = 0;
};
inline constexpr const IID& IID_IConnectionControl = IConnectionControl::kIid;
