// The module configuration of the device and the channel topology built from it.
#pragma once

#include "platform/automation/dispatch.h"

struct IModuleConfiguration : IDispatch {
    static constexpr IID kIid = MakeGuid("{35EEB492-A12D-458E-9821-E4FAC87CD347}");

    virtual HRESULT GetModuleConfiguration(BSTR* configuration) = 0;
    virtual HRESULT SetModuleConfiguration(BSTR configuration) = 0;
    virtual HRESULT GetChannelTopology(BSTR* references, BSTR* topology) = 0;
};
inline constexpr const IID& IID_IModuleConfiguration = IModuleConfiguration::kIid;
