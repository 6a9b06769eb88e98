// The frame's audit trail: transactions and their entries.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmAuditTrailEvents : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1479-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR document) = 0;
    virtual HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmAuditTrailEvents = IDtmAuditTrailEvents::kIid;
