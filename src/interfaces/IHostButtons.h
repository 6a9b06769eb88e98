// The buttons of a page-hosting view, by index: 0 OK, 1 Close (Cancel), 2 Apply, 3 Help.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/ui/window_types.h"

struct IHostButtons : IDispatch {
    static constexpr IID kIid = MakeGuid("{3E7A51C5-8D02-4B6F-A9E3-5C1D7F20B846}");

    // The button's window (null when the view has no such button).
    virtual HRESULT GetButtonWindow(LONG index, HWND* window) = 0;
    virtual HRESULT EnableButton(LONG index, BOOL enable) = 0;
    virtual HRESULT ShowButton(LONG index, BOOL show) = 0;
    // The window text in the ANSI code page; a null text empties it.
    virtual HRESULT SetButtonText(LONG index, BSTR text) = 0;
};
inline constexpr const IID& IID_IHostButtons = IHostButtons::kIid;
