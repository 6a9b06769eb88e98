// The built DTM's progress reports reach the frame one at a time, in the order the DTM made
// them, while the frame calls the DTM back from inside its OnProgress: no report's end stands
// for another's, so a shown report made while another is on its way is dropped, and a report
// made inside the frame's OnProgress never waits for the report in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "interfaces/IServiceCommand.h"
#include "lib/configured_dtm.h"
#include "lib/frame_session.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/call_wait_hook.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"

namespace k7140::test {
namespace {

constexpr LONG kCommandProgress = 18;
// The hiding reports the work ends with before the one that closes the display: several, so that
// reports that overtook each other would show.
constexpr const char16_t* kClosing[] = {u"Closing 1", u"Closing 2", u"Closing 3", u"Closing 4"};

// The threads that ended, as each one ends: every thread other than the frame's that calls into
// another apartment while the watch is on is told of at its exit. A report's thread signals its
// report's end before it exits, so a thread seen to end is a report that has ended.
class ThreadEnds {
public:
    ThreadEnds()
    {
        com_apartment::SetCallWaitHook([frameThread = GetCurrentThreadId()](DWORD) -> std::function<HRESULT()> {
            if (GetCurrentThreadId() != frameThread && exitNotice.thread == 0)
                exitNotice.thread = GetCurrentThreadId();
            return {};
        });
    }
    ~ThreadEnds() { com_apartment::SetCallWaitHook(nullptr); }
    ThreadEnds(const ThreadEnds&) = delete;
    ThreadEnds& operator=(const ThreadEnds&) = delete;

    static bool Ended(DWORD thread)
    {
        std::lock_guard guard(Seen().lock);
        return Seen().ended.contains(thread);
    }

private:
    struct Ends {
        std::mutex lock;
        std::set<DWORD> ended;
    };
    // Outlives every thread that may still end.
    static Ends& Seen()
    {
        static Ends* ends = new Ends;
        return *ends;
    }
    struct ExitNotice {
        DWORD thread = 0;
        ~ExitNotice()
        {
            if (thread == 0)
                return;
            std::lock_guard guard(Seen().lock);
            Seen().ended.insert(thread);
        }
    };
    static thread_local ExitNotice exitNotice;
};

thread_local ThreadEnds::ExitNotice ThreadEnds::exitNotice;

// One report as it reached the frame: its title, the thread it came from, and whether another
// report was still in the frame's OnProgress then.
struct Arrival {
    std::u16string title;
    DWORD thread = 0;
    bool whileAnotherWasThere = false;
};

class ProgressReportsInOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, session_.RegisterModule());
        dtm_ = std::make_unique<frame::ConfiguredDtm>(u"TT-progress", u"planningEngineer",
                                                      frame::FrameSession::DefaultSettings());
        ASSERT_EQ(S_OK, dtm_->Configured());
        log_ = dtm_->Log();
        commands_ = dtm_->As<IServiceCommand>();
        ASSERT_NE(commands_, nullptr);
    }
    void TearDown() override
    {
        commands_.Reset();
        if (dtm_ != nullptr)
            dtm_->Settings().atCall = nullptr;
        dtm_.reset();
    }

    // The DTM's progress report, as its user interfaces post one.
    HRESULT Post(const char16_t* title, LONG percent, bool show)
    {
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
        const ScopedVariant elements[3] = {ScopedVariant(std::u16string_view(title)), ScopedVariant(percent),
                                           ScopedVariant(show)};
        for (LONG i = 0; i < 3; ++i)
            SafeArrayPutElement(array, &i, const_cast<VARIANT*>(elements[i].ptr()));
        const ScopedVariant data(array);
        return commands_->ExecuteCommand(ScopedVariant(kCommandProgress), data.Get());
    }
    // The titles of the reports the frame got, in the order it got them.
    std::vector<std::u16string> Titles() const
    {
        std::vector<std::u16string> titles;
        for (const frame::RecordedCall& call : log_->CallsOf("OnProgress"))
            titles.push_back(call.text);
        return titles;
    }
    const Arrival* Find(const std::u16string& title) const
    {
        const auto found = std::ranges::find(arrivals_, title, &Arrival::title);
        return found == arrivals_.end() ? nullptr : &*found;
    }

    ScopedRegistryFile registry_;
    frame::FrameSession session_;
    std::unique_ptr<frame::ConfiguredDtm> dtm_;
    std::shared_ptr<frame::CallLog> log_;  // kept beyond the DTM's release
    ComPtr<IServiceCommand> commands_;
    std::vector<Arrival> arrivals_;
};

