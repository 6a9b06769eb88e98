// The page framework with the built DTM: the attach of an information page of 104 rows (the
// linearization table's page: one grid, every row bound, refreshed and translated), which a
// view does for each of its pages when it opens (target: below 2 ms); and a refresh
// notification for a parameter the page does not show, which every open page receives for
// every value the DTM stores (target: below 1 microsecond).
#include <benchmark/benchmark.h>

#include <vector>

#include "interfaces/IDtm.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_session.h"
#include "own_registry.h"
#include "pageframework/information_page.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "xml/notification_array.h"

namespace {

using namespace k7140;

constexpr CLSID kBenchPage = MakeGuid("{3E0A9B51-6C2D-4F7E-8A13-5B9C0D2E4F61}");
constexpr int kGrid = kInformationGridId;

const DialogItemTemplate kItems[] = {
    {kGrid, u"{5231CC7E-9011-43D0-9A7D-530B3564A164}", u"", WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 351, 186},
};
const DialogTemplate kTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 351, 186, nullptr, 8, u"MS Sans Serif",
                               kItems, {}};

// The linearization table's rows: three counts, a title and the fifty points' x and y.
std::span<const ParameterMapRow> LinearizationRows()
{
    static const std::vector<ParameterMapRow> rows = [] {
        std::vector<ParameterMapRow> made;
        made.emplace_back(619, "Minimum Points", 0, kGrid, "%u", 0, 0, nullptr, nullptr, 0, -1, 0, 0);
        made.emplace_back(621, "Maximum Points", 0, kGrid, "%u", 0, 0, nullptr, nullptr, 0, -1, 0, 0);
        made.emplace_back(623, "Actual Number", 0, kGrid, "%u", 0, 0, nullptr, nullptr, 0, -1, 0, 0);
        made.emplace_back(1101, "Title Points", 0, kGrid, "%s", 0x71, kColourWordUncoloured, nullptr, nullptr, 0, -1, 0, 0);
        for (LONG k = 1; k <= 50; ++k) {
            made.emplace_back(622 + 4 * k, "", 0, kGrid, "%.4f", 0, 0, nullptr, nullptr, 0, -1, 0, 0);
            made.emplace_back(625 + 4 * k, "", 0, kGrid, "%.4f", 0, 0, nullptr, nullptr, 0, -1, 0, 0);
        }
        made.emplace_back();
        return made;
    }();
    return rows;
}

const PageClassData kClass{&kBenchPage, &kTemplate, 0, 0, 0, &LinearizationRows, {}};

class BenchPage : public InformationPage {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return InterfaceMapOf<BenchPage>(); }
    BenchPage() : InformationPage(kClass, nullptr) {}
};

// The frame, a configured DTM of the built module and a window for the pages, once.
struct Setting {
    Setting()
    {
        bench::UseOwnRegistry();
        session.RegisterModule();
        frame::RegisterOutsideControls();
        dtm = std::make_unique<frame::ConfiguredDtm>(u"TT bench", u"planningEngineer",
                                                    frame::FrameSession::DefaultSettings());
        parent = CreateWindowExW(0, WC_STATIC, u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    ~Setting()
    {
        DestroyWindow(parent);
        dtm.reset();
    }

    // A new page activated in the window, not yet attached.
    ComPtr<ComObject<BenchPage>> NewPage() const
    {
        ComObject<BenchPage>* page = nullptr;
        ComObject<BenchPage>::CreateInstance(&page);
        ComPtr<ComObject<BenchPage>> held;
        held.Attach(page);
        const RECT area{0, 0, 527, 302};
        held->Activate(parent, &area, FALSE);
        return held;
    }

    frame::FrameSession session;
    std::unique_ptr<frame::ConfiguredDtm> dtm;
    HWND parent = nullptr;
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

void BM_AttachOfA104RowPage(benchmark::State& state)
{
    Setting& setting = Shared();
    if (setting.dtm->Configured() != S_OK) {
        state.SkipWithError("the DTM was not configured");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<ComObject<BenchPage>> page = setting.NewPage();
        state.ResumeTiming();
        VARIANT_BOOL attached = VARIANT_FALSE;
        page->AttachDtm(setting.dtm->Dtm(), &attached);
        state.PauseTiming();
        if (attached != VARIANT_TRUE)
            state.SkipWithError("the attach failed");
        VARIANT_BOOL detached = VARIANT_FALSE;
        page->DetachDtm(&detached);
        page.Reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(CountParameterMapRows(LinearizationRows()));
}
BENCHMARK(BM_AttachOfA104RowPage)->Unit(benchmark::kMicrosecond);

void BM_RefreshNotificationForAnotherPagesParameter(benchmark::State& state)
{
    Setting& setting = Shared();
    ComPtr<ComObject<BenchPage>> page = setting.NewPage();
    VARIANT_BOOL attached = VARIANT_FALSE;
    page->AttachDtm(setting.dtm->Dtm(), &attached);
    ComPtr<IPageFramework> framework;
    page->QueryInterface(IID_PPV_ARGS(framework.GetAddressOf()));
    ScopedVariant code(ULONG{9986});
    ScopedVariant id(ULONG{877});  // a unit of analog input 1: not on this page
    ScopedVariant value;
    ScopedVariant data;
    MakeNotificationArray(id.Get(), value.Get(), data.Receive());
    for (auto _ : state)
        benchmark::DoNotOptimize(framework->HostNotify(code.Get(), data.Get()));
    VARIANT_BOOL detached = VARIANT_FALSE;
    page->DetachDtm(&detached);
}
BENCHMARK(BM_RefreshNotificationForAnotherPagesParameter)->Unit(benchmark::kNanosecond);

}  // namespace
