#include <algorithm>
#include <utility>
#include <cstdlib>

#include "platform/system/threads.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

// Frame sizes of the classic look.
constexpr int kCaption = 19;
constexpr int kThickFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;
constexpr int kClientEdge = 2;
constexpr int kStaticEdge = 1;
constexpr int kScrollBar = 16;

// The frame around the client area, without scroll bars.
RECT FrameInsets(DWORD style, DWORD exStyle)
{
    int frame = 0;
    if ((style & WS_THICKFRAME) != 0)
        frame = kThickFrame;
    else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0)
        frame = kDialogFrame;
    else if ((style & WS_BORDER) != 0)
        frame = kBorder;
    if ((exStyle & WS_EX_CLIENTEDGE) != 0)
        frame += kClientEdge;
    if ((exStyle & WS_EX_STATICEDGE) != 0)
        frame += kStaticEdge;
    RECT insets{frame, frame, frame, frame};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += kCaption;
    return insets;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The screen position of a window's client origin; (0, 0) for no window (the screen).
POINT ClientOrigin(HWND handle)
{
    const auto window = Find(handle);
    if (!window)
        return POINT{0, 0};
    const RECT client = ClientRectOnScreen(*window);
    return POINT{client.left, client.top};
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible, enabled child under a screen point, letting it through windows that
// call themselves transparent.
HWND DeepestChildAt(HWND handle, POINT screen)
{
    const auto window = Find(handle);
    if (!window)
        return handle;
    const std::vector<HWND> children = window->children;
    for (HWND child : children) {
        const auto candidate = Find(child);
        if (!candidate || (candidate->style & WS_VISIBLE) == 0 || !Contains(WindowRectOnScreen(*candidate), screen))
            continue;
        if ((candidate->style & WS_DISABLED) != 0)
            return handle;
        // The children come first: a transparent window (a static) still passes the point
        // on to the windows inside it.
        const HWND deepest = DeepestChildAt(child, screen);
        if (deepest != child)
            return deepest;
        if (candidate->thread == GetCurrentThreadId() &&
            SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
                HTTRANSPARENT)
            continue;
        return child;
    }
    return handle;
}

void MarkForPainting(HWND handle, bool invalid, bool children)
{
    const auto window = Find(handle);
    if (!window)
        return;
    window->needsPaint = invalid;
    if (children)
        for (HWND child : window->children)
            MarkForPainting(child, invalid, true);
}

}  // namespace

RECT NonClientInsets(DWORD style, DWORD exStyle)
{
    RECT insets = FrameInsets(style, exStyle);
    if ((style & WS_VSCROLL) != 0)
        insets.right += kScrollBar;
    if ((style & WS_HSCROLL) != 0)
        insets.bottom += kScrollBar;
    return insets;
}

RECT WindowRectOnScreen(const Window& window)
{
    RECT rect = window.rect;
    if (window.parent != nullptr) {
        const POINT origin = ClientOrigin(window.parent);
        rect.left += origin.x;
        rect.right += origin.x;
        rect.top += origin.y;
        rect.bottom += origin.y;
    }
    return rect;
}

RECT ClientRectOnScreen(const Window& window)
{
    const RECT rect = WindowRectOnScreen(window);
    const RECT insets = NonClientInsets(window.style, window.exStyle);
    RECT client{rect.left + insets.left, rect.top + insets.top, rect.right - insets.right, rect.bottom - insets.bottom};
    client.right = std::max(client.left, client.right);
    client.bottom = std::max(client.top, client.bottom);
    return client;
}

}  // namespace platform_ui

using namespace platform_ui;

