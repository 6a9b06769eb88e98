// A page-sized dialog of 100 controls made from its template and destroyed again: the
// views make and keep about fifty such pages, so this must stay below a millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

// Thirty-three lines of label, value and unit, as the pages lay them out, and a group box.
std::vector<DialogItemTemplate> HundredItems()
{
    std::vector<DialogItemTemplate> items;
    for (int line = 0; line < 33; ++line) {
        const short y = static_cast<short>(10 + 20 * line);
        const WORD id = static_cast<WORD>(1000 + 3 * line);
        items.push_back({static_cast<WORD>(id + 1), WC_STATIC, u"func1_LIMIT_HI_HI", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0,
                         10, y, 100, 12});
        if (line % 2 == 0)
            items.push_back({id, WC_EDIT, u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 120, y, 100, 12});
        else
            items.push_back({id, WC_COMBOBOX, u"", WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 120, y,
                             100, 120});
        items.push_back({static_cast<WORD>(id + 2), WC_STATIC, u"", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 232, y, 40, 12});
    }
    items.push_back({900, WC_BUTTON, u"Limits", WS_VISIBLE | BS_GROUPBOX, 0, 5, 5, 280, 680});
    return items;
}

void BM_HundredControlDialogMadeAndDestroyed(benchmark::State& state)
{
    static const std::vector<DialogItemTemplate> items = HundredItems();
    const DialogTemplate dialogTemplate{WS_POPUP | DS_SETFONT, 0, 0, 0, 290, 690, nullptr, 8, u"MS Sans Serif", items,
                                        {}};
    for (auto _ : state) {
        HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(dialog);
        DestroyWindow(dialog);
    }
    state.counters["controls"] = static_cast<double>(items.size());
}
BENCHMARK(BM_HundredControlDialogMadeAndDestroyed)->Unit(benchmark::kMicrosecond);

}  // namespace
