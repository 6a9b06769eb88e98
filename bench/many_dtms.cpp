// Many DTMs in one process, as a frame holds them for the devices of a plant: the built
// module is registered, then 1,000 DTMs are created by ProgID through CoCreateInstance and
// given a new data set (IPersistStreamInit::InitNew), all kept alive. Reported per DTM:
// resident memory (the RSS growth over the 1,000), heap bytes in use, wall time and heap
// allocations; then the time to release them all. (The smoke run holds 20.)
//
// Memory the allocator has once taken stays resident after a release, so the figures of an
// iteration are only meaningful in a process that has not held DTMs before: the benchmark
// runs one iteration; repeat the program for repetitions.
//
// ModuleRegistration: the built module's DllRegisterServer and the frame's channel components
// into an empty registry file, as a frame's set-up (and each test program) does; time per
// registration.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "lib/frame_session.h"
#include "platform/com/class_creation.h"
#include "platform/persist/persist.h"
#include "smoke.h"

namespace {

namespace fs = std::filesystem;

const int kDtmCount = bench::Sized(1000, 20);

// The benchmark's own registry file, so that nothing of a user's registry is read or written.
class PrivateRegistry {
public:
    PrivateRegistry() : path_(fs::temp_directory_path() / ("k7140-bench-many-dtms." + std::to_string(::getpid())))
    {
        ::setenv("K7140_REGISTRY", path_.c_str(), 1);
    }
    ~PrivateRegistry()
    {
        fs::remove(path_);
        fs::remove(path_.string() + ".lock");
    }
    // Starts the registry file afresh: the next write creates it.
    void Empty() const { fs::remove(path_); }

private:
    fs::path path_;
};

double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double HeapBytesInUse() { return static_cast<double>(::mallinfo2().uordblks); }

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ThousandDtmsWithInitNew(benchmark::State& state)
{
    const PrivateRegistry registry;
    frame::FrameSession session;
    CLSID clsid{};
    if (FAILED(session.RegisterModule()) || FAILED(CLSIDFromProgID(frame::kDtmProgId, &clsid))) {
        state.SkipWithError("the module did not register");
        return;
    }
    std::vector<ComPtr<IPersistStreamInit>> dtms;
    dtms.reserve(kDtmCount);
    for (auto _ : state) {
        ::malloc_trim(0);
        const double resident = ResidentBytes();
        const double heap = HeapBytesInUse();
        const long long allocations = bench_allocations::Count();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDtmCount; ++i) {
            ComPtr<IPersistStreamInit> dtm;
            if (FAILED(CLSIDFromProgID(frame::kDtmProgId, &clsid)) ||
                FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dtm.GetAddressOf()))) ||
                dtm->InitNew() != S_OK) {
                state.SkipWithError("a DTM was not created with a new data set");
                break;
            }
            dtms.push_back(std::move(dtm));
        }
        const auto created = std::chrono::steady_clock::now();
        bench_allocations::Report(state, bench_allocations::Count() - allocations, kDtmCount);
        state.counters["rss_KiB_per_dtm"] = (ResidentBytes() - resident) / 1024.0 / kDtmCount;
        state.counters["heap_KiB_per_dtm"] = (HeapBytesInUse() - heap) / 1024.0 / kDtmCount;
        state.counters["ms_per_dtm"] = Seconds(created - start) * 1000.0 / kDtmCount;
        dtms.clear();
        state.counters["ms_release_all"] = Seconds(std::chrono::steady_clock::now() - created) * 1000.0;
    }
}
BENCHMARK(BM_ThousandDtmsWithInitNew)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ModuleRegistration(benchmark::State& state)
{
    const PrivateRegistry registry;
    frame::FrameSession session;
    for (auto _ : state) {
        state.PauseTiming();
        registry.Empty();
        state.ResumeTiming();
        if (FAILED(session.RegisterModule())) {
            state.SkipWithError("the module did not register");
            break;
        }
    }
}
BENCHMARK(BM_ModuleRegistration)->Iterations(bench::Sized(50, 2))->Unit(benchmark::kMillisecond);

}  // namespace
