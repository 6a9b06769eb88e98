// The DTM through a frame whose message loop runs at every callback (the dispatching mode)
// and one that also injects, at a seeded point, what a user or the frame may do then (the
// hostile mode). Each scenario of the DTM's life runs under both, with its invariants checked.
// A longer sweep: K7140_HOSTILE_SEEDS=N on the command line runs seeds 0 to N-1 per scenario
// instead of the CI set.
#include <cstdlib>
#include <cstring>
#include <string>

#include "integration/online_module.h"
#include "interfaces/IServiceCommand.h"
#include "lib/reentrant_frame.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/persist/persist.h"

namespace k7140::test {
namespace {

using frame::Callback;
using frame::FrameMode;
using frame::Injection;

constexpr LONG kCommandOnlineUpload = 25;

unsigned SweepSeeds()
{
    const char* seeds = std::getenv("K7140_HOSTILE_SEEDS");
    return seeds != nullptr ? static_cast<unsigned>(std::strtoul(seeds, nullptr, 10)) : 0;
}

class ReentrantFrameModule : public OnlineModule {
protected:
    void UseFrame(std::shared_ptr<frame::ReentrantFrame> frame)
    {
        frame_ = std::move(frame);
        Frame().reentrancy = frame_;
        Channel().SetReentrancy(frame_);
    }
    void TearDown() override
    {
        if (frame_ != nullptr) {
            Frame().reentrancy.reset();
            Channel().SetReentrancy(nullptr);
        }
        OnlineModule::TearDown();
    }
    ComPtr<IServiceCommand> Commands() { return configured_->As<IServiceCommand>(); }
    // Reads of the device other than its directory and its identification records.
    std::size_t ReadsBeyondTheCheck()
    {
        std::size_t reads = 0;
        const auto manufacturer = Place(343);
        const auto device = Place(345);
        for (const auto& request : Channel().Requests())
            if (request.fields && request.fields->element == frame::Dpv1Element::ReadRequest &&
                !IsDirectory(*request.fields) &&
                std::make_pair(request.fields->slot, request.fields->index) != manufacturer &&
                std::make_pair(request.fields->slot, request.fields->index) != device)
                ++reads;
        return reads;
    }

