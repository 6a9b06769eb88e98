// The device check's own reads: the worker reads the connected device's ids with the ticket
// the DTM gave it with the check. Only a read carrying the ticket of the check running now
// reaches a device the check has not accepted; any other is an online read.
#pragma once

#include "platform/automation/dispatch.h"

struct IDeviceCheckAccess : IDispatch {
    static constexpr IID kIid = MakeGuid("{7FC3697B-72B5-41CD-8DCC-7ED843785B7D}");

    virtual HRESULT ReadForDeviceCheck(VARIANT ticket, VARIANT id, VARIANT* value) = 0;
};
inline constexpr const IID& IID_IDeviceCheckAccess = IDeviceCheckAccess::kIid;
