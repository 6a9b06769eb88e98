// The progress bar: a range, a position and the two colours a page may give it.
#include <algorithm>
#include <utility>

#include "platform/ui/commctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 10;
    COLORREF bar = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
};

int SetPosition(HWND window, int position)
{
    auto* state = StateOf<ProgressState>(window);
    const int old = state->position;
    state->position = std::clamp(position, state->low, std::max(state->low, state->high));
    if (state->position != old)
        InvalidateRect(window, nullptr, TRUE);
    return old;
}

LRESULT ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        auto* state = StateOf<ProgressState>(window);
        const LRESULT old = MAKELRESULT(static_cast<WORD>(state->low), static_cast<WORD>(state->high));
        if (message == PBM_SETRANGE) {
            state->low = LOWORD(static_cast<DWORD>(lParam));
            state->high = HIWORD(static_cast<DWORD>(lParam));
        } else {
            state->low = static_cast<int>(static_cast<INT_PTR>(wParam));
            state->high = static_cast<int>(lParam);
        }
        SetPosition(window, state->position);
        return old;
    }
    case PBM_GETRANGE: {
        auto* state = StateOf<ProgressState>(window);
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
            *range = PBRANGE{state->low, state->high};
        return wParam != 0 ? state->low : state->high;
    }
    case PBM_SETPOS:
        return SetPosition(window, static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_GETPOS:
        return StateOf<ProgressState>(window)->position;
    case PBM_DELTAPOS:
        return SetPosition(window, StateOf<ProgressState>(window)->position + static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_SETSTEP:
        return std::exchange(StateOf<ProgressState>(window)->step, static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_STEPIT: {
        auto* state = StateOf<ProgressState>(window);
        int next = state->position + state->step;
        if (next > state->high)
            next = state->low + (next - state->high);
        return SetPosition(window, next);
    }
    case PBM_SETBARCOLOR:
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(std::exchange(StateOf<ProgressState>(window)->bar, static_cast<COLORREF>(lParam)));
    case PBM_SETBKCOLOR:
        InvalidateRect(window, nullptr, TRUE);
        return static_cast<LRESULT>(std::exchange(StateOf<ProgressState>(window)->back, static_cast<COLORREF>(lParam)));
    case PBM_GETBARCOLOR:
        return static_cast<LRESULT>(StateOf<ProgressState>(window)->bar);
    case PBM_GETBKCOLOR:
        return static_cast<LRESULT>(StateOf<ProgressState>(window)->back);
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(PROGRESS_CLASS, &ProgressProc), true);

}  // namespace
}  // namespace platform_ui
