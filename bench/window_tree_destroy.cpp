// Closing a view: one DestroyWindow takes down a frame window with its pages, their
// controls and the tooltips the pages own, while the frame's other windows stay. The cost
// must grow with the windows destroyed only: a view of 500 windows closes within 2.5 times
// the time of one of 250, whatever else is open.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "smoke.h"

namespace {

constexpr int kControlsPerPage = 8;  // with the page and its tooltip, ten windows a page
constexpr int kOtherWindows = 1000;  // the rest of the frame: other views, their pages

// A view of about `windows` windows.
HWND MakeView(int windows)
{
    HWND view = CreateWindowExW(0, WC_STATIC, u"view", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    for (int page = 0; page < windows / (kControlsPerPage + 2); ++page) {
        HWND pageWindow =
            CreateWindowExW(0, WC_STATIC, u"page", WS_CHILD, 0, 0, 600, 400, view, nullptr, nullptr, nullptr);
        CreateWindowExW(0, WC_STATIC, u"tooltip", WS_POPUP, 0, 0, 10, 10, pageWindow, nullptr, nullptr, nullptr);
        for (int control = 0; control < kControlsPerPage; ++control)
            CreateWindowExW(0, WC_STATIC, u"value", WS_CHILD, 0, 20 * control, 100, 12, pageWindow,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000 + control)), nullptr, nullptr);
    }
    return view;
}

// The frame's other windows, open for the benchmark's life.
class OtherWindows {
public:
    OtherWindows()
    {
        for (int i = 0; i < kOtherWindows / 100; ++i)
            windows_.push_back(MakeView(100));
    }
    ~OtherWindows()
    {
        for (HWND window : windows_)
            DestroyWindow(window);
    }

private:
    std::vector<HWND> windows_;
};

double SecondsToClose(int windows)
{
    HWND view = MakeView(windows);
    const auto start = std::chrono::steady_clock::now();
    DestroyWindow(view);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CloseView(benchmark::State& state)
{
    const OtherWindows others;
    const int windows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        HWND view = MakeView(windows);
        state.ResumeTiming();
        DestroyWindow(view);
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_CloseView)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

// The two sizes side by side, so that the ratio does not depend on the order of runs.
void BM_CloseViewGrowth(benchmark::State& state)
{
    const OtherWindows others;
    for (auto _ : state)
        benchmark::DoNotOptimize(SecondsToClose(500));
    // Rounds of both, the quickest of each: other work on the machine only ever slows a run.
    double small = 1e9, large = 1e9;
    for (int round = 0, rounds = bench::Sized(20, 1); round < rounds; ++round) {
        small = std::min(small, SecondsToClose(250));
        large = std::min(large, SecondsToClose(500));
    }
    state.counters["ratio_500_to_250"] = large / small;
    state.counters["limit"] = 2.5;
}
BENCHMARK(BM_CloseViewGrowth)->Unit(benchmark::kMicrosecond);

}  // namespace
