// IEnumVARIANT: the enumerator of a collection's items as VARIANTs, which an automation
// collection hands out for its _NewEnum.
#pragma once

#include "platform/automation/variant.h"
#include "platform/com/unknown.h"

struct IEnumVARIANT : IUnknown {
    static constexpr IID kIid = MakeGuid("{00020404-0000-0000-C000-000000000046}");

    // Copies up to count items into items (each an initialised VARIANT the caller clears) and
    // moves on; *fetched (may be null when count is 1) receives how many. S_FALSE when fewer
    // than count were left.
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    // Moves on by count items; S_FALSE when fewer were left.
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};
inline constexpr const IID& IID_IEnumVARIANT = IEnumVARIANT::kIid;
