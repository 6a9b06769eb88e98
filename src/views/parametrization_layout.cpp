// The Parametrization view's layout: the tree on the left, the page area with scroll bars for
// a page larger than it, the buttons under it and the status bar at the bottom.
#include <algorithm>

#include "interfaces/IHostedPage.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "views/parametrization.h"

namespace k7140 {
namespace {

constexpr int kBarThickness = 16;
// The page area keeps this many pixels of its size for its border.
constexpr int kBorder = 4;

SIZE SizeOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The position within 0 ... max(0, page size - visible).
LONG Clamped(LONG position, LONG pageSize, LONG visible)
{
    return std::clamp(position, LONG{0}, std::max(LONG{0}, pageSize - visible));
}

void SetRange(HWND bar, LONG pageSize, LONG visible, LONG position)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = pageSize;
    info.nPage = static_cast<UINT>(std::max(LONG{0}, visible + 1));
    info.nPos = position;
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
}

}  // namespace

void Parametrization::LayoutView()
{
    HWND view = Window();
    if (view == nullptr)
        return;
    RECT client{};
    GetClientRect(view, &client);
    const LONG width = client.right;
    const LONG height = client.bottom;
    const LONG y0 = SizeOf(DialogItem(kParametrizationBannerId)).cy + 18;

    MoveWindow(Tree(), 0, y0, treeWidth_ - 5, height - y0 - kStatusBarHeight, TRUE);

    LONG w = width - treeWidth_;
    LONG h = height - y0 - 80;
    bool horizontal = false;
    bool vertical = false;
    if (w - kBorder < currentSize_.cx) {
        horizontal = true;
        h -= kBarThickness;
        if (h - kBorder < currentSize_.cy) {
            vertical = true;
            w -= kBarThickness;
        }
    } else if (h - kBorder < currentSize_.cy) {
        vertical = true;
        w -= kBarThickness;
        if (w - kBorder < currentSize_.cx) {
            horizontal = true;
            h -= kBarThickness;
        }
    }
    const bool room = w >= kBorder && h >= kBorder;
    HWND area = PageArea();
    if (room) {
        MoveWindow(area, treeWidth_, y0, w, h, TRUE);
        ShowWindow(area, SW_SHOW);
    } else {
        ShowWindow(area, SW_HIDE);
    }
    HWND horizontalBar = DialogItem(horizontalBarId_);
    HWND verticalBar = DialogItem(verticalBarId_);
    if (horizontal && room) {
        MoveWindow(horizontalBar, treeWidth_, y0 + h - 1, w, kBarThickness, TRUE);
        ShowWindow(horizontalBar, SW_SHOW);
    } else {
        ShowWindow(horizontalBar, SW_HIDE);
    }
    if (vertical && room) {
        MoveWindow(verticalBar, treeWidth_ + w, y0 - 1, kBarThickness, h, TRUE);
        ShowWindow(verticalBar, SW_SHOW);
    } else {
        ShowWindow(verticalBar, SW_HIDE);
    }

    const SIZE areaSize = SizeOf(area);
    const POINT visible{areaSize.cx - kBorder, areaSize.cy - kBorder};
    scroll_ = {Clamped(scroll_.x, currentSize_.cx, visible.x), Clamped(scroll_.y, currentSize_.cy, visible.y)};
    SetRange(horizontalBar, currentSize_.cx, visible.x, scroll_.x);
    SetRange(verticalBar, currentSize_.cy, visible.y, scroll_.y);
    MoveContents(scroll_);

    for (LONG index = 0; index < PageCount(); ++index) {
        ComPtr<IHostedPage> hosted;
        if (IPropertyPage* page = Page(index);
            page != nullptr && SUCCEEDED(page->QueryInterface(IID_PPV_ARGS(hosted.GetAddressOf()))))
            hosted->FitToParent();
    }

    const SIZE button = SizeOf(DialogItem(kViewOkId));
    const LONG x0 = width - treeWidth_ < 3 * button.cx + 48 ? treeWidth_ + 2
                                                              : treeWidth_ + (width - 3 * button.cx - treeWidth_ - 44) / 2;
    const LONG y = height - button.cy - 39;
    buttonOrigin_ = {x0, y};
    const int buttons[] = {kViewOkId, kViewCancelId, kViewApplyId};
    for (int at = 0; at < 3; ++at) {
        HWND control = DialogItem(buttons[at]);
        if (y < y0) {
            ShowWindow(control, SW_HIDE);
            continue;
        }
        MoveWindow(control, x0 + at * (button.cx + 22), y, button.cx, button.cy, TRUE);
        ShowWindow(control, SW_SHOW);
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE);
    }
    if (HWND bar = statusBar_.Window()) {
        MoveWindow(bar, 0, height - kStatusBarHeight, width, kStatusBarHeight, FALSE);
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE);
    }
}

void Parametrization::MoveContents(POINT position)
{
    const LONG dx = applied_.x - position.x;
    const LONG dy = applied_.y - position.y;
    applied_ = position;
    if (dx == 0 && dy == 0)
        return;
    HWND area = PageArea();
    const SIZE size = SizeOf(area);
    const RECT clip{0, 0, size.cx - kBorder, size.cy - kBorder};
    ScrollWindowEx(area, dx, dy, nullptr, &clip, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
}

void Parametrization::OnScroll(int bar, WORD code, WORD thumb)
{
    const SIZE area = SizeOf(PageArea());
    const bool horizontal = bar == SB_HORZ;
    const LONG visible = (horizontal ? area.cx : area.cy) - kBorder;
    const LONG pageSize = horizontal ? currentSize_.cx : currentSize_.cy;
    LONG position = horizontal ? scroll_.x : scroll_.y;
    switch (code) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= visible; break;
    case SB_PAGEDOWN: position += visible; break;
    case SB_THUMBTRACK: position = thumb; break;
    default: break;
    }
    // Never below 0, also for a page smaller than the area.
    position = Clamped(position, pageSize, visible);
    POINT next = scroll_;
    (horizontal ? next.x : next.y) = position;
    if (next.x == scroll_.x && next.y == scroll_.y)
        return;
    scroll_ = next;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(DialogItem(horizontal ? horizontalBarId_ : verticalBarId_), SB_CTL, &info, TRUE);
    MoveContents(scroll_);
}

}  // namespace k7140
