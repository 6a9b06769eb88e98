// The upload of the data set (the read list's 227 records, TAB_ACTUAL_NUMBER at 50, so that
// every table point travels) by a DTM online in a frame, its device accepted by its own check,
// from the simulated K71.40 answering inline, against the modelled PA wire time of the same
// records: (15 + 15 + n) bytes of 8 bits at 31,250 bit/s (MBP) for an n-byte record, its
// request and its response.
//
// The DTM's share is the process CPU time over the upload (progress threads included) less
// the transmitter's: the channel's own work of reading a request and answering it, measured
// on its thread without the DTM's handling of the answer, which runs inside it.
//
// BM_UploadDataSet times uploads of values the DTM holds already. BM_FirstUploadBesideReupload
// puts a fresh DTM's first upload, which stores every value that differs from the catalogue's
// (each written to the frame's audit trail), beside the next upload of the same DTM, per record
// and as the quickest of several rounds, each with a DTM of its own; the first is held to 1.3
// times the next (limit).
#include <benchmark/benchmark.h>

#include <algorithm>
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

void WithEveryTablePoint(frame::SimulatedTransmitter& device) { device.SetElementUnsigned(kTablePointCount, 50); }

// One upload's figures: the DTM's CPU seconds, the modelled wire time and the records read.
struct Upload {
    bool ok = false;
    double dtmCpu = 0;
    double wireMs = 0;
    double wallMs = 0;
    long reads = 0;
};

Upload UploadOnce(bench::OnlineDtm& online)
{
    auto& channel = online.Channel();
    auto* access = static_cast<IParameterAccess2*>(&online.Dtm());
    const ScopedBstr path(u"");
    channel.ownCpuSeconds = 0;
    channel.wireMs = 0;
    channel.reads = 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wallStart = std::chrono::steady_clock::now();
    const HRESULT hr = access->UploadDataSet(path.Get(), &ok);
    Upload upload;
    upload.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    upload.dtmCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart - channel.ownCpuSeconds;
    upload.wireMs = channel.wireMs;
    upload.reads = channel.reads;
    upload.ok = hr == S_OK && ok == VARIANT_TRUE && upload.reads > 0;
    return upload;
}

void BM_UploadDataSet(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        bench::OnlineDtm online(u"TT-BENCH", WithEveryTablePoint);
        if (online.Failure() != nullptr) {
            state.SkipWithError(online.Failure());
        } else {
            if (!UploadOnce(online).ok)  // the values settle
                state.SkipWithError("the first upload failed");
            double dtmCpu = 0;
            double wireMs = 0;
            double wallMs = 0;
            long reads = 0;
            for (auto _ : state) {
                const Upload upload = UploadOnce(online);
                dtmCpu += upload.dtmCpu;
                wireMs += upload.wireMs;
                wallMs += upload.wallMs;
                reads += upload.reads;
                if (!upload.ok)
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

void BM_FirstUploadBesideReupload(benchmark::State& state)
{
    CoInitialize(nullptr);
    {
        double first = 1e9, next = 1e9;
        long auditEntries = 0;
        for (auto _ : state) {
            bench::OnlineDtm online(u"TT-BENCH", WithEveryTablePoint);
            if (online.Failure() != nullptr) {
                state.SkipWithError(online.Failure());
                break;
            }
            const long entriesBefore = online.Frame().auditEntries;
            const Upload firstUpload = UploadOnce(online);
            auditEntries = online.Frame().auditEntries - entriesBefore;
            const Upload nextUpload = UploadOnce(online);
            if (!firstUpload.ok || !nextUpload.ok) {
                state.SkipWithError("an upload failed");
                break;
            }
            first = std::min(first, firstUpload.dtmCpu / static_cast<double>(firstUpload.reads));
            next = std::min(next, nextUpload.dtmCpu / static_cast<double>(nextUpload.reads));
        }
        if (auditEntries == 0)
            state.SkipWithError("the first upload wrote nothing to the audit trail");
        state.counters["first_dtm_cpu_us_per_record"] = first * 1e6;
        state.counters["next_dtm_cpu_us_per_record"] = next * 1e6;
        state.counters["first_to_next"] = first / next;
        state.counters["limit"] = 1.3;
        state.counters["first_audit_entries"] = static_cast<double>(auditEntries);
    }
    CoUninitialize();
}

BENCHMARK(BM_FirstUploadBesideReupload)->Unit(benchmark::kMillisecond)->Iterations(bench::Sized(8, 1));

}  // namespace
