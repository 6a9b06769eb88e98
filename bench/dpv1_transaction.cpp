// One synchronous DP-V1 read through the DTM (ISyncDeviceCommunication::ReadParameterSync), for
// records of 1, 5 and 32 bytes, by a DTM online in a frame as a frame takes it there (its
// device check has accepted the simulated K71.40 behind the channel). The timed reads are
// answered inside the request call with answers made before timing, which alternate between
// two values, so that every read stores a changed value and the DTM tells the frame of it
// through its worker. The wire time it is held against is the least a PA bus can take: 8 bits
// a byte at 31,250 bit/s (the Manchester-coded MBP line has no start, parity or stop bits)
// over the request telegram (SD2 LE LEr SD2 DA SA FC DSAP SSAP FCS ED and function, slot,
// index, length: 15 bytes) and the response (15 bytes and the record's n bytes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "interfaces/ISyncDeviceCommunication.h"
#include "lib/dpv1_channel.h"
#include "lib/dpv1_documents.h"
#include "online_dtm.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"

namespace {

using namespace k7140;

struct Record {
    ULONG id;
    std::vector<BYTE> first;
    std::vector<BYTE> second;
};

ScopedBstr ReadAnswer(const std::vector<BYTE>& bytes)
{
    return ScopedBstr(frame::ReadResponseDocument(bench_channel::kNoError, bench_channel::kReference, bytes));
}

void BM_ReadParameterSync(benchmark::State& state, const Record& record)
{
    CoInitialize(nullptr);
    {
        bench::OnlineDtm online(u"TT-BENCH");
        if (online.Failure() != nullptr) {
            state.SkipWithError(online.Failure());
        } else {
            auto* sync = static_cast<ISyncDeviceCommunication*>(&online.Dtm());
            ScopedVariant id(record.id);
            auto read = [&] {
                VARIANT_BOOL done = VARIANT_FALSE;
                return sync->ReadParameterSync(id.Get(), &done) == S_OK && done == VARIANT_TRUE;
            };
            // The device's own answer first (the block directory comes in, if it has not).
            if (!read())
                state.SkipWithError("the first read failed");
            // Each prepared answer is read once before timing: a run of one iteration would
            // otherwise never try the second.
            auto& channel = online.Channel();
            channel.prepared.push_back(ReadAnswer(record.first));
            channel.prepared.push_back(ReadAnswer(record.second));
            if (!read() || !read())
                state.SkipWithError("a prepared answer was refused");

            long failed = 0;
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state)
                failed += read() ? 0 : 1;
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            const double wireMs = frame::ModelledWireTimeMs(record.first.size());
            state.counters["wire_ms"] = wireMs;
            state.counters["ratio_percent"] =
                100.0 * elapsed.count() / static_cast<double>(state.iterations()) / wireMs;
            if (failed != 0)
                state.SkipWithError("a read failed");
            channel.prepared.clear();
        }
    }
    CoUninitialize();
}

// A text of 32 bytes: its characters, then blanks.
std::vector<BYTE> Text32(const char* text)
{
    std::vector<BYTE> bytes(text, text + std::char_traits<char>::length(text));
    bytes.resize(32, ' ');
    return bytes;
}

const Record kAlertKey{324, {0x07}, {0x08}};
const Record kPrimaryValue{418, {0x42, 0x48, 0x00, 0x00, 0x80}, {0x42, 0x49, 0x00, 0x00, 0x80}};
const Record kTagDescription{318, Text32("TT-101 INLET"), Text32("TT-102 INLET")};

BENCHMARK_CAPTURE(BM_ReadParameterSync, record_324_1_byte, kAlertKey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadParameterSync, record_418_5_bytes, kPrimaryValue)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadParameterSync, record_318_32_bytes, kTagDescription)->Unit(benchmark::kMicrosecond);

}  // namespace
