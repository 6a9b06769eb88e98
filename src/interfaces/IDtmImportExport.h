// The FDT import and export of the data set's values as a PARAMETERS document in a stream.
#pragma once

#include "platform/automation/dispatch.h"

struct IStream;

struct IDtmImportExport : IDispatch {
    static constexpr IID kIid = MakeGuid("{036D148E-387B-11D4-86E1-00E0987270B9}");

    virtual HRESULT Export(IStream* stream, VARIANT_BOOL* result) = 0;
    virtual HRESULT Import(IStream* stream, VARIANT_BOOL* result) = 0;
};
inline constexpr const IID& IID_IDtmImportExport = IDtmImportExport::kIid;
