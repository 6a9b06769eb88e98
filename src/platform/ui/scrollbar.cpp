// Scroll bars: the ScrollBar control and the bars of windows with WS_HSCROLL / WS_VSCROLL,
// and ScrollWindowEx. A scroll bar tells its owner (WM_HSCROLL / WM_VSCROLL) what the user
// did and never moves itself: the owner sets the new position.
#include <algorithm>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr int kArrow = 16;
constexpr int kMinimumThumb = 8;

struct ScrollBarControl : ControlState {
    ScrollState bar{0, 0, 0, 0, 0};
    bool tracking = false;
    bool pressed = false;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
bool IsVertical(HWND window) { return (StyleOf(window) & SBS_VERT) != 0; }

// The bar a call names, or null.
ScrollState* BarOf(HWND window, int bar)
{
    if (bar == SB_CTL)
        return IsClass(window, WC_SCROLLBAR) ? &StateOf<ScrollBarControl>(window)->bar : nullptr;
    if (bar != SB_HORZ && bar != SB_VERT)
        return nullptr;
    const auto found = FindOwn(window);
    return found ? &found->bars[bar] : nullptr;
}

int LargestPosition(const ScrollState& bar)
{
    const int page = static_cast<int>(bar.page);
    return std::max(bar.minimum, bar.maximum - std::max(page - 1, 0));
}

void Apply(ScrollState& bar, const SCROLLINFO& info)
{
    if ((info.fMask & SIF_RANGE) != 0) {
        bar.minimum = info.nMin;
        bar.maximum = std::max(info.nMin, info.nMax);
    }
    if ((info.fMask & SIF_PAGE) != 0)
        bar.page = std::min<UINT>(info.nPage, static_cast<UINT>(bar.maximum - bar.minimum + 1));
    if ((info.fMask & SIF_POS) != 0)
        bar.position = info.nPos;
    bar.position = std::clamp(bar.position, bar.minimum, LargestPosition(bar));
}

// Where the thumb lies along the control's length, and how long it is.
struct Thumb {
    int start;
    int length;
};

Thumb ThumbOf(HWND window, const ScrollState& bar)
{
    RECT client{};
    GetClientRect(window, &client);
    const int length = IsVertical(window) ? client.bottom : client.right;
    const int track = std::max(0, length - 2 * kArrow);
    const int range = bar.maximum - bar.minimum + 1;
    const int thumb = bar.page == 0 ? kMinimumThumb
                                    : std::clamp(static_cast<int>(track * static_cast<long long>(bar.page) / range),
                                                 kMinimumThumb, std::max(kMinimumThumb, track));
    const int travel = std::max(0, track - thumb);
    const int span = std::max(1, LargestPosition(bar) - bar.minimum);
    return Thumb{kArrow + static_cast<int>(travel * static_cast<long long>(bar.position - bar.minimum) / span), thumb};
}

int PositionAt(HWND window, const ScrollState& bar, int along)
{
    const Thumb thumb = ThumbOf(window, bar);
    RECT client{};
    GetClientRect(window, &client);
    const int length = IsVertical(window) ? client.bottom : client.right;
    const int travel = std::max(1, length - 2 * kArrow - thumb.length);
    const int offset = std::clamp(along - kArrow - thumb.length / 2, 0, travel);
    return bar.minimum + static_cast<int>((LargestPosition(bar) - bar.minimum) * static_cast<long long>(offset) / travel);
}

void Tell(HWND window, WORD code, int position = 0)
{
    HWND owner = GetParent(window);
    if (owner == nullptr)
        return;
    SendMessageW(owner, IsVertical(window) ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(window));
}

LRESULT ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, static_cast<int>(static_cast<INT_PTR>(wParam)), 0};
        ScrollState& bar = StateOf<ScrollBarControl>(window)->bar;
        const int old = bar.position;
        Apply(bar, info);
        return old;
    }
    case SBM_GETPOS:
        return StateOf<ScrollBarControl>(window)->bar.position;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO info{sizeof(info), SIF_RANGE, static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam),
                        0, 0, 0};
        ScrollState& bar = StateOf<ScrollBarControl>(window)->bar;
        const int old = bar.position;
        Apply(bar, info);
        return old;
    }
    case SBM_GETRANGE: {
        const ScrollState& bar = StateOf<ScrollBarControl>(window)->bar;
        if (wParam != 0)
            *reinterpret_cast<int*>(wParam) = bar.minimum;
        if (lParam != 0)
            *reinterpret_cast<int*>(lParam) = bar.maximum;
        return 0;
    }
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (info == nullptr)
            return 0;
        ScrollState& bar = StateOf<ScrollBarControl>(window)->bar;
        Apply(bar, *info);
        if (wParam != 0)
            InvalidateRect(window, nullptr, TRUE);
        return bar.position;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (info == nullptr)
            return FALSE;
        const ScrollState& bar = StateOf<ScrollBarControl>(window)->bar;
        if ((info->fMask & SIF_RANGE) != 0) {
            info->nMin = bar.minimum;
            info->nMax = bar.maximum;
        }
        if ((info->fMask & SIF_PAGE) != 0)
            info->nPage = bar.page;
        if ((info->fMask & SIF_POS) != 0)
            info->nPos = bar.position;
        if ((info->fMask & SIF_TRACKPOS) != 0)
            info->nTrackPos = bar.trackPosition;
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        auto* state = StateOf<ScrollBarControl>(window);
        RECT client{};
        GetClientRect(window, &client);
        const int along = IsVertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const int length = IsVertical(window) ? client.bottom : client.right;
        const Thumb thumb = ThumbOf(window, state->bar);
        SetCapture(window);
        state->pressed = true;
        if (along < kArrow) {
            Tell(window, SB_LINEUP);
        } else if (along >= length - kArrow) {
            Tell(window, SB_LINEDOWN);
        } else if (along < thumb.start) {
            Tell(window, SB_PAGEUP);
        } else if (along >= thumb.start + thumb.length) {
            Tell(window, SB_PAGEDOWN);
        } else {
            state->tracking = true;
            state->bar.trackPosition = state->bar.position;
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        auto* state = StateOf<ScrollBarControl>(window);
        if (!state->tracking)
            return 0;
        const int along = IsVertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        state->bar.trackPosition = PositionAt(window, state->bar, along);
        Tell(window, SB_THUMBTRACK, state->bar.trackPosition);
        return 0;
    }
    case WM_LBUTTONUP: {
        auto* state = StateOf<ScrollBarControl>(window);
        if (!state->pressed)
            return 0;
        state->pressed = false;
        const bool tracked = std::exchange(state->tracking, false);
        if (GetCapture() == window)
            ReleaseCapture();
        if (tracked)
            Tell(window, SB_THUMBPOSITION, state->bar.trackPosition);
        Tell(window, SB_ENDSCROLL);
        return 0;
    }
    case WM_KEYDOWN: {
        WORD code = 0xFFFF;
        switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code != 0xFFFF)
            Tell(window, code);
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            Tell(window, SB_ENDSCROLL);
        return 0;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_SCROLLBAR, &ScrollBarProc), true);

}  // namespace
}  // namespace platform_ui

