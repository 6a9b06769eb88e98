// The registry file: reading and writing it through the registry functions for 10,000 and
// 20,000 keys, flat (siblings) and deep (chains of 512 levels), and CLSIDFromProgID against
// a file with and without its generation line, with its time per call and the file checks and
// whole reads per call. The Scaling benchmarks report the larger
// file's best time as a ratio to the smaller's (target at most 2.5), CLSIDFromProgIDRatio the
// time without a generation as a ratio to the time with one (target at most 2). The smoke run
// takes files of 200 and 400 keys.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/com/class_creation.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/registry/scoped_hkey.h"
#include "smoke.h"

namespace {

// Chains below HKEY_CURRENT_USER\Software\Bench\c<n> reach 512 levels below the root key.
constexpr std::size_t kChain = 512 - 3;
// The two sizes of file, in keys.
const long kSmall = bench::Sized(10000L, 200L);
const long kLarge = bench::Sized(20000L, 400L);

// N keys below HKEY_CURRENT_USER\Software\Bench, each with a DWORD value, so that each has a
// line of its own: side by side, or in chains whose last key lies 512 levels deep.
std::string RegistryText(std::size_t keys, bool deep, bool generation = true)
{
    std::string text = "K7140 registry 1\n";
    if (generation)
        text += "G\t00000000c0ffee01\n";
    text += "K\tHKEY_CURRENT_USER\\Software\\Probe\n";
    std::string path;
    for (std::size_t i = 0; i < keys; ++i) {
        if (!deep) {
            path = "HKEY_CURRENT_USER\\Software\\Bench\\k" + std::to_string(i);
        } else {
            if (i % kChain == 0)
                path = "HKEY_CURRENT_USER\\Software\\Bench\\c" + std::to_string(i / kChain);
            path += "\\k";
        }
        text += "K\t" + path + "\nV\tv\t4\t01000000\n";
    }
    return text;
}

// In memory where the system offers it, so that the disk's write-back does not time the code.
std::string TempPath(const std::string& name)
{
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/k7140-bench-" + name + "-" + std::to_string(::getpid());
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void UseRegistry(const std::string& path) { ::setenv("K7140_REGISTRY", path.c_str(), 1); }

// Two copies of one file: switching between them makes the next call read the file whole.
struct FilePair {
    std::string first, second;
    FilePair(const std::string& name, const std::string& text)
        : first(TempPath(name + "-a")), second(TempPath(name + "-b"))
    {
        WriteFile(first, text);
        WriteFile(second, text);
    }
    ~FilePair()
    {
        for (const std::string& path : {first, second}) {
            std::remove(path.c_str());
            std::remove((path + ".lock").c_str());
        }
    }
};

// Reads the file whole, through the first registry call after a switch.
double ReadOnce(const FilePair& files, bool which)
{
    UseRegistry(which ? files.first : files.second);
    const auto start = std::chrono::steady_clock::now();
    ScopedHkey key;
    RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Probe", 0, KEY_READ, key.Receive());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the file whole: one value changes, the file is written again.
double WriteOnce(const std::string& path, DWORD value)
{
    UseRegistry(path);
    ScopedHkey key;
    RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Probe", 0, KEY_ALL_ACCESS, key.Receive());
    const auto start = std::chrono::steady_clock::now();
    RegSetValueEx(key.Get(), u"n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RegistryRead(benchmark::State& state)
{
    const bool deep = state.range(0) != 0;
    const FilePair files("read", RegistryText(static_cast<std::size_t>(state.range(1)), deep));
    bool which = false;
    for (auto _ : state) {
        state.SetIterationTime(ReadOnce(files, which));
        which = !which;
    }
    state.SetLabel(deep ? "512 deep" : "flat");
}
BENCHMARK(BM_RegistryRead)->ArgsProduct({{0, 1}, {kSmall, kLarge}})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RegistryWrite(benchmark::State& state)
{
    const bool deep = state.range(0) != 0;
    const FilePair files("write", RegistryText(static_cast<std::size_t>(state.range(1)), deep));
    DWORD value = 0;
    for (auto _ : state)
        state.SetIterationTime(WriteOnce(files.first, ++value));
    state.SetLabel(deep ? "512 deep" : "flat");
}
BENCHMARK(BM_RegistryWrite)->ArgsProduct({{0, 1}, {kSmall, kLarge}})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RegistryScaling(benchmark::State& state)
{
    const bool deep = state.range(0) != 0;
    const FilePair small("scale-small", RegistryText(static_cast<std::size_t>(kSmall), deep));
    const FilePair large("scale-large", RegistryText(static_cast<std::size_t>(kLarge), deep));
    const int runs = bench::Sized(10, 1);
    constexpr double kNone = 1e9;
    double readSmall = kNone, readLarge = kNone, writeSmall = kNone, writeLarge = kNone;
    for (auto _ : state) {
        // Small and large in turn, so that the machine's load and the page cache's state
        // fall on both alike.
        for (int i = 0; i < runs; ++i) {
            readSmall = std::min(readSmall, ReadOnce(small, i % 2 == 0));
            readLarge = std::min(readLarge, ReadOnce(large, i % 2 == 0));
            writeSmall = std::min(writeSmall, WriteOnce(small.first, static_cast<DWORD>(i)));
            writeLarge = std::min(writeLarge, WriteOnce(large.first, static_cast<DWORD>(i)));
        }
    }
    state.counters["read_10k_ms"] = readSmall * 1e3;
    state.counters["read_20k_to_10k"] = readLarge / readSmall;
    state.counters["write_10k_ms"] = writeSmall * 1e3;
    state.counters["write_20k_to_10k"] = writeLarge / writeSmall;
    state.SetLabel(deep ? "512 deep" : "flat");
}
BENCHMARK(BM_RegistryScaling)->Arg(0)->Arg(1)->Iterations(bench::Sized(5, 1))->Unit(benchmark::kMillisecond);

// A registration of one class among 2,000 others, as a frame's registry holds many.
std::string RegistrationText(bool generation)
{
    std::string text = RegistryText(2000, false, generation);
    text += "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\NORVEL_K7140.Bench.1\\CLSID\n";
    const std::string clsid = "{9350914D-42F2-4F05-97F1-9BA86A57B4EE}";
    text += "V\t\t1\t";
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : clsid) {
        text += hex[(c >> 4) & 0xF];
        text += hex[c & 0xF];
        text += "00";
    }
    text += "0000\n";
    // The version-independent ProgID, found through its CurVer.
    text += "K\tHKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\NORVEL_K7140.Bench\\CurVer\n";
    text += "V\t\t1\t";
    for (char c : std::string("NORVEL_K7140.Bench.1")) {
        text += hex[(c >> 4) & 0xF];
        text += hex[c & 0xF];
        text += "00";
    }
    return text + "0000\n";
}

double ProgIdLookups(const std::string& path, int calls, const char16_t* progId = u"NORVEL_K7140.Bench.1")
{
    UseRegistry(path);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        CLSID clsid{};
        benchmark::DoNotOptimize(CLSIDFromProgID(progId, &clsid));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// Time per call, and how often a call looks at the registry file (at most once) and reads it
// whole (only when another writer changed it: never here).
void BM_CLSIDFromProgID(benchmark::State& state)
{
    const bool generation = state.range(0) != 0;
    const bool throughCurVer = state.range(1) != 0;
    const std::string path = TempPath(generation ? "progid-generation" : "progid-none");
    WriteFile(path, RegistrationText(generation));
    const char16_t* progId = throughCurVer ? u"NORVEL_K7140.Bench" : u"NORVEL_K7140.Bench.1";
    ProgIdLookups(path, 1, progId);  // the first call reads the file whole
    constexpr int kCalls = 100;
    double seconds = 0;
    std::uint64_t calls = 0;
    const std::uint64_t checks = registry_detail::FileCheckCount();
    const std::uint64_t reads = registry_detail::FileReadCount();
    for (auto _ : state) {
        const double perCall = ProgIdLookups(path, kCalls, progId);
        state.SetIterationTime(perCall * kCalls);
        seconds += perCall * kCalls;
        calls += kCalls;
    }
    state.counters["us_per_call"] = seconds * 1e6 / static_cast<double>(calls);
    state.counters["file_checks_per_call"] =
        static_cast<double>(registry_detail::FileCheckCount() - checks) / static_cast<double>(calls);
    state.counters["file_reads_per_call"] =
        static_cast<double>(registry_detail::FileReadCount() - reads) / static_cast<double>(calls);
    state.SetLabel(std::string(throughCurVer ? "through CurVer, " : "versioned, ") +
                   (generation ? "file with a generation" : "file without a generation"));
    std::remove(path.c_str());
}
BENCHMARK(BM_CLSIDFromProgID)->ArgsProduct({{1, 0}, {0, 1}})->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CLSIDFromProgIDRatio(benchmark::State& state)
{
    const std::string with = TempPath("progid-ratio-generation");
    const std::string without = TempPath("progid-ratio-none");
    WriteFile(with, RegistrationText(true));
    WriteFile(without, RegistrationText(false));
    double ratio = 0;
    for (auto _ : state) {
        ProgIdLookups(with, 10);  // the first call of each reads its file whole
        const double withGeneration = ProgIdLookups(with, 200);
        ProgIdLookups(without, 10);
        const double withoutGeneration = ProgIdLookups(without, 200);
        ratio = withoutGeneration / withGeneration;
    }
    state.counters["without_to_with"] = ratio;
    std::remove(with.c_str());
    std::remove(without.c_str());
}
BENCHMARK(BM_CLSIDFromProgIDRatio)->Iterations(bench::Sized(5, 1))->Unit(benchmark::kMillisecond);

}  // namespace
