#include "support/pump_until.h"

#include <algorithm>

#include "platform/system/system.h"
#include "platform/ui/active_object.h"

namespace k7140::test {

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // As a frame's loop: the active object has the first word on keys.
            if (TranslateThreadActiveObjectAccelerator(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (condition())
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return false;
        // A condition may also change on another thread without a message to this one,
        // so the wait looks again after a short slice.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - elapsed, 5), QS_ALLINPUT);
    }
}

}  // namespace k7140::test
