// A page or view being shown: the default colours again, and at the first show the control
// windows of the rows and the small state indicators beside the chosen controls.
#include "pageframework/page_framework.h"

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// The dialog's client origin on the screen, found with a short-lived probe window.
POINT DialogOrigin(HWND dialog, HINSTANCE module)
{
    POINT origin{0, 0};
    HWND probe = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, 0, 0, 10, 10, dialog, nullptr, module, nullptr);
    RECT rect{};
    if (probe != nullptr && GetWindowRect(probe, &rect))
        origin = {rect.left, rect.top};
    if (probe != nullptr)
        DestroyWindow(probe);
    return origin;
}

// The text height of the font a control draws with; -1 where no device context could be had.
LONG TextHeight(HWND control)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HDC dc = GetDC(control);
    if (dc == nullptr)
        return -1;
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (old != nullptr)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

}  // namespace

void PageFramework::SendWindowMessage(HWND window, HFONT font, BOOL redraw)
{
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

void PageFramework::PrepareShownRows(WPARAM show)
{
    if (show != 0)
        ResetColourScheme();
    if (show != 1 || !firstShowPending_)
        return;
    HWND dialog = FrameworkWindow();
    const POINT origin = DialogOrigin(dialog, FrameworkModule());
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    // An indicator that could not be measured for want of memory is made at the next show.
    bool whole = true;
    for (ParameterMapRow& row : map_.Rows()) {
        row.controlWindow = row.controlId != 0 ? GetDlgItem(dialog, row.controlId) : nullptr;
        if (row.indicatorFlag != 1)
            continue;
        // A repeated first show makes the indicator anew, never a second one beside it.
        if (row.indicatorWindow != nullptr) {
            DestroyWindow(row.indicatorWindow);
            row.indicatorWindow = nullptr;
        }
        RECT rect{};
        if (row.controlWindow == nullptr || !GetWindowRect(row.controlWindow, &rect))
            continue;
        const LONG height = TextHeight(row.controlWindow);
        if (height < 0) {
            whole = false;
            continue;
        }
        const int x = rect.right - origin.x + height / 4;
        const int y = rect.top - origin.y + (rect.bottom - rect.top - height) / 2;
        row.indicatorWindow = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, x, y, height / 2, height, dialog, nullptr,
                                              FrameworkModule(), nullptr);
        if (row.indicatorWindow == nullptr)
            continue;
        SendWindowMessage(row.indicatorWindow, dialogFont, TRUE);
        ShowWindow(row.indicatorWindow, SW_SHOWNORMAL);
    }
    firstShowPending_ = !whole;
}

LRESULT PageFramework::OnShowWindow(UINT, WPARAM show, LPARAM, BOOL&)
{
    PrepareShownRows(show);
    return 0;
}

}  // namespace k7140
