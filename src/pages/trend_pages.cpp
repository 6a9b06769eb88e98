#include "pages/trend_pages.h"

#include <algorithm>

namespace k7140 {

namespace {

constexpr int kChart = 4319;
constexpr int kChartMargin = 7;
constexpr int kChartShrink = 18;  // the margins and the chart's own border

const bool kJoined[] = {
    JoinObjectMap<Page_process_yt>(),
    JoinObjectMap<Page_process_yt2>(),
};

}  // namespace

HRESULT Page_process_yt::SetFirstShowPending()
{
    firstShowPending_ = true;
    return S_OK;
}

HRESULT Page_process_yt::FitToParent()
{
    HWND page = Window();
    RECT parent{};
    GetWindowRect(GetParent(page), &parent);
    const int width = parent.right - parent.left;
    const int height = parent.bottom - parent.top;
    RECT client{};
    if (GetClientRect(page, &client)) {
        client.right = client.left + width;
        client.bottom = client.top + height;
        const auto style = static_cast<DWORD>(GetWindowLongW(page, GWL_STYLE));
        const auto exStyle = static_cast<DWORD>(GetWindowLongW(page, GWL_EXSTYLE));
        AdjustWindowRectEx(&client, style, FALSE, exStyle);  // a child window has no menu
        SetWindowPos(page, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                     SWP_NOZORDER | SWP_NOMOVE);
    }
    // An area of 18 pixels or less leaves the chart without width or height, never less.
    MoveWindow(GetDlgItem(page, kChart), kChartMargin, kChartMargin, std::max(0, width - kChartShrink),
               std::max(0, height - kChartShrink), TRUE);
    return S_OK;
}

}  // namespace k7140
