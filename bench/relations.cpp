// What one parameter's change does to the others, on the DTM object with the full catalogue:
// Config's relations and device-rule chains over the whole data set (target below 2 ms), and
// a change of the primary value unit with its cascade of rules, lists and conversions (target
// below 1 ms).
#include <benchmark/benchmark.h>

#include "dtm/quortex_6620_revision_2.h"
#include "interfaces/IDtm.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/persist.h"

namespace {

using namespace k7140;

// A DTM with a new data set; Config's relations and rules run in any state.
ComPtr<IDtm> NewDtm()
{
    ComPtr<IDtm> dtm;
    ComObject<Quortex_6620_Revision_2>::CreateInstance(IID_PPV_ARGS(dtm.GetAddressOf()));
    ComPtr<IPersistStreamInit> persist;
    dtm.As(&persist);
    persist->InitNew();
    return dtm;
}

void BM_ConfigRelationsAndDeviceRules(benchmark::State& state)
{
    ComPtr<IDtm> dtm = NewDtm();
    VARIANT_BOOL result = VARIANT_FALSE;
    dtm->Config(nullptr, &result);  // the first makes the new data set consistent
    for (auto _ : state) {
        benchmark::DoNotOptimize(dtm->Config(nullptr, &result));
    }
}
BENCHMARK(BM_ConfigRelationsAndDeviceRules)->Unit(benchmark::kMicrosecond);

// 420 alternates between °C and K: the sensor limits, eleven conversions, four lists, four
// availabilities and a default, each time.
void BM_PrimaryValueUnitChange(benchmark::State& state)
{
    ComPtr<IDtm> dtm = NewDtm();
    VARIANT_BOOL result = VARIANT_FALSE;
    dtm->Config(nullptr, &result);
    ComPtr<IParameterAccess2> access;
    dtm.As(&access);
    const ScopedVariant units[] = {ScopedVariant(LONG{1000}), ScopedVariant(LONG{1001})};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(access->SetParameterValue(420, units[next].Get()));
        next ^= 1;
    }
}
BENCHMARK(BM_PrimaryValueUnitChange)->Unit(benchmark::kMicrosecond);

}  // namespace
