// The cyclic reads: the worker's subscriptions counted down by 100 ms ticks against a stand-in
// DTM, and the DTM's side that brings a user interface's reads in line with its list.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "dtm/cyclic_read_registration.h"
#include "dtm/cyclic_reads.h"
#include "dtm/worker_events.h"
#include "dtm/worker_fake_dtm.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/com/com_init.h"

namespace k7140 {
namespace {

using test::FakeDtm;

constexpr DWORD kTickMs = 100;

class CyclicReadTicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        dtm_ = FakeDtm::Create(&fake_);
    }
    void TearDown() override
    {
        dtm_.Reset();
        CoUninitialize();
    }
    // Ticks for `ms` (at 100 ms each) and gives the time of each read by id, counted from now.
    std::map<ULONG, std::vector<DWORD>> Run(DWORD ms)
    {
        std::map<ULONG, std::vector<DWORD>> times;
        for (DWORD now = kTickMs; now <= ms; now += kTickMs) {
            const std::size_t before = fake_->reads.size();
            reads_.Run(kTickMs, dtm_.Get());
            for (std::size_t i = before; i < fake_->reads.size(); ++i)
                times[fake_->reads[i]].push_back(elapsed_ + now);
        }
        elapsed_ += ms;
        return times;
    }

    CyclicReads reads_;
    FakeDtm* fake_ = nullptr;
    DWORD elapsed_ = 0;

private:
    ComPtr<IStateControl> dtm_;
};

TEST_F(CyclicReadTicks, ASubscriptionIsReadEveryPeriodFromOnePeriodOnAndCountsItsSubscribers)
{
    // Every read's result comes at once, as the DTM reports it (event 9).
    fake_->read = [this](ULONG id, VARIANT_BOOL* started) {
        *started = VARIANT_TRUE;
        reads_.ResetBusy(id);
        return S_OK;
    };
    reads_.Add(418, 2000);
    reads_.Add(418, 2000);
    EXPECT_EQ(reads_.Find(418)->referenceCount, 2u);
    EXPECT_EQ(Run(6000)[418], (std::vector<DWORD>{2000, 4000, 6000}));
    ASSERT_EQ(reads_.Remove(418), S_OK);
    EXPECT_EQ(Run(2000)[418].size(), 1u);  // the other subscriber still reads
    ASSERT_EQ(reads_.Remove(418), S_OK);
    EXPECT_EQ(reads_.Find(418), nullptr);
    EXPECT_TRUE(Run(4000).empty());
    EXPECT_EQ(reads_.Remove(418), E_FAIL);
    EXPECT_EQ(reads_.Lower(418, 100), E_FAIL);
    reads_.ResetBusy(418);  // without a subscription: nothing
}

TEST_F(CyclicReadTicks, TheShortestPeriodAskedForStaysUntilTheLastSubscriberLeaves)
{
    fake_->read = [this](ULONG id, VARIANT_BOOL* started) {
        *started = VARIANT_TRUE;
        reads_.ResetBusy(id);
        return S_OK;
    };
    reads_.Add(418, 2000);
    EXPECT_EQ(Run(500).size(), 0u);
    reads_.Add(418, 1000);  // lowers the period and the time left (1500 -> 1000)
    EXPECT_EQ(Run(3000)[418], (std::vector<DWORD>{1500, 2500, 3500}));
    ASSERT_EQ(reads_.Remove(418), S_OK);
    EXPECT_EQ(reads_.Find(418)->periodMs, 1000u);
    ASSERT_EQ(reads_.Lower(418, 5000), S_OK);  // a longer period changes nothing
    EXPECT_EQ(reads_.Find(418)->periodMs, 1000u);
    reads_.Add(418, 5000);
    EXPECT_EQ(reads_.Find(418)->periodMs, 1000u);
    EXPECT_EQ(reads_.Find(418)->referenceCount, 2u);
}

TEST_F(CyclicReadTicks, AReadIsNotStartedAgainUntilTheResultOfTheLastOneIsIn)
{
    reads_.Add(418, 1000);
    EXPECT_EQ(Run(1000)[418].size(), 1u);
    EXPECT_TRUE(reads_.Find(418)->busy);
    EXPECT_TRUE(Run(3000).empty());  // no result: no second read
    reads_.ResetBusy(418);
    EXPECT_EQ(Run(100)[418], (std::vector<DWORD>{4100}));  // due since, read at the next tick
}

