// A plant-sized project: one DTM online against the simulated K71.40 (its device accepted by
// its own check) while N - 1 others, taken through Environment and InitNew, keep their
// workers idle in GetMessage. For N = 1, 100 and 1,000, side by side in one process, the time
// and the context switches of:
//   - a SetEvent -> WaitForSingleObject round trip between two threads,
//   - a PostThreadMessage to a thread and its answer,
//   - a call to the online DTM's worker (SendWorkerEvent, carried out at once),
//   - the upload of the data set (the read list's 227 records),
// and the cost of bringing one more DTM to a running worker and releasing it again. One
// DTM's work must cost the same with 1,000 alive: each ratio 1,000 / 1 at most 1.5. (The smoke
// run has N = 1, 10 and 30, and few rounds of each.)
//
// The program runs one iteration (the project is built once); repeat it for repetitions.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "dtm/worker_events.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IStateControl.h"
#include "lib/frame_container.h"
#include "lib/frame_paths.h"
#include "online_dtm.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/system/system.h"
#include "smoke.h"

namespace {

using namespace k7140;
using Clock = std::chrono::steady_clock;

// The numbers of DTMs alive side by side; tens in the smoke run.
const std::vector<int>& Sizes()
{
    static const std::vector<int> sizes = bench::Sized(std::vector<int>{1, 100, 1000}, std::vector<int>{1, 10, 30});
    return sizes;
}
constexpr char16_t kInitDocument[] =
    u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<fdt:DtmDeviceType readAccess=\"1\" writeAccess=\"0\" deviceTypeId=\"28992\"/></FDT>";

long ContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

struct Figure {
    double microseconds = 0;
    double switches = 0;
};

// The median time of `rounds` runs of op, and the context switches per run over all of them.
template <class Op>
Figure Measure(int rounds, Op op)
{
    std::vector<double> times;
    const long switchesBefore = ContextSwitches();
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        op();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    const long switches = ContextSwitches() - switchesBefore;
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return {times[static_cast<std::size_t>(rounds / 2)], static_cast<double>(switches) / rounds};
}

// A DTM of the project, in state 7 with its worker running.
class ProjectDtm {
public:
    explicit ProjectDtm(IFdtContainer* container, const std::u16string& tag)
    {
        ComObject<bench::InspectableDtm>* dtm = nullptr;
        ComObject<bench::InspectableDtm>::CreateInstance(&dtm);
        dtm_ = dtm;
        keep_.Attach(static_cast<IStateControl*>(dtm));
        keep_->SetState(4);
        VARIANT_BOOL environment = VARIANT_FALSE, initNew = VARIANT_FALSE;
        ok_ = Fdt()->Environment(ScopedBstr(tag).Get(), container, &environment) == S_OK &&
              environment == VARIANT_TRUE && Fdt()->InitNew(ScopedBstr(kInitDocument).Get(), &initNew) == S_OK &&
              initNew == VARIANT_TRUE;
    }
    ~ProjectDtm()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        Fdt()->PrepareToRelease(&ok);
    }
    ProjectDtm(const ProjectDtm&) = delete;
    ProjectDtm& operator=(const ProjectDtm&) = delete;

    IDtm* Fdt() { return static_cast<IDtm*>(dtm_); }
    // Environment and InitNew took it to state 7, and its worker runs.
    bool Ready()
    {
        return ok_ && dtm_->M().worker.SendWorkerEvent(kEventCyclicReadDone, ScopedVariant(ULONG{1}).Get()) == S_OK;
    }

private:
    bool ok_ = false;
    ComObject<bench::InspectableDtm>* dtm_ = nullptr;
    ComPtr<IStateControl> keep_;
};

// A thread that answers: each SetEvent of `ping` with a SetEvent of `pong`, each posted
// WM_USER with a WM_USER posted back.
class Partner {
public:
    explicit Partner(DWORD answerTo) : answerTo_(answerTo)
    {
        thread_.Reset(CreateThread(nullptr, 0, &Partner::Main, this, 0, &threadId_));
        WaitForSingleObject(started_.Get(), INFINITE);
    }
    ~Partner()
    {
        PostThreadMessage(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_.Get(), INFINITE);
    }

    void EventRoundTrip()
    {
        SetEvent(ping_.Get());
        WaitForSingleObject(pong_.Get(), INFINITE);
    }
    void MessageRoundTrip()
    {
        PostThreadMessage(threadId_, WM_USER, 0, 0);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0 && msg.message != WM_USER + 1)
            DispatchMessage(&msg);  // the workers' calls into the frame's thread
    }

