// The trend pages' dialogs: one trend chart each, started from its settings stream.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"
#include "resources/trend_chart_data.h"

namespace k7140 {

using namespace page_dialog;

namespace {

constexpr DialogItemTemplate TrendChartItem(WORD id, const char16_t* name, short cx, short cy)
{
    DialogItemTemplate chart = OutsideControl(id, kTrendChartClass, 10, 10, cx, cy);
    chart.text = name;
    return chart;
}

constexpr DialogItemTemplate kBothOutputsItems[] = {TrendChartItem(4319, u"Val_yt_1", 105, 90)};
constexpr DialogItemTemplate kSecondOutputItems[] = {TrendChartItem(4320, u"Val_yt_2", 210, 180)};

}  // namespace

std::span<const PageDialogEntry> TrendPageDialogs()
{
    // The charts' settings streams are made at first use, so the templates are too.
    static const DialogInitEntry bothInit[] = {InitEntry(4319, TrendChartData(TrendChart::BothOutputs))};
    static const DialogInitEntry secondInit[] = {InitEntry(4320, TrendChartData(TrendChart::SecondOutput))};
    static const DialogTemplate both = PageTemplate(121, 106, kBothOutputsItems, bothInit);
    static const DialogTemplate second = PageTemplate(231, 201, kSecondOutputItems, secondInit);
    static const PageDialogEntry dialogs[] = {{486, &both}, {126, &second}};
    return dialogs;
}

}  // namespace k7140
