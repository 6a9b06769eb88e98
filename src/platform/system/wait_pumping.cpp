#include "platform/system/wait_pumping.h"

namespace {

// Milliseconds left until the deadline; INFINITE never runs out.
DWORD Remaining(DWORD start, DWORD timeoutMs)
{
    if (timeoutMs == INFINITE)
        return INFINITE;
    const DWORD elapsed = GetTickCount() - start;
    return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
}

}  // namespace

DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs)
{
    // The deadline is fixed at the start: a steady stream of messages (a cyclic read, a timer)
    // must not keep a wait for a lost answer going for ever.
    const DWORD start = GetTickCount();
    for (;;) {
        // A handle signalled already ends the wait before any message is served: a caller that
        // finds what it waits for done runs no loop.
        if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
            return WAIT_OBJECT_0;
        if (Remaining(start, timeoutMs) == 0)
            return WAIT_TIMEOUT;
        // What the queue holds already first: the wait below wakes only for input that came
        // after the thread last looked at its queue, and a loop this wait runs inside (one
        // dispatching the message that led here) may have looked at it since that came.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
                return WAIT_OBJECT_0;
            if (Remaining(start, timeoutMs) == 0)
                break;  // messages that keep coming are left for the caller's own loop
        }
        const DWORD remaining = Remaining(start, timeoutMs);
        if (remaining == 0)
            continue;
        const DWORD wait = MsgWaitForMultipleObjects(1, &handle, FALSE, remaining, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0)
            return WAIT_OBJECT_0;
        if (wait != WAIT_OBJECT_0 + 1)
            return wait == WAIT_TIMEOUT ? WAIT_TIMEOUT : WAIT_FAILED;
    }
}