private:
    static DWORD Main(LPVOID self)
    {
        auto& partner = *static_cast<Partner*>(self);
        MSG msg;
        PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        SetEvent(partner.started_.Get());
        for (;;) {
            const HANDLE ping = partner.ping_.Get();
            const DWORD wait = MsgWaitForMultipleObjects(1, &ping, FALSE, INFINITE, QS_POSTMESSAGE);
            if (wait == WAIT_OBJECT_0) {
                SetEvent(partner.pong_.Get());
                continue;
            }
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    return 0;
                PostThreadMessage(partner.answerTo_, WM_USER + 1, 0, 0);
            }
        }
    }

    DWORD answerTo_;
    ScopedHandle started_{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    ScopedHandle ping_{CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    ScopedHandle pong_{CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    ScopedHandle thread_;
    DWORD threadId_ = 0;
};

struct Row {
    Figure event, message, workerCall, upload;
};

void MeasureProject(benchmark::State& state)
{
    frame::FrameSettings settings;
    settings.schemaPath = Utf8ToWide(frame::SchemaDirectory());
    ComPtr<IFdtContainer> container;
    ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()),
                                                     std::make_shared<frame::CallLog>(), settings);

    // The working DTM, online against the transmitter.
    bench::OnlineDtm working(u"TT-WORKING");
    if (working.Failure() != nullptr) {
        state.SkipWithError(working.Failure());
        return;
    }
    bench::InspectableDtm& dtm = working.Dtm();
    auto* access = static_cast<IParameterAccess2*>(&dtm);
    const ScopedBstr path(u"");
    long failedUploads = 0;
    long failedWorkerCalls = 0;
    auto upload = [&] {
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (access->UploadDataSet(path.Get(), &ok) != S_OK || ok != VARIANT_TRUE)
            ++failedUploads;
    };
    upload();  // the values settle

    Partner partner(GetCurrentThreadId());
    const ScopedVariant workerData(ULONG{1});
    std::vector<std::unique_ptr<ProjectDtm>> idle;
    std::vector<Row> rows;
    Figure firstLife, lastLife;
    long unreadyDtms = 0;
    auto oneMoreLife = [&] {
        ProjectDtm extra(container.Get(), u"TT-EXTRA");
        unreadyDtms += extra.Ready() ? 0 : 1;
    };
    const int lifeRounds = bench::Sized(5, 1);
    const int roundTrips = bench::Sized(2000, 20);
    const int uploads = bench::Sized(5, 1);

    for (auto _ : state) {
        for (const int size : Sizes()) {
            while (static_cast<int>(idle.size()) + 1 < size) {
                idle.push_back(std::make_unique<ProjectDtm>(container.Get(),
                                                            u"TT-" + Utf8ToWide(std::to_string(idle.size()))));
                unreadyDtms += idle.back()->Ready() ? 0 : 1;
            }
            // One more DTM beside the working one, and beside all the idle ones.
            if (size == Sizes().front())
                firstLife = Measure(lifeRounds, oneMoreLife);
            if (size == Sizes().back())
                lastLife = Measure(lifeRounds, oneMoreLife);
            Row row;
            row.event = Measure(roundTrips, [&] { partner.EventRoundTrip(); });
            row.message = Measure(roundTrips, [&] { partner.MessageRoundTrip(); });
            row.workerCall = Measure(roundTrips, [&] {
                if (dtm.M().worker.SendWorkerEvent(kEventCyclicReadDone, workerData.Get()) != S_OK)
                    ++failedWorkerCalls;
            });
            row.upload = Measure(uploads, upload);
            rows.push_back(row);
        }
    }
    if (failedUploads != 0)
        state.SkipWithError("an upload failed");
    if (failedWorkerCalls != 0)
        state.SkipWithError("a call to the worker failed");
    if (unreadyDtms != 0)
        state.SkipWithError("a DTM of the project did not reach state 7 with its worker running");

    const std::string largest = std::to_string(Sizes().back());
    auto report = [&](const char* name, Figure Row::*field) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string n = std::to_string(Sizes()[i]);
            state.counters[std::string(name) + "_us_N" + n] = (rows[i].*field).microseconds;
            state.counters[std::string(name) + "_cs_per_op_N" + n] = (rows[i].*field).switches;
        }
        state.counters[std::string(name) + "_ratio_" + largest + "_to_1"] =
            (rows.back().*field).microseconds / (rows.front().*field).microseconds;
    };
    if (rows.size() == Sizes().size()) {
        report("event_round_trip", &Row::event);
        report("message_round_trip", &Row::message);
        report("worker_call", &Row::workerCall);
        report("upload", &Row::upload);
        state.counters["dtm_life_us_first"] = firstLife.microseconds;
        state.counters["dtm_life_us_" + largest + "th"] = lastLife.microseconds;
        state.counters["dtm_life_ratio_" + largest + "th_to_first"] = lastLife.microseconds / firstLife.microseconds;
        state.counters["limit"] = 1.5;
    }
    idle.clear();
}

void BM_OneDtmWorkingBesideIdleOnes(benchmark::State& state)
{
    CoInitialize(nullptr);
    MeasureProject(state);
    CoUninitialize();
}
BENCHMARK(BM_OneDtmWorkingBesideIdleOnes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