// A shown report is in flight; inside the frame's OnProgress of it the work ends with two hiding
// reports. The frame holds its OnProgress of the last one until the reports before it have
// ended (a gate the test opens, not a sleep), and a shown report is posted meanwhile: that one is
// dropped. A shown report posted once the hiding one has ended reaches the frame, last.
TEST_F(ProgressReportsInOrder, AShownReportPostedWhileAHidingOneIsHeldIsDroppedAndTheNextOneIsTheLastWord)
{
    const ThreadEnds ends;
    unsigned there = 0;  // reports in the frame's OnProgress now
    std::size_t arrivalsWhilePosting = 0;
    dtm_->Settings().atCall = [&](std::string_view method) {
        if (method != "OnProgress")
            return;
        Arrival arrival{log_->CallsOf("OnProgress").back().text, 0, there > 0};
        EXPECT_EQ(CoGetCallerTID(&arrival.thread), S_OK);
        arrivals_.push_back(arrival);
        ++there;
        if (arrival.title == u"Upload") {
            // Made inside the frame's OnProgress: neither waits for the report in flight.
            const std::size_t before = arrivals_.size();
            for (const char16_t* title : kClosing)
                EXPECT_EQ(Post(title, 100, false), S_OK);
            EXPECT_EQ(Post(u"", 0, false), S_OK);
            arrivalsWhilePosting = arrivals_.size() - before;
        } else if (arrival.title.empty()) {
            // The gate: the reports before this one have ended.
            EXPECT_TRUE(PumpUntil([&] {
                return std::ranges::all_of(arrivals_, [&](const Arrival& earlier) {
                    return earlier.thread == arrival.thread || ThreadEnds::Ended(earlier.thread);
                });
            }));
            EXPECT_EQ(Post(u"Dropped", 50, true), S_OK);
        }
        --there;
    };
    ASSERT_EQ(Post(u"Upload", 10, true), S_OK);
    // Every report made so far has reached the frame and ended.
    const std::size_t made = 2 + std::size(kClosing);
    ASSERT_TRUE(PumpUntil([&] {
        return arrivals_.size() >= made && there == 0 &&
               std::ranges::all_of(arrivals_, [](const Arrival& arrival) { return ThreadEnds::Ended(arrival.thread); });
    }));
    ASSERT_EQ(Post(u"Download", 60, true), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Find(u"Download") != nullptr; }));
    // Every report's thread has ended once the module may unload: a report that was started
    // has reached the frame by then.
    commands_.Reset();
    dtm_.reset();
    ASSERT_TRUE(PumpUntil([&] { return session_.ModuleCanUnloadNow() == S_OK; }));

    std::vector<std::u16string> inOrder = {u"Upload"};
    inOrder.insert(inOrder.end(), std::begin(kClosing), std::end(kClosing));
    inOrder.insert(inOrder.end(), {u"", u"Download"});
    EXPECT_EQ(Titles(), inOrder);
    EXPECT_EQ(arrivalsWhilePosting, 0u);
    for (const Arrival& arrival : arrivals_)
        if (arrival.title == u"Upload" || arrival.title == u"Download") {
            EXPECT_FALSE(arrival.whileAnotherWasThere) << "reached the frame while another was there";
        }
}

}  // namespace
}  // namespace k7140::test
