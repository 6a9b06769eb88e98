// The one way tests wait: dispatch the calling thread's messages until a condition holds.
#pragma once

#include <functional>

#include "platform/com/wintypes.h"

namespace k7140::test {

// Dispatches every message of the calling thread (so calls into its apartment are served),
// offering keys to the thread's in-place active object first, as a frame's loop does, until
// condition() is true; false when the time-out passes first. The time-out only stops
// a test that would otherwise hang: it is never what a test measures. Two minutes, since on
// two cores shared with a few times as many busy processes a sanitized upload or a view's
// opening takes well over the twenty seconds it once was; still short of ctest's time-out.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 120000);

}  // namespace k7140::test
