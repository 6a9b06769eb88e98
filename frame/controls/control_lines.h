// The frame's own view into its outside controls: the lines a control shows, so that the
// frame can print what a user would see in it.
#pragma once

#include "platform/automation/bstr.h"
#include "platform/com/unknown.h"

struct IControlLines : IUnknown {
    static constexpr IID kIid = MakeGuid("{1B4A025D-83DF-482C-B28C-3D51F77AFDD3}");

    // The control's lines, each ended by "\n".
    virtual HRESULT GetLines(BSTR* lines) = 0;
};
inline constexpr const IID& IID_IControlLines = IControlLines::kIid;
