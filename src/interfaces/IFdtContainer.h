// The frame's container of a DTM: save requests, the data-set lock and the schema folder.
#pragma once

#include "platform/automation/dispatch.h"

struct IFdtContainer : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D1487-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetXmlSchemaPath(BSTR* path) = 0;
};
inline constexpr const IID& IID_IFdtContainer = IFdtContainer::kIid;