TEST_F(CyclicReadTicks, AReadThatDoesNotStartIsDueAgainAfterOnePeriod)
{
    for (HRESULT answer : {S_OK, E_FAIL}) {
        SCOPED_TRACE(answer);
        CyclicReads reads;
        fake_->reads.clear();
        fake_->read = [answer](ULONG, VARIANT_BOOL* started) {
            *started = VARIANT_FALSE;
            return answer;
        };
        reads.Add(418, 1000);
        for (int tick = 0; tick < 30; ++tick)
            reads.Run(kTickMs, static_cast<IStateControl*>(fake_));
        EXPECT_EQ(fake_->reads.size(), 3u);
        EXPECT_FALSE(reads.Find(418)->busy);
    }
}

TEST_F(CyclicReadTicks, AnAnalogInputsOutRecordInManualModeIsShownFromTheDataSetInsteadOfRead)
{
    fake_->read = [this](ULONG id, VARIANT_BOOL* started) {
        *started = VARIANT_TRUE;
        reads_.ResetBusy(id);
        return S_OK;
    };
    reads_.Add(869, 2000);
    reads_.Add(987, 2000);
    fake_->values[850].Set(static_cast<BYTE>(0x10));  // func1 MAN
    fake_->values[868].Set(12.5f);
    fake_->values[968].Set(static_cast<BYTE>(0x08));  // func2 AUTO
    auto reads = Run(4000);
    EXPECT_EQ(reads.count(869), 0u);
    EXPECT_EQ(reads[987].size(), 2u);
    EXPECT_EQ(fake_->notifications, (std::vector<std::pair<ULONG, ULONG>>{{9986, 868}, {9986, 868}}));
    EXPECT_FALSE(reads_.Find(869)->busy);

    // A mode that is not MAN as a byte is read from the device.
    fake_->notifications.clear();
    fake_->values[850].Set(static_cast<INT>(0x10));
    EXPECT_EQ(Run(2000)[869].size(), 1u);
    EXPECT_TRUE(fake_->notifications.empty());
}

TEST_F(CyclicReadTicks, ASubscriptionRemovedWhileTheTickCallsTheDtmIsNeitherReadNorTouched)
{
    reads_.Add(418, 1000);
    reads_.Add(421, 1000);
    reads_.Add(424, 1000);
    // The page of 418 stops reading 418 and 421 while the DTM starts 418's read (event 7
    // served inside the tick).
    fake_->read = [this](ULONG id, VARIANT_BOOL* started) {
        *started = VARIANT_FALSE;
        if (id == 418) {
            reads_.Remove(418);
            reads_.Remove(421);
        }
        return S_OK;
    };
    auto reads = Run(1000);
    EXPECT_EQ(reads[418].size(), 1u);
    EXPECT_EQ(reads.count(421), 0u);
    EXPECT_EQ(reads[424].size(), 1u);
    EXPECT_EQ(reads_.Count(), 1u);
}

TEST_F(CyclicReadTicks, ASubscriptionEndedWhileTheTickAsksForTheDtmsAccessIsNotTouched)
{
    // The last subscriber leaves while the tick asks the DTM's proxy for its parameter access
    // (event 7 served during the call out): the freed subscription must not be marked busy.
    reads_.Add(421, 100);
    fake_->onAskForParameterAccess = [this] { reads_.Remove(421); };
    auto reads = Run(100);
    EXPECT_TRUE(reads.empty());
    EXPECT_EQ(reads_.Count(), 0u);
}

// ---- the DTM's side: one user interface's reads brought in line with its list ----

struct Reconciliation {
    const char* name;
    std::vector<SubscribedRead> current;
    std::vector<SubscribedRead> wanted;
    std::vector<std::pair<ULONG, SubscribedRead>> events;
    std::vector<SubscribedRead> after;
};

