// What writing a large document leaves with a thread: 200 threads, as many as a plant's DTMs
// have workers, each write a loaded document of about 3 MiB and stay alive. Reported as the
// resident memory they add while they live and what stays once they end, beside the figure
// measured before the DOM's writing was rewritten to keep a buffer per thread (about 11 MiB).
// The smoke run has 8 threads and a document of 256 KiB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/scoped_bstr.h"
#include "platform/msxml/msxml.h"
#include "smoke.h"

namespace {

const int kThreads = bench::Sized(200, 8);
const std::size_t kDocumentBytes = bench::Sized(std::size_t{3} << 20, std::size_t{256} << 10);
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kBeforeTheRewriteMiB = 11;

double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

// A document of about 3 MiB as the DTM writes them: elements with a few attributes each.
std::u16string LargeDocument()
{
    std::u16string text = u"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
    for (int i = 0; text.size() < kDocumentBytes; ++i) {
        const std::string n = std::to_string(i);
        const std::u16string id(n.begin(), n.end());
        text += u"<fdt:DtmVariable name=\"PARAM_" + id + u"\" descriptor=\"Parameter " + id +
                u"\"><fdt:Value readAccess=\"1\" writeAccess=\"0\"><fdt:Display string=\"value " + id +
                u"\"/></fdt:Value></fdt:DtmVariable>";
    }
    return text + u"</FDT>";
}

// Lets the threads go once the figures are taken.
class Gate {
public:
    void Open()
    {
        std::lock_guard guard(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass()
    {
        std::unique_lock guard(mutex_);
        opened_.wait(guard, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

void BM_ThreadsThatWroteALargeDocument(benchmark::State& state)
{
    ComPtr<IXMLDOMDocument2> doc;
    MsxmlCreateInstance(CLSID_DOMDocument, IID_PPV_ARGS(doc.GetAddressOf()));
    const ScopedBstr text(LargeDocument());
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (doc->loadXML(text.Get(), &loaded) != S_OK || loaded != VARIANT_TRUE) {
        state.SkipWithError("the document does not load");
        return;
    }
    // The first write of the process makes what every later one shares.
    {
        ScopedBstr warm;
        doc->get_xml(warm.Receive());
    }
    for (auto _ : state) {
        const double before = ResidentMiB();
        std::mutex oneAtATime;  // the figure is what stays, not what writers hold at once
        std::atomic<int> written{0};
        std::atomic<bool> wrong{false};
        Gate gate;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                {
                    std::lock_guard guard(oneAtATime);
                    ScopedBstr xml;
                    if (doc->get_xml(xml.Receive()) != S_OK || xml.View().size() < kDocumentBytes)
                        wrong = true;
                }
                ++written;
                gate.Pass();
            });
        }
        while (written.load() < kThreads)
            std::this_thread::yield();
        const double live = ResidentMiB();
        gate.Open();
        for (std::thread& thread : threads)
            thread.join();
        const double ended = ResidentMiB();
        if (wrong)
            state.SkipWithError("a write failed");
        state.counters["added_mib_while_alive"] = live - before;
        state.counters["kept_mib_after_end"] = ended - before;
        state.counters["before_rewrite_mib"] = kBeforeTheRewriteMiB;
    }
}
BENCHMARK(BM_ThreadsThatWroteALargeDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
