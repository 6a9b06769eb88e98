// The main of every benchmark program. Google Benchmark's own exits 0 after a benchmark has
// reported an error (SkipWithError), so a broken benchmark went unseen: here any error makes
// the program exit 1. In the smoke run each benchmark runs one iteration (a fixed iteration
// count is the benchmark's own to lower).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "smoke.h"

namespace {

// Hands every report on to the display the flags chose, and counts the runs that ended in
// an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            errors_ += run.error_occurred ? 1 : 0;
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

    int Errors() const { return errors_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    int errors_ = 0;
};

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
    ErrorCountingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Errors() == 0 ? 0 : 1;
}
