// The module a process channel belongs to.
#pragma once

#include "platform/automation/dispatch.h"

struct IChannelModule : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187A9-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT GetModuleName(BSTR* name) = 0;
    virtual HRESULT GetModuleIndex(LONG* index) = 0;
    virtual HRESULT SetModuleIndex(LONG index) = 0;
};
inline constexpr const IID& IID_IChannelModule = IChannelModule::kIid;
