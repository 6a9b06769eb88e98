// The frame's container site of one hosted user interface: its client site, in-place site,
// control site and ambient properties (user mode, the button-face background, en-US).
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/ui/ole_control.h"

namespace frame {

// A new site in the frame window, handing out frame as its in-place frame.
ComPtr<IOleClientSite> MakeControlSite(HWND frameWindow, IOleInPlaceFrame* frame);
// The frame's in-place frame: its window, and the active object it keeps for its loop.
ComPtr<IOleInPlaceFrame> MakeInPlaceFrame(HWND frameWindow);

}  // namespace frame
