// Reads and writes of one parameter that wait for the device's answer.
#pragma once

#include "platform/automation/dispatch.h"

struct ISyncDeviceCommunication : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187FF-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT ReadParameterSync(VARIANT id, VARIANT_BOOL* done) = 0;
    virtual HRESULT WriteParameterSync(VARIANT id, VARIANT value, VARIANT_BOOL* done) = 0;
};
inline constexpr const IID& IID_ISyncDeviceCommunication = ISyncDeviceCommunication::kIid;
