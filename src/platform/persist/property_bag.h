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

// A property bag kept in memory, as the shell's property bag on memory: names compare
// without regard to case; Read converts to the type asked for and logs what it cannot give.
HRESULT SHCreatePropertyBagOnMemory(DWORD mode, REFIID riid, void** bag);

// One entry of an error log made by CreateErrorLog.
struct ErrorLogEntry {
    const OLECHAR* propertyName;
    SCODE scode;
};

// An error log that keeps every AddError; IErrorLogEntries reads them back.
struct IErrorLogEntries : IUnknown {
    static constexpr IID kIid = MakeGuid("{1F7B1C52-9E30-4C4B-A1B6-5D0E2B7A3C11}");

    virtual ULONG Count() = 0;
    // The entry at index (0 = first added); E_INVALIDARG past the end. The name lives as long as the log.
    virtual HRESULT Entry(ULONG index, ErrorLogEntry* entry) = 0;
};
inline constexpr const IID& IID_IErrorLogEntries = IErrorLogEntries::kIid;

HRESULT CreateErrorLog(REFIID riid, void** log);