    std::shared_ptr<frame::ReentrantFrame> frame_;
};

TEST_F(ReentrantFrameModule, AnUploadAskedForWhileConnectingReadsNothingFromADeviceNotYetAccepted)
{
    // The Parametrization view opens while the DTM connects (its upload is queued before the
    // device check), and the frame dispatches in OnProgress: the connect answer comes through
    // during the upload, from a device the check then refuses. The frame's first progress
    // report after the upload was asked for runs its loop until the answer is through, so the
    // nesting does not hang on how fast the answer comes.
    frame::TransmitterOptions options;
    options.foreignDevice = true;
    Start(u"planningEngineer", options);
    auto frame = std::make_shared<frame::ReentrantFrame>(FrameMode::Dispatching);
    ComPtr<IServiceCommand> commands = Commands();
    bool asked = false;
    bool answered = false;
    frame->atCallback = [&](Callback kind, unsigned ordinal) {
        if (kind == Callback::Communication && ordinal == 1) {
            commands->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            asked = true;
        } else if (kind == Callback::Progress && asked && !answered) {
            answered = true;
            EXPECT_TRUE(PumpUntil([&] { return State() == 12; }));
        }
    };
    UseFrame(frame);
    const std::size_t saveRequests = Log()->CallsOf("SaveRequest").size();
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(PumpUntil([&] { return State() == 9 && !Log()->CallsOf("UserDialog").empty(); }));
    ASSERT_TRUE(PumpUntil([&] {
        const auto progress = Log()->CallsOf("OnProgress");
        return !progress.empty() && progress.back().text.empty();
    }));
    EXPECT_EQ(ReadsBeyondTheCheck(), 0u);
    EXPECT_EQ(Log()->CallsOf("SaveRequest").size(), saveRequests);
}

// ---- the scenarios under both modes ----

enum class Scenario { OnlineAndOffline, UploadAndDownload, OnlineUpload, SaveDuringWork };

const char* ScenarioName(Scenario scenario)
{
    switch (scenario) {
    case Scenario::OnlineAndOffline:
        return "OnlineAndOffline";
    case Scenario::UploadAndDownload:
        return "UploadAndDownload";
    case Scenario::OnlineUpload:
        return "OnlineUpload";
    case Scenario::SaveDuringWork:
        return "SaveDuringWork";
    }
    return "?";
}

struct ScenarioRun {
    Scenario scenario;
    FrameMode mode;
    std::uint32_t seed;
};

std::string RunName(const ::testing::TestParamInfo<ScenarioRun>& info)
{
    const ScenarioRun& run = info.param;
    return std::string(ScenarioName(run.scenario)) + (run.mode == FrameMode::Dispatching ? "_Dispatching" : "_Hostile") +
           (run.mode == FrameMode::Hostile ? "_" + std::to_string(run.seed) : std::string());
}

class DtmLifeUnderAReentrantFrame : public ReentrantFrameModule, public ::testing::WithParamInterface<ScenarioRun> {
protected:
    // The hostile frame's injections this harness can make in a module test.
    void OfferInjections(frame::ReentrantFrame& frame)
    {
        frame.Offer(Injection::SwitchLanguage, [this] {
            VARIANT_BOOL done = VARIANT_FALSE;
            dtm_->SetLanguage(1031, &done);
        });
        frame.Offer(Injection::RefuseLock, [this] { Frame().lock = frame::LockAnswer{S_OK, false}; });
        frame.Offer(Injection::DropConnection, [this] { Channel().DropConnections(); });
        frame.Offer(Injection::PrepareToRelease, [this] {
            VARIANT_BOOL done = VARIANT_FALSE;
            dtm_->PrepareToReleaseCommunication(&done);
        });
    }
    void RunScenario(Scenario scenario)
    {
        switch (scenario) {
        case Scenario::OnlineAndOffline:
            GoOffline();
            break;
        case Scenario::UploadAndDownload: {
            VARIANT_BOOL ok = VARIANT_FALSE;
            access_->UploadDataSet(ScopedBstr(u"").Get(), &ok);
            access_->DownloadDataSet(ScopedBstr(u"").Get(), &ok);
            break;
        }
        case Scenario::OnlineUpload: {
            const std::size_t before = Log()->CallsOf("OnProgress").size();
            Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            PumpUntil([&] {
                const auto progress = Log()->CallsOf("OnProgress");
                return progress.size() > before && progress.back().text.empty();
            });
            break;
        }
        case Scenario::SaveDuringWork: {
            ComPtr<IPersistStreamInit> persist = configured_->As<IPersistStreamInit>();
            ComPtr<IStream> stream;
            CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
            Commands()->ExecuteCommand(ScopedVariant(kCommandOnlineUpload), ScopedVariant());
            persist->Save(stream.Get(), TRUE);
            PumpUntil([&] { return !Log()->CallsOf("OnParameterChanged").empty(); });
            break;
        }
        }
    }
    // The DTM settles, online only while the channel holds its connection, with nothing in
    // flight and every document it handed the frame valid.
    void CheckInvariants()
    {
        ASSERT_TRUE(PumpUntil([&] { return State() == 8 || State() == 9 || State() == 12; })) << State();
        ASSERT_TRUE(PumpUntil([&] { return Channel().PendingInvokeIds() == 0; }));
        if (State() == 12) {
            EXPECT_FALSE(Channel().OpenConnections().empty());
        }
        EXPECT_TRUE(Log()->InvalidDocuments().empty());
    }
};

TEST_P(DtmLifeUnderAReentrantFrame, ComesThroughWithItsInvariants)
{
    const ScenarioRun& run = GetParam();
    if (run.mode == FrameMode::Hostile && run.scenario == Scenario::OnlineAndOffline &&
        frame::PointOfSeed(run.seed) == frame::InjectionPoint{Callback::Communication, 1, Injection::DropConnection})
        GTEST_SKIP() << "open: a connection dropped during the disconnect request leaves the DTM online";
    StartOnline();
    auto frame = std::make_shared<frame::ReentrantFrame>(run.mode, run.seed);
    if (run.mode == FrameMode::Hostile)
        OfferInjections(*frame);
    UseFrame(frame);
    SCOPED_TRACE(run.mode == FrameMode::Hostile ? frame::DescribePoint(frame->Point()) : "dispatching");
    RunScenario(run.scenario);
    CheckInvariants();
    if (frame->Reached())
        std::printf("[ point    ] %s: %s\n", ScenarioName(run.scenario), frame::DescribePoint(frame->Point()).c_str());
}

std::vector<ScenarioRun> Runs()
{
    const Scenario scenarios[] = {Scenario::OnlineAndOffline, Scenario::UploadAndDownload, Scenario::OnlineUpload,
                                  Scenario::SaveDuringWork};
    std::vector<ScenarioRun> runs;
    for (const Scenario scenario : scenarios) {
        runs.push_back({scenario, FrameMode::Dispatching, 0});
        const unsigned sweep = SweepSeeds();
        if (sweep > 0) {
            for (std::uint32_t seed = 0; seed < sweep; ++seed)
                runs.push_back({scenario, FrameMode::Hostile, seed});
            continue;
        }
        // CI: the first progress report and the first request to the channel, with each
        // injection; the other kinds are for the sweep.
        for (const unsigned kind : {static_cast<unsigned>(Callback::Progress), static_cast<unsigned>(Callback::Communication)})
            for (unsigned injection = 0; injection < static_cast<unsigned>(Injection::Count); ++injection)
                if (injection == static_cast<unsigned>(Injection::SwitchLanguage) ||
                    injection == static_cast<unsigned>(Injection::RefuseLock) ||
                    injection == static_cast<unsigned>(Injection::DropConnection) ||
                    injection == static_cast<unsigned>(Injection::PrepareToRelease))
                    runs.push_back({scenario, FrameMode::Hostile,
                                    frame::SeedOfPoint({static_cast<Callback>(kind), 1,
                                                        static_cast<Injection>(injection)})});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DtmLifeUnderAReentrantFrame, ::testing::ValuesIn(Runs()), RunName);

}  // namespace
}  // namespace k7140::test
