#include "pages/trend_pages.h"

#include <algorithm>

#include "pageframework/fit_to_parent.h"
#include "platform/com/com_boundary.h"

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
    return ComBoundary([&]() -> HRESULT {
        firstShowPending_ = true;
        return S_OK;
    });
}

HRESULT Page_process_yt::FitToParent()
{
    return ComBoundary([&]() -> HRESULT {
        HWND page = Window();
        const SIZE area = FitPageToParent(page);
        const int width = area.cx;
        const int height = area.cy;
        // An area of 18 pixels or less leaves the chart without width or height, never less.
        MoveWindow(GetDlgItem(page, kChart), kChartMargin, kChartMargin, std::max(0, width - kChartShrink),
                   std::max(0, height - kChartShrink), TRUE);
        return S_OK;
    });
}

}  // namespace k7140
