// What a user would see of a window and everything in it, as text: one line per visible
// window, indented by its depth: its class, id, quoted text and state (disabled, read-only,
// checked, focus, default, selection, colour, indicator, tooltip). A window that hosts an
// ActiveX control names the control and lists the control's own lines beneath it.
#pragma once

#include <string>

#include "platform/ui/window_types.h"

namespace frame {

std::string RenderWindowTree(HWND root);
// The lines of the outside control a host window holds, each ended by "\n"; empty when it
// holds none or the control shows no lines.
std::string HostedControlLines(HWND host);

}  // namespace frame
