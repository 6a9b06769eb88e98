// The upload of the data set (the read list's 227 records, TAB_ACTUAL_NUMBER at 50, so that
// every table point travels) by a DTM online in a frame, its device accepted by its own check,
// from the simulated K71.40 answering inline, against the modelled PA wire time of the same
// records: (15 + 15 + n) bytes of 8 bits at 31,250 bit/s (MBP) for an n-byte record, its
// request and its response.
//
// The DTM's share is the process CPU time over the upload (progress threads included) less
// the transmitter's: the channel's own work of reading a request and answering it, measured
// on its thread without the DTM's handling of the answer, which runs inside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "interfaces/IParameterAccess.h"
#include "lib/k7140_transmitter.h"
#include "online_dtm.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_init.h"
#include "smoke.h"

namespace {

using namespace k7140;

using bench_channel::CpuSeconds;
using bench_channel::kTablePointCount;

void BM_UploadDataSet(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        bench::OnlineDtm online(u"TT-BENCH", [](frame::SimulatedTransmitter& device) {
            device.SetElementUnsigned(kTablePointCount, 50);
        });
        if (online.Failure() != nullptr) {
            state.SkipWithError(online.Failure());
        } else {
            auto& channel = online.Channel();
            auto* access = static_cast<IParameterAccess2*>(&online.Dtm());
            const ScopedBstr path(u"");
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (access->UploadDataSet(path.Get(), &ok) != S_OK || ok != VARIANT_TRUE)  // the values settle
                state.SkipWithError("the first upload failed");
            double dtmCpu = 0;
            double wireMs = 0;
            double wallMs = 0;
            long reads = 0;
            for (auto _ : state) {
                channel.ownCpuSeconds = 0;
                channel.wireMs = 0;
                channel.reads = 0;
                const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
                const auto wallStart = std::chrono::steady_clock::now();
                const HRESULT hr = access->UploadDataSet(path.Get(), &ok);
                wallMs +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
                dtmCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart - channel.ownCpuSeconds;
                wireMs += channel.wireMs;
                reads += channel.reads;
                if (hr != S_OK || ok != VARIANT_TRUE)
                    state.SkipWithError("an upload failed");
            }
            const double iterations = static_cast<double>(state.iterations());
            state.counters["records"] = static_cast<double>(reads) / iterations;
            state.counters["dtm_cpu_us_per_record"] = dtmCpu * 1e6 / static_cast<double>(reads);
            state.counters["wire_ms_per_record"] = wireMs / static_cast<double>(reads);
            state.counters["ratio_percent"] = 100.0 * dtmCpu * 1e3 / wireMs;
            state.counters["upload_wall_ms"] = wallMs / iterations;
        }
    }
    CoUninitialize();
}

BENCHMARK(BM_UploadDataSet)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(10, 1));

}  // namespace
