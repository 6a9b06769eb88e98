#include "pageframework/fit_to_parent.h"

#include "platform/ui/window.h"

namespace k7140 {

SIZE FitPageToParent(HWND page)
{
    RECT parent{};
    GetWindowRect(GetParent(page), &parent);
    const SIZE area{parent.right - parent.left, parent.bottom - parent.top};
    RECT client{};
    if (GetClientRect(page, &client)) {
        client.right = client.left + area.cx;
        client.bottom = client.top + area.cy;
        const auto style = static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(page, GWL_EXSTYLE));
        // Only a window that is no child window can have a menu; a page has none.
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
        SetWindowPos(page, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                     SWP_NOZORDER | SWP_NOMOVE);
    }
    return area;
}

}  // namespace k7140
