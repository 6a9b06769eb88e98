// A benchmark program for the test of the benchmark programs' main (bench_main_test.cmake):
// one benchmark that always measures, and one whose second run reports an error, as a
// benchmark broken now and then does among repetitions.
#include <benchmark/benchmark.h>

namespace {

void BM_Steady(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_Steady)->Iterations(1);

void BM_BrokenInItsSecondRun(benchmark::State& state)
{
    static int runs = 0;
    ++runs;
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    if (runs == 2)
        state.SkipWithError("the second run broke");
}
BENCHMARK(BM_BrokenInItsSecondRun)->Iterations(1);

}  // namespace
