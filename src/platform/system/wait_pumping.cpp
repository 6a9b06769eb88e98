#include "platform/system/wait_pumping.h"

DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs)
{
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(1, &handle, FALSE, timeoutMs, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0)
            return WAIT_OBJECT_0;
        if (wait != WAIT_OBJECT_0 + 1)
            return wait == WAIT_TIMEOUT ? WAIT_TIMEOUT : WAIT_FAILED;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
                return WAIT_OBJECT_0;
        }
    }
}
