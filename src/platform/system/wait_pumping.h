// The wait of a thread that must keep its window messages and incoming calls moving while it
// waits for one handle.
#pragma once

#include "platform/system/system.h"

// Waits for `handle` with MsgWaitForMultipleObjects (QS_ALLINPUT); before each wait removes
// and dispatches every queued message, those queued before the call too, testing the handle
// without waiting after each one.
// The time-out counts from the call (INFINITE waits for ever), however many messages arrive
// meanwhile. Answers WAIT_OBJECT_0 when the handle was signalled, WAIT_TIMEOUT when the time
// ran out, WAIT_FAILED when a wait failed.
DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs);
