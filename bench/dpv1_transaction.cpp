// One synchronous DP-V1 read through the DTM (ISyncDeviceCommunication::ReadParameterSync), for
// records of 1, 5 and 32 bytes, by a DTM online in a frame as a frame takes it there (its
// device check has accepted the simulated K71.40 behind the channel), with the frame's audit
// trail open. The reads are answered inside the request call with answers made before timing.
// The timed loop reads answers that alternate between two values, so that every read stores a
// changed value: the element and the read record's own transfer record, each written to the
// audit trail. The DTM's work per read is also reported as process CPU time, the quickest of
// several rounds, for three kinds of read measured side by side: changed reads, unchanged reads
// (the same answer each time, which store nothing new) and changed reads with the audit trail
// ended; a changed read is held to 1.3 times an unchanged one (limit). The wire time it is held
// against is the least a PA bus can take: 8 bits a byte at 31,250 bit/s (the Manchester-coded
// MBP line has no start, parity or stop bits) over the request telegram (SD2 LE LEr SD2 DA SA FC
// DSAP SSAP FCS ED and function, slot, index, length: 15 bytes) and the response (15 bytes and
// the record's n bytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "interfaces/IAuditTrail.h"
#include "interfaces/ISyncDeviceCommunication.h"
#include "lib/dpv1_channel.h"
#include "lib/dpv1_documents.h"
#include "online_dtm.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "smoke.h"

namespace {

using namespace k7140;
using bench_channel::CpuSeconds;

struct Record {
    ULONG id;
    std::vector<BYTE> first;
    std::vector<BYTE> second;
};

ScopedBstr ReadAnswer(const std::vector<BYTE>& bytes)
{
    return ScopedBstr(frame::ReadResponseDocument(bench_channel::kNoError, bench_channel::kReference, bytes));
}

// Process CPU seconds per read over reads answered in turn by answers; the first read, which
// may find the value the last round left, is not counted. Negative when a read failed.
template <class Read>
double CpuPerRead(bench_channel::InlineTransmitterChannel& channel, const std::vector<const ScopedBstr*>& answers,
                  Read&& read)
{
    channel.prepared.clear();
    for (const ScopedBstr* answer : answers)
        channel.prepared.emplace_back(ScopedBstr(answer->View()));
    channel.nextPrepared = 0;
    if (!read())
        return -1;
    const int reads = bench::Sized(200, 2);
    bool failed = false;
    const double start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < reads; ++i)
        failed = !read() || failed;
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    return failed ? -1 : cpu / reads;
}

bool SetAuditTrail(IAuditTrail* audit, bool active)
{
    VARIANT_BOOL accepted = VARIANT_FALSE;
    return audit->SetAuditTrailActive(active ? VARIANT_TRUE : VARIANT_FALSE, &accepted) == S_OK &&
           accepted == VARIANT_TRUE;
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
            auto* audit = static_cast<IAuditTrail*>(&online.Dtm());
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
            const ScopedBstr first = ReadAnswer(record.first), second = ReadAnswer(record.second);
            channel.prepared.push_back(ScopedBstr(first.View()));
            channel.prepared.push_back(ScopedBstr(second.View()));
            if (!read() || !read())
                state.SkipWithError("a prepared answer was refused");

            long failed = 0;
            const long entriesBefore = online.Frame().auditEntries;
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state)
                failed += read() ? 0 : 1;
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            if (failed != 0)
                state.SkipWithError("a read failed");
            if (online.Frame().auditEntries == entriesBefore)
                state.SkipWithError("no changed read reached the audit trail");

            // The quickest of rounds of each kind: other work on the machine only ever slows a round.
            double changed = 1e9, unchanged = 1e9, auditEnded = 1e9;
            bool wrong = false;
            for (int round = 0, rounds = bench::Sized(10, 1); round < rounds; ++round) {
                const double c = CpuPerRead(channel, {&first, &second}, read);
                const double u = CpuPerRead(channel, {&first}, read);
                const bool ended = SetAuditTrail(audit, false);
                const double e = CpuPerRead(channel, {&first, &second}, read);
                const bool again = SetAuditTrail(audit, true);
                wrong = wrong || c < 0 || u < 0 || e < 0 || !ended || !again;
                changed = std::min(changed, c);
                unchanged = std::min(unchanged, u);
                auditEnded = std::min(auditEnded, e);
            }
            if (wrong)
                state.SkipWithError("a round's read failed or the audit trail did not end and open again");
            channel.prepared.clear();

            const double wireMs = frame::ModelledWireTimeMs(record.first.size());
            state.counters["wire_ms"] = wireMs;
            state.counters["ratio_percent"] =
                100.0 * elapsed.count() / static_cast<double>(state.iterations()) / wireMs;
            state.counters["changed_cpu_us"] = changed * 1e6;
            state.counters["unchanged_cpu_us"] = unchanged * 1e6;
            state.counters["changed_audit_ended_cpu_us"] = auditEnded * 1e6;
            state.counters["changed_to_unchanged"] = changed / unchanged;
            state.counters["limit"] = 1.3;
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
