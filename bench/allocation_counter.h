// Counts the heap allocations of the whole process (malloc, calloc and realloc, which
// operator new, BSTRs and SAFEARRAYs all come to), for benchmarks that report allocations
// per operation. Including this header replaces the C library's allocator entry points in
// the benchmark program, so only one file of a program may include it. The sanitizers own
// those entry points in a sanitized build; there nothing is counted and the figure is left
// out. g++ tells a sanitized build by __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang
// only by __has_feature.
#pragma once

#include <atomic>
#include <cstdlib>

#include <benchmark/benchmark.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define K7140_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define K7140_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef K7140_COUNT_ALLOCATIONS
#define K7140_COUNT_ALLOCATIONS 1
#endif

namespace bench_allocations {

inline std::atomic<long long> g_count{0};

inline long long Count() { return g_count.load(std::memory_order_relaxed); }

// Reports allocations per unit (per iteration unless `units` says otherwise) as the counter
// "allocations".
inline void Report(benchmark::State& state, long long allocations, double units = 0)
{
    if (!K7140_COUNT_ALLOCATIONS)
        return;
    const double per = units > 0 ? units : static_cast<double>(state.iterations());
    if (per > 0)
        state.counters["allocations"] = static_cast<double>(allocations) / per;
}

}  // namespace bench_allocations

#if K7140_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size)
{
    bench_allocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    bench_allocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
    bench_allocations::g_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}
#endif
