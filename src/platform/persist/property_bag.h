// Property bags: named VARIANT values an object saves itself into, with an error log
// that collects what went wrong per property.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/com/unknown.h"

struct IErrorLog : IUnknown {
    static constexpr IID kIid = MakeGuid("{3127CA40-446E-11CE-8135-00AA004BB851}");

    virtual HRESULT AddError(LPCOLESTR propertyName, EXCEPINFO* error) = 0;
};
inline constexpr const IID& IID_IErrorLog = IErrorLog::kIid;

struct IPropertyBag : IUnknown {
    static constexpr IID kIid = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");

    // *value's type on entry asks for that type (VT_EMPTY: the stored type).
    virtual HRESULT Read(LPCOLESTR propertyName, VARIANT* value, IErrorLog* errorLog) = 0;
    virtual HRESULT Write(LPCOLESTR propertyName, VARIANT* value) = 0;
};
inline constexpr const IID& IID_IPropertyBag = IPropertyBag::kIid;
