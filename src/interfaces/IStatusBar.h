// The outside status-bar control "FdtDisplay.FdtStatusBarCtrl": state panes (1, 2) that show
// one of four pictures, and text panes (0x10000, 0x20000) with a text and a width.
#pragma once

#include "platform/automation/dispatch.h"

struct IStatusBar : IDispatch {
    static constexpr IID kIid = MakeGuid("{72548192-6B77-4D2D-B245-A863DF596EE3}");

    // The panes shown: state panes by their numbers (1 | 2), text panes by their bits.
    virtual HRESULT SetPanes(LONG panes) = 0;
    virtual HRESULT SetPaneWidth(LONG pane, LONG reserved, LONG width) = 0;
    virtual HRESULT SetPaneText(LONG pane, BSTR text) = 0;
    // A state pane's picture, 1 to 4.
    virtual HRESULT SetPaneState(LONG pane, LONG state) = 0;
};
inline constexpr const IID& IID_IStatusBar = IStatusBar::kIid;

// The status bar's class, registered under the ProgID "FdtDisplay.FdtStatusBarCtrl".
inline constexpr CLSID CLSID_FdtStatusBarCtrl = MakeGuid("{80617CEF-2DC3-49C9-B4E7-170EED4BB04C}");
inline constexpr char16_t kStatusBarProgId[] = u"FdtDisplay.FdtStatusBarCtrl";
