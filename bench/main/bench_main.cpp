// The main of every benchmark program. Google Benchmark's own exits 0 after a benchmark has
// reported an error (SkipWithError), so a broken benchmark went unseen: here any error makes
// the program exit 1, and so does a run that matched no benchmark. In the smoke run each
// benchmark runs one iteration (a fixed iteration count is the benchmark's own to lower).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "smoke.h"

// The library's flags, which its header does not declare: their values after Initialize are
// the command line's (or the environment's).
namespace benchmark {
extern bool FLAGS_benchmark_display_aggregates_only;
extern bool FLAGS_benchmark_report_aggregates_only;
extern bool FLAGS_benchmark_list_tests;
extern std::string FLAGS_benchmark_out;
extern std::string FLAGS_benchmark_out_format;
}  // namespace benchmark

namespace {

using benchmark::BenchmarkReporter;

// Hands every report on to the display or file reporter the flags chose, and counts the runs
// that ended in an error. When only aggregates are asked for, the library itself leaves out
// the single runs, and with them one repetition's error among good ones; so it is told to
// hand over every run, and the leaving out is done here, as the library does it: a
// benchmark's single runs are shown when no aggregates follow them.
class ErrorCountingReporter : public BenchmarkReporter {
public:
    ErrorCountingReporter(std::unique_ptr<BenchmarkReporter> inner, bool aggregatesOnly, int* errors)
        : inner_(std::move(inner)), aggregatesOnly_(aggregatesOnly), errors_(errors)
    {
    }

    bool ReportContext(const Context& context) override
    {
        // The library points this reporter at its stream (the --benchmark_out file) before it
        // reports the context.
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        int good = 0;
        for (const Run& run : runs) {
            *errors_ += run.error_occurred ? 1 : 0;
            good += run.error_occurred ? 0 : 1;
        }
        if (!aggregatesOnly_) {
            inner_->ReportRuns(runs);
            return;
        }
        if (!runs.empty() && runs.front().run_type == Run::RT_Aggregate) {
            held_.clear();  // the aggregates stand for them
            inner_->ReportRuns(runs);
            return;
        }
        Flush();
        // The library computes aggregates over two or more runs without an error.
        if (good >= 2)
            held_ = runs;
        else
            inner_->ReportRuns(runs);
    }
    void Finalize() override
    {
        Flush();
        inner_->Finalize();
    }

private:
    void Flush()
    {
        if (!held_.empty())
            inner_->ReportRuns(held_);
        held_.clear();
    }

    std::unique_ptr<BenchmarkReporter> inner_;
    bool aggregatesOnly_;
    int* errors_;
    std::vector<Run> held_;
};

// The file reporter the library would make for --benchmark_out_format; null for a format it
// does not know.
std::unique_ptr<BenchmarkReporter> FileReporter(const std::string& format)
{
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    // The library still makes CSV files, and marks its reporter as one to go.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (format == "csv")
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    if (format == "console")
        return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    // Any time at all is enough: the first iteration ends the run. Flags given on the
    // command line come after it and win.
    std::string oneIteration = "--benchmark_min_time=0";
    if (bench::Smoke())
        arguments.insert(arguments.begin() + 1, oneIteration.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    const bool reportAggregatesOnly = benchmark::FLAGS_benchmark_report_aggregates_only;
    const bool displayAggregatesOnly = reportAggregatesOnly || benchmark::FLAGS_benchmark_display_aggregates_only;
    benchmark::FLAGS_benchmark_report_aggregates_only = false;
    benchmark::FLAGS_benchmark_display_aggregates_only = false;

    int errors = 0;
    ErrorCountingReporter display(std::unique_ptr<BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter()),
                                  displayAggregatesOnly, &errors);
    std::unique_ptr<ErrorCountingReporter> file;
    if (!benchmark::FLAGS_benchmark_out.empty()) {
        std::unique_ptr<BenchmarkReporter> reporter = FileReporter(benchmark::FLAGS_benchmark_out_format);
        if (reporter == nullptr) {
            std::fprintf(stderr, "Unexpected format: '%s'\n", benchmark::FLAGS_benchmark_out_format.c_str());
            return 1;
        }
        file = std::make_unique<ErrorCountingReporter>(std::move(reporter), reportAggregatesOnly, &errors);
    }
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&display, file.get());
    benchmark::Shutdown();
    // A run that matched nothing measured nothing and checked nothing.
    if (ran == 0 && !benchmark::FLAGS_benchmark_list_tests)
        return 1;
    return errors == 0 ? 0 : 1;
}
