// The device check's own interface: the worker reads the connected device's ids with the
// ticket the DTM gave it with the check, and gives its verdict with the same ticket. Only a
// read carrying the ticket of the check running now reaches a device the check has not
// accepted; any other is an online read. Only a verdict carrying that ticket counts.
#pragma once

#include "platform/automation/dispatch.h"

// The verdicts of GiveDeviceCheckVerdict.
inline constexpr ULONG kDeviceAccepted = 0;
inline constexpr ULONG kDeviceForeign = 1;        // with the device text
inline constexpr ULONG kDeviceNotIdentified = 2;  // the check could not read the device's ids

struct IDeviceCheckAccess : IDispatch {
    static constexpr IID kIid = MakeGuid("{7FC3697B-72B5-41CD-8DCC-7ED843785B7D}");

    virtual HRESULT ReadForDeviceCheck(VARIANT ticket, VARIANT id, VARIANT* value) = 0;
    // S_OK when the ticket is the current check's and the verdict is taken; S_FALSE, changing
    // nothing, for any other ticket (a check a newer connection made stale ends quietly).
    virtual HRESULT GiveDeviceCheckVerdict(VARIANT ticket, VARIANT verdict, VARIANT deviceText) = 0;
};
inline constexpr const IID& IID_IDeviceCheckAccess = IDeviceCheckAccess::kIid;