TEST(CyclicReadRegistration, BringsTheReadsInLineWithTheList)
{
    const Reconciliation table[] = {
        {"a new read", {}, {{418, 2000}}, {{kEventAddCyclicRead, {418, 2000}}}, {{418, 2000}}},
        {"a shorter period only lowers", {{418, 2000}}, {{418, 1000}}, {{kEventLowerCyclicRead, {418, 1000}}},
         {{418, 1000}}},
        {"a longer period changes nothing", {{418, 1000}}, {{418, 2000}}, {}, {{418, 1000}}},
        {"a read no longer listed goes", {{418, 2000}, {421, 2000}}, {{421, 2000}},
         {{kEventRemoveCyclicRead, {418, 2000}}}, {{421, 2000}}},
        {"an empty list ends every read", {{418, 2000}, {421, 500}}, {},
         {{kEventRemoveCyclicRead, {418, 2000}}, {kEventRemoveCyclicRead, {421, 500}}}, {}},
        {"an id listed twice is added once", {}, {{418, 2000}, {418, 1000}}, {{kEventAddCyclicRead, {418, 2000}}},
         {{418, 2000}}},
        {"lower, then add, then remove", {{418, 2000}, {427, 2000}}, {{421, 2000}, {418, 500}},
         {{kEventLowerCyclicRead, {418, 500}},
          {kEventAddCyclicRead, {421, 2000}},
          {kEventRemoveCyclicRead, {427, 2000}}},
         {{418, 500}, {421, 2000}}},
    };
    for (const Reconciliation& row : table) {
        SCOPED_TRACE(row.name);
        std::vector<SubscribedRead> current = row.current;
        std::vector<std::pair<ULONG, SubscribedRead>> events;
        ReconcileSubscribedReads(current, row.wanted,
                                 [&](ULONG code, const SubscribedRead& read) { events.emplace_back(code, read); });
        EXPECT_EQ(events, row.events);
        EXPECT_EQ(current, row.after);
    }
}

ScopedVariant ReadList(std::vector<ScopedVariant> elements)
{
    ScopedSafeArray outer(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size())));
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i)
        SafeArrayPutElement(outer.Get(), &i, elements[static_cast<std::size_t>(i)].AsInput());
    return ScopedVariant(outer.Release());
}

ScopedVariant Pair(ScopedVariant id, ScopedVariant period)
{
    std::vector<ScopedVariant> two;
    two.push_back(std::move(id));
    two.push_back(std::move(period));
    return ReadList(std::move(two));
}

TEST(CyclicReadRegistration, ReadsTheListAUserInterfaceAnswersAndRefusesAnyOtherForm)
{
    std::vector<SubscribedRead> reads{{1, 1}};
    ASSERT_EQ(ReadSubscribedReads(ScopedVariant(), &reads), S_OK);
    EXPECT_TRUE(reads.empty());

    std::vector<ScopedVariant> two;
    two.push_back(Pair(ScopedVariant(ULONG{418}), ScopedVariant(ULONG{2000})));
    two.push_back(Pair(ScopedVariant(ULONG{869}), ScopedVariant(ULONG{1000})));
    ASSERT_EQ(ReadSubscribedReads(ReadList(std::move(two)), &reads), S_OK);
    EXPECT_EQ(reads, (std::vector<SubscribedRead>{{418, 2000}, {869, 1000}}));

    // Another type, an element that is no pair, a pair of other types: refused, list kept.
    std::vector<ScopedVariant> notPairs;
    notPairs.push_back(ScopedVariant(ULONG{418}));
    std::vector<ScopedVariant> wrongTypes;
    wrongTypes.push_back(Pair(ScopedVariant(LONG{418}), ScopedVariant(ULONG{2000})));
    EXPECT_EQ(ReadSubscribedReads(ScopedVariant(ULONG{418}), &reads), E_INVALIDARG);
    EXPECT_TRUE(FAILED(ReadSubscribedReads(ReadList(std::move(notPairs)), &reads)));
    EXPECT_EQ(ReadSubscribedReads(ReadList(std::move(wrongTypes)), &reads), E_FAIL);
    EXPECT_EQ(reads.size(), 2u);
}

}  // namespace
}  // namespace k7140
