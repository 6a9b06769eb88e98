// A hosted page filling the area its view gives it: the parent window's size.
#pragma once

#include "platform/ui/window_types.h"

namespace k7140 {

// Sizes the page's window so that its client area is the parent window's size (the page's
// styles taken into account); answers that size, which the page lays its control out in.
SIZE FitPageToParent(HWND page);

}  // namespace k7140
