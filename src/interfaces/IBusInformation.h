// The device's place on the bus, read from and written to the DTM-internal parameters.
#pragma once

#include "platform/automation/dispatch.h"

struct IBusInformation : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187FD-E852-452E-B82D-2A98B6549F78}");

    virtual HRESULT GetBusInformation(BSTR* element, VARIANT_BOOL* ok) = 0;
    virtual HRESULT SetBusInformation(IUnknown* document, VARIANT_BOOL* done) = 0;
};
inline constexpr const IID& IID_IBusInformation = IBusInformation::kIid;
