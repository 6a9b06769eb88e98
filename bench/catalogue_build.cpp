// Final construction of the DTM: the complete catalogue of 911 records, the names list
// and the lists, as BuildCatalogue makes them for a new DTM object. A frame opens
// hundreds of DTMs with a project, so this is paid hundreds of times.
//
// Besides the time, each benchmark reports the heap allocations one construction makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "allocation_counter.h"
#include "catalogue/catalogue_build.h"
#include "catalogue/catalogue_order.h"

namespace {

// The members of a DTM object that its final construction fills.
struct DtmMembers {
    k7140::DataSet dataSet;
    std::vector<std::u16string> names;
    LONG language = 0;
    LONG dataSetState = -1;
    k7140::CatalogueLists lists;

    k7140::CatalogueBuildTarget Target()
    {
        k7140::CatalogueBuildTarget target;
        target.dataSet = &dataSet;
        target.names = &names;
        target.currentLanguage = &language;
        target.dataSetState = &dataSetState;
        target.lists = &lists;
        target.setState = [](LONG) { return S_OK; };
        target.initCommonControls = [] { return S_OK; };
        return target;
    }
};

void BM_FinalConstruction(benchmark::State& state)
{
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto members = std::make_unique<DtmMembers>();
        k7140::CatalogueBuildTarget target = members->Target();
        const long long before = bench_allocations::Count();
        state.ResumeTiming();

        const HRESULT hr = k7140::BuildCatalogue(target);

        state.PauseTiming();
        allocations += bench_allocations::Count() - before;
        if (hr != S_OK || members->dataSet.Count() != k7140::kCatalogueRecordCount) {
            state.SkipWithError("the catalogue was not built");
        }
        members.reset();
        state.ResumeTiming();
    }
    bench_allocations::Report(state, allocations);
}
BENCHMARK(BM_FinalConstruction)->Unit(benchmark::kMicrosecond);

// The records alone (step 3 of the construction).
void BM_CatalogueRecords(benchmark::State& state)
{
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dataSet = std::make_unique<k7140::DataSet>();
        const long long before = bench_allocations::Count();
        state.ResumeTiming();

        k7140::AddCatalogueRecords(dataSet.get());

        state.PauseTiming();
        allocations += bench_allocations::Count() - before;
        dataSet.reset();
        state.ResumeTiming();
    }
    bench_allocations::Report(state, allocations);
}
BENCHMARK(BM_CatalogueRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
