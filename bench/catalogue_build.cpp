// Final construction of the DTM: the complete catalogue of 911 records, the names list
// and the lists, as BuildCatalogue makes them for a new DTM object. A frame opens
// hundreds of DTMs with a project, so this is paid hundreds of times.
//
// Besides the time, each benchmark reports the heap allocations one construction makes
// (malloc, calloc and realloc, which operator new, BSTRs and SAFEARRAYs all come to).
// Counting replaces the C library's allocator entry points, which the sanitizers own in
// a sanitized build; there the count is left out.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "catalogue/catalogue_build.h"
#include "catalogue/catalogue_order.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define K7140_COUNT_ALLOCATIONS 0
#else
#define K7140_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

#if K7140_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}
#endif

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

void ReportAllocations(benchmark::State& state, long long allocations)
{
    if (K7140_COUNT_ALLOCATIONS && state.iterations() > 0) {
        state.counters["allocations"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
    }
}

void BM_FinalConstruction(benchmark::State& state)
{
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto members = std::make_unique<DtmMembers>();
        k7140::CatalogueBuildTarget target = members->Target();
        const long long before = g_allocations.load(std::memory_order_relaxed);
        state.ResumeTiming();

        const HRESULT hr = k7140::BuildCatalogue(target);

        state.PauseTiming();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        if (hr != S_OK || members->dataSet.Count() != k7140::kCatalogueRecordCount) {
            state.SkipWithError("the catalogue was not built");
        }
        members.reset();
        state.ResumeTiming();
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_FinalConstruction)->Unit(benchmark::kMicrosecond);

// The records alone (step 3 of the construction).
void BM_CatalogueRecords(benchmark::State& state)
{
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dataSet = std::make_unique<k7140::DataSet>();
        const long long before = g_allocations.load(std::memory_order_relaxed);
        state.ResumeTiming();

        k7140::AddCatalogueRecords(dataSet.get());

        state.PauseTiming();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        dataSet.reset();
        state.ResumeTiming();
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_CatalogueRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