BOOL ShowWindow(HWND window, int command)
{
    const auto found = FindOwn(window);
    if (!found)
        return FALSE;
    const bool wasVisible = (found->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!IsWindow(window))
            return wasVisible ? TRUE : FALSE;
        if (show) {
            found->style |= WS_VISIBLE;
        } else {
            found->style &= ~WS_VISIBLE;
            // The focus does not stay in a window that is hidden: it goes to the parent.
            HWND focus = GetFocus();
            if (focus != nullptr && (focus == window || IsChild(window, focus)))
                SetFocus((found->style & WS_CHILD) != 0 ? found->parent : nullptr);
        }
        found->needsPaint = true;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    auto found = Find(window);
    while (found) {
        if ((found->style & WS_VISIBLE) == 0)
            return FALSE;
        if ((found->style & WS_CHILD) == 0 || found->parent == nullptr)
            return TRUE;
        found = Find(found->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    const auto found = FindOwn(window);
    if (!found)
        return FALSE;
    const bool wasDisabled = (found->style & WS_DISABLED) != 0;
    if (wasDisabled == (enable == FALSE))
        return wasDisabled ? TRUE : FALSE;
    if (!enable) {
        SendMessageW(window, WM_CANCELMODE, 0, 0);
        HWND focus = GetFocus();
        if (focus != nullptr && (focus == window || IsChild(window, focus)))
            SetFocus(nullptr);
        found->style |= WS_DISABLED;
    } else {
        found->style &= ~WS_DISABLED;
    }
    found->needsPaint = true;
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    const auto found = Find(window);
    return found && (found->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    const auto found = Find(window);
    if (!found || rect == nullptr)
        return FALSE;
    *rect = WindowRectOnScreen(*found);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    const auto found = Find(window);
    if (!found || rect == nullptr)
        return FALSE;
    const RECT client = ClientRectOnScreen(*found);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    const auto found = FindOwn(window);
    if (!found)
        return FALSE;
    WINDOWPOS position{window, insertAfter, x, y, std::max(0, cx), std::max(0, cy), flags};
    if ((flags & SWP_NOSENDCHANGING) == 0)
        SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (!IsWindow(window))
        return FALSE;
    const RECT before = found->rect;
    if ((position.flags & SWP_NOMOVE) == 0) {
        found->rect.right = position.x + Width(found->rect);
        found->rect.bottom = position.y + Height(found->rect);
        found->rect.left = position.x;
        found->rect.top = position.y;
    }
    if ((position.flags & SWP_NOSIZE) == 0) {
        found->rect.right = found->rect.left + position.cx;
        found->rect.bottom = found->rect.top + position.cy;
    }
    if ((position.flags & SWP_SHOWWINDOW) != 0)
        found->style |= WS_VISIBLE;
    if ((position.flags & SWP_HIDEWINDOW) != 0)
        found->style &= ~WS_VISIBLE;
    if ((position.flags & SWP_NOZORDER) == 0) {
        if (insertAfter == HWND_TOPMOST)
            found->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            found->exStyle &= ~WS_EX_TOPMOST;
        std::vector<HWND>* siblings = nullptr;
        std::shared_ptr<Window> parent;
        if (found->parent != nullptr && (parent = Find(found->parent)))
            siblings = &parent->children;
        if (siblings != nullptr && std::find(siblings->begin(), siblings->end(), insertAfter) != siblings->end()) {
            std::erase(*siblings, window);
            siblings->insert(std::find(siblings->begin(), siblings->end(), insertAfter) + 1, window);
        } else if (siblings != nullptr) {
            std::erase(*siblings, window);
            if (insertAfter == HWND_BOTTOM)
                siblings->push_back(window);
            else
                siblings->insert(siblings->begin(), window);
        }
    }
    if (before.left == found->rect.left && before.top == found->rect.top)
        position.flags |= SWP_NOMOVE;
    if (Width(before) == Width(found->rect) && Height(before) == Height(found->rect))
        position.flags |= SWP_NOSIZE;
    if ((flags & SWP_NOREDRAW) == 0)
        found->needsPaint = true;
    position.x = found->rect.left;
    position.y = found->rect.top;
    position.cx = Width(found->rect);
    position.cy = Height(found->rect);
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    if ((from != nullptr && !IsWindow(from)) || (to != nullptr && !IsWindow(to)))
        return 0;
    const POINT a = ClientOrigin(from);
    const POINT b = ClientOrigin(to);
    const LONG dx = a.x - b.x;
    const LONG dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    if (!IsWindow(window) || point == nullptr)
        return FALSE;
    MapWindowPoints(window, nullptr, point, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    if (!IsWindow(window) || point == nullptr)
        return FALSE;
    MapWindowPoints(nullptr, window, point, 1);
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (rect == nullptr)
        return FALSE;
    const RECT insets = FrameInsets(style, exStyle);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

HWND WindowFromPoint(POINT point)
{
    for (HWND top : TopLevelWindows()) {
        const auto window = Find(top);
        if (window && (window->style & WS_VISIBLE) != 0 && Contains(WindowRectOnScreen(*window), point))
            return (window->style & WS_DISABLED) != 0 ? top : DeepestChildAt(top, point);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    const auto window = Find(parent);
    if (!window)
        return nullptr;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    if (!Contains(WindowRectOnScreen(*window), screen))
        return nullptr;
    for (HWND child : window->children)
        if (const auto candidate = Find(child); candidate && Contains(WindowRectOnScreen(*candidate), screen))
            return child;
    return parent;
}

BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT flags)
{
    if (window == nullptr)
        return TRUE;
    if (!Find(window))
        return FALSE;
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    if ((flags & RDW_INVALIDATE) != 0)
        MarkForPainting(window, true, children);
    else if ((flags & RDW_VALIDATE) != 0)
        MarkForPainting(window, false, children);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    if (window == nullptr)
        return TRUE;
    const auto found = Find(window);
    if (!found)
        return FALSE;
    found->needsPaint = true;
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*)
{
    const auto found = Find(window);
    if (!found)
        return FALSE;
    found->needsPaint = false;
    return TRUE;
}

BOOL UpdateWindow(HWND window) { return IsWindow(window); }

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL)
{
    const auto found = Find(window);
    if (!found)
        return FALSE;
    if (rect != nullptr) {
        *rect = RECT{};
        if (found->needsPaint)
            GetClientRect(window, rect);
    }
    return found->needsPaint ? TRUE : FALSE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (rect == nullptr)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL IsRectEmpty(const RECT* rect)
{
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point) { return rect != nullptr && Contains(*rect, point) ? TRUE : FALSE; }

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b)
{
    if (out == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT{};
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    // Rounds half away from zero.
    long long result = (std::llabs(product) + std::llabs(static_cast<long long>(denominator)) / 2) /
                       std::llabs(static_cast<long long>(denominator));
    if ((product < 0) != (denominator < 0))
        result = -result;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kThickFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kClientEdge;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    default: return 0;
    }
}
