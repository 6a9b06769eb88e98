// The views with the built DTM, as the frame opens them: "Online Parameterize" (the
// Parametrization view: GetActiveXProgId, CoCreateInstance, in place in the frame window, Init
// until attached with every page made, laid out and started), "Offline Parameterize" (the
// IconView), and a language switch while the Parametrization view is open (every page told).
// Target for each: below 100 ms, the delay a user starts to notice.
#include <benchmark/benchmark.h>

#include <memory>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/frame_session.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_host.h"
#include "own_registry.h"
#include "platform/automation/scoped_variant.h"

namespace {

constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
constexpr ULONG kSensorConfiguration = 429;
constexpr LONG kAverage = 192;

// The frame with a configured DTM of the built module, once.
struct Setting {
    Setting()
    {
        bench::UseOwnRegistry();
        session.RegisterModule();
        frame::RegisterOutsideControls();
        dtm = std::make_unique<frame::ConfiguredDtm>(u"TT bench", u"planningEngineer", frame::HostingSettings());
        // Both sensors in use: the Parametrization view holds all 37 pages.
        if (auto access = dtm->As<IParameterAccess2>())
            access->SetParameterValue(ScopedVariant(ULONG{kSensorConfiguration}).Get(), ScopedVariant(LONG{kAverage}).Get());
    }
    ~Setting() { dtm.reset(); }

    frame::UserInterfaceHost& Host() { return frame::HostOf(*dtm); }

    frame::FrameSession session;
    std::unique_ptr<frame::ConfiguredDtm> dtm;
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

void OpenAndClose(benchmark::State& state, LONG function)
{
    Setting& setting = Shared();
    if (setting.dtm->Configured() != S_OK) {
        state.SkipWithError("the DTM was not configured");
        return;
    }
    for (auto _ : state) {
        const frame::OpeningReport opened =
            setting.Host().Open(setting.dtm->Dtm(), frame::UserInterfaceHost::FunctionCall(function));
        state.PauseTiming();
        if (opened.hr != S_OK || opened.standIn) {
            state.SkipWithError("the view did not open");
            break;
        }
        setting.Host().CloseAll();
        frame::DispatchUntilQuiet();
        state.ResumeTiming();
    }
}

void BM_OpenParametrizationView(benchmark::State& state)
{
    OpenAndClose(state, kOnlineParameterize);
}
BENCHMARK(BM_OpenParametrizationView)->Unit(benchmark::kMillisecond);

void BM_OpenIconView(benchmark::State& state)
{
    OpenAndClose(state, kOfflineParameterize);
}
BENCHMARK(BM_OpenIconView)->Unit(benchmark::kMillisecond);

// SetLanguage and the frame's loop until the view and its pages have been told.
void BM_LanguageSwitchWithParametrizationOpen(benchmark::State& state)
{
    Setting& setting = Shared();
    const frame::OpeningReport opened =
        setting.Host().Open(setting.dtm->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize));
    if (opened.hr != S_OK || opened.standIn) {
        state.SkipWithError("the view did not open");
        return;
    }
    ComPtr<IDtm> fdt = setting.dtm->As<IDtm>();
    bool german = false;
    for (auto _ : state) {
        german = !german;
        VARIANT_BOOL result = VARIANT_FALSE;
        fdt->SetLanguage(german ? 1031 : 1033, &result);
        frame::PumpFrameMessages();
        if (result != VARIANT_TRUE) {
            state.SkipWithError("the DTM refused the language");
            break;
        }
    }
    setting.Host().CloseAll();
    frame::DispatchUntilQuiet();
}
BENCHMARK(BM_LanguageSwitchWithParametrizationOpen)->Unit(benchmark::kMillisecond);

}  // namespace