using namespace platform_ui;

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (info == nullptr)
        return 0;
    if (bar == SB_CTL)
        return IsClass(window, WC_SCROLLBAR)
                   ? static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)))
                   : 0;
    ScrollState* state = BarOf(window, bar);
    if (state == nullptr)
        return 0;
    Apply(*state, *info);
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
    return state->position;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (info == nullptr)
        return FALSE;
    if (bar == SB_CTL)
        return IsClass(window, WC_SCROLLBAR) &&
                       SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0
                   ? TRUE
                   : FALSE;
    const ScrollState* state = BarOf(window, bar);
    if (state == nullptr)
        return FALSE;
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = state->minimum;
        info->nMax = state->maximum;
    }
    if ((info->fMask & SIF_PAGE) != 0)
        info->nPage = state->page;
    if ((info->fMask & SIF_POS) != 0)
        info->nPos = state->position;
    if ((info->fMask & SIF_TRACKPOS) != 0)
        info->nTrackPos = state->trackPosition;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    SCROLLINFO old{sizeof(old), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &old))
        return 0;
    const SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return old.nPos;
}

int GetScrollPos(HWND window, int bar)
{
    SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    const SCROLLINFO info{sizeof(info), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SCROLLINFO check{sizeof(check), SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(window, bar, &check))
        return FALSE;
    SetScrollInfo(window, bar, &info, redraw);
    return TRUE;
}

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT*, HRGN, LPRECT updateRect, UINT flags)
{
    const auto found = FindOwn(window);
    if (!found)
        return 0;  // ERROR
    if ((flags & SW_SCROLLCHILDREN) != 0) {
        const std::vector<HWND> children = found->children;
        for (HWND child : children) {
            const auto moving = Find(child);
            if (!moving)
                continue;
            RECT overlap{};
            if (scroll != nullptr && !IntersectRect(&overlap, scroll, &moving->rect))
                continue;
            OffsetRect(&moving->rect, dx, dy);
            SendMessageW(child, WM_MOVE, 0,
                         MAKELPARAM(static_cast<WORD>(moving->rect.left), static_cast<WORD>(moving->rect.top)));
        }
    }
    if ((flags & SW_INVALIDATE) != 0)
        found->needsPaint = true;
    if (updateRect != nullptr)
        GetClientRect(window, updateRect);
    return 2;  // SIMPLEREGION
}
