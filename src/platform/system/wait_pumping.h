// The wait of a thread that must keep its window messages and incoming calls moving while it
// waits for one handle.
#pragma once

#include "platform/system/system.h"

// Waits for `handle` with MsgWaitForMultipleObjects (QS_ALLINPUT); on input removes and
// dispatches every queued message, testing the handle without waiting after each one.
// Each new wait gets the full time-out. Answers WAIT_OBJECT_0 when the handle was
// signalled, WAIT_TIMEOUT when a wait timed out, WAIT_FAILED when a wait failed.
DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs);
