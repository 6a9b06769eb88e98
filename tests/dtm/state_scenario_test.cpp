// A DTM taken through its life by the frame, with its real worker.
#include <string_view>

#include <gtest/gtest.h>

#include "dtm/diagnostic_reporter.h"
#include "dtm/recording_worker.h"
#include "dtm/state_test_dtm.h"
#include "dtm/worker_timer_table.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

class DtmLife : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    static HRESULT Environment(DtmUnderTest& d, const char16_t* tag, VARIANT_BOOL* result)
    {
        ScopedBstr text(tag);
        return d.dtm->Environment(text.Get(), d.container.Get(), result);
    }
    static std::vector<std::u16string> Messages(const DtmUnderTest& d)
    {
        std::vector<std::u16string> texts;
        for (const auto& event : d.frame->CallsOf("OnErrorMessage"))
            texts.push_back(event.text);
        return texts;
    }
};

TEST_F(DtmLife, NewDataSetFromEnvironmentToRelease)
{
    DtmUnderTest d;
    d.state->SetState(kStateNewDataSet);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Environment(d, u"TT-101", &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(d.State(), kStateEnvironmentSet);
    EXPECT_TRUE(d.self->M().worker.HasWorker());

    ScopedBstr type(kDeviceType);
    ASSERT_EQ(d.dtm->InitNew(type.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(d.State(), kStateDataComplete);
    EXPECT_NE(d.self->M().headerText.value_or(u"").find(u"DtmDeviceType"), std::u16string::npos);

    ScopedBstr info(UserInformation(u"operator"));
    ASSERT_EQ(d.dtm->Config(info.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(d.State(), kStateConfigured);
    EXPECT_EQ(d.self->M().userLevel, 2);

    ASSERT_EQ(d.dtm->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(d.State(), kStateReleased);
    // The worker told the frame before it stopped, on the frame's thread.
    EXPECT_FALSE(d.self->M().worker.HasThread());
    const auto released = d.frame->CallsOf("OnPreparedToRelease");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].systemTag, u"TT-101");
    EXPECT_EQ(d.frame->OffThreadCalls(), 0u);
}

TEST_F(DtmLife, DiagnosticsBeforeTheDataReachTheFrameInOrderOnce)
{
    DtmUnderTest d;
    d.state->SetState(kStateLoaded);
    ReportMessage(d.self->M(), "first %d", 1);
    ReportMessage(d.self->M(), "second %s", "two");
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Environment(d, u"TT-102", &result), S_OK);
    EXPECT_EQ(d.State(), kStateDataComplete);
    ASSERT_TRUE(PumpUntil([&] { return Messages(d).size() >= 2; }));
    ReportMessage(d.self->M(), "%s", "after");
    d.state->SetState(kStateDataComplete);  // a second entry sends nothing again
    ASSERT_TRUE(PumpUntil([&] { return Messages(d).size() >= 3; }));
    EXPECT_EQ(Messages(d), (std::vector<std::u16string>{u"first 1", u"second two", u"after"}));
    EXPECT_TRUE(d.self->M().reportBatch.empty());
    EXPECT_EQ(d.frame->OffThreadCalls(), 0u);
}

TEST_F(DtmLife, ReportsAreCutToTheirBufferAndOutsideTextsAreNoFormat)
{
    DtmUnderTest d;
    const std::string longText(5000, 'a');
    ReportMessage(d.self->M(), "%s", longText.c_str());
    ReportText(d.self->M(), u"100%s done %n");
    ASSERT_EQ(d.self->M().reportBatch.size(), 2u);
    EXPECT_EQ(d.self->M().reportBatch[0], std::u16string(kReportBufferBytes - 1, u'a'));
    EXPECT_EQ(d.self->M().reportBatch[1], u"100%s done %n");
}

TEST_F(DtmLife, TwoDtmsEachHaveTheirOwnWorker)
{
    DtmUnderTest first;
    DtmUnderTest second;
    VARIANT_BOOL result = VARIANT_FALSE;
    first.state->SetState(kStateLoaded);
    second.state->SetState(kStateLoaded);
    ASSERT_EQ(Environment(first, u"TT-1", &result), S_OK);
    ASSERT_EQ(Environment(second, u"TT-2", &result), S_OK);
    EXPECT_NE(first.self->M().worker.ThreadId(), second.self->M().worker.ThreadId());
    ReportMessage(first.self->M(), "for one");
    ReportMessage(second.self->M(), "for two");
    ASSERT_TRUE(PumpUntil([&] { return Messages(first).size() == 1 && Messages(second).size() == 1; }));
    EXPECT_EQ(Messages(first)[0], u"for one");
    EXPECT_EQ(first.frame->CallsOf("OnErrorMessage")[0].systemTag, u"TT-1");
    EXPECT_EQ(Messages(second)[0], u"for two");
}

TEST_F(DtmLife, AContainerWithoutEventsIsRefused)
{
    DtmUnderTest d;
    d.state->SetState(kStateNewDataSet);
    ScopedBstr tag(u"TT-103");
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(d.dtm->Environment(tag.Get(), d.dtm.Get(), &result), E_FAIL);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(d.State(), kStateNewDataSet);
    EXPECT_FALSE(d.self->M().worker.HasThread());
}

TEST_F(DtmLife, UserRolesAndRolesTheDtmDoesNotKnow)
{
    struct Row {
        std::u16string document;
        VARIANT_BOOL result;
        LONG level;
        LONG state;
    };
    const Row rows[] = {
        {UserInformation(u"observer"), VARIANT_TRUE, 1, kStateConfigured},
        {UserInformation(u"planningEngineer"), VARIANT_TRUE, 8, kStateConfigured},
        // Not a role of the schema: the document does not load.
        {UserInformation(u"Operator"), VARIANT_FALSE, 8, kStateDataComplete},
        // A document no schema covers loads, but a role the DTM does not know grants nothing.
        {u"<FDT><FDTUserInformation userLevel=\"administrator\"/></FDT>", VARIANT_FALSE, 8, kStateDataComplete},
    };
    for (const Row& row : rows) {
        DtmUnderTest d;
        d.state->SetState(kStateLoaded);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(Environment(d, u"TT-104", &result), S_OK);
        d.self->M().userLevel = 8;
        // One record that only maintenance and above may change.
        ParameterRecord& guarded = d.self->ParameterData().At(0);
        guarded.requiredUserLevel = 4;
        guarded.stateFlags |= 0x01u;
        ScopedBstr info(row.document);
        EXPECT_EQ(d.dtm->Config(info.Get(), &result), S_OK);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(d.self->M().userLevel, row.level);
        EXPECT_EQ(d.State(), row.state);
        // A record that needs more than the role may no longer be written by the user.
        EXPECT_EQ(guarded.stateFlags & 0x01u, row.level < 4 ? 0u : 1u);
    }
}

TEST_F(DtmLife, OpenUserInterfacesAreClosedOnlyWhenTheUserAgrees)
{
    for (const LONG answer : {7L, 6L}) {  // No, then Yes
        DtmUnderTest d;
        d.state->SetState(kStateLoaded);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(Environment(d, u"TT-106", &result), S_OK);
        d.state->SetState(kStateConfigured);
        d.self->openUserInterfaces = true;
        d.self->userAnswer = answer;
        // Deleting is refused while user interfaces are open, without a question.
        EXPECT_EQ(d.dtm->PrepareToDelete(&result), S_FALSE);
        EXPECT_TRUE(d.self->questions.empty());

        const HRESULT hr = d.dtm->PrepareToRelease(&result);
        ASSERT_EQ(d.self->questions.size(), 2u);
        EXPECT_EQ(d.self->questions[0], u"DTM is forced to shutdown. There are ActiveX open. Discard all changes?");
        EXPECT_EQ(d.self->questions[1], u"Release DTM");
        EXPECT_EQ(d.self->questionStyle, 36u);
        if (answer == 7) {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(result, VARIANT_FALSE);
            EXPECT_EQ(d.State(), kStateConfigured);
            EXPECT_FALSE(d.self->closedUserInterfaces);
        } else {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(result, VARIANT_TRUE);
            EXPECT_EQ(d.State(), kStateReleased);
            EXPECT_TRUE(d.self->closedUserInterfaces);
        }
    }
}

TEST_F(DtmLife, SetCommunicationWithoutAWorkerDoesNotWait)
{
    DtmUnderTest d;  // no Environment: no worker
    d.self->acceptCommunication = true;
    d.state->SetState(kStateConfigured);
    // A wait would dispatch this message; a call that does not wait leaves it queued.
    constexpr UINT kMarker = WM_APP + 71;
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kMarker, 0, 0));
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(d.dtm->SetCommunication(d.container.Get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(d.State(), kStateCommunicationSet);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, kMarker, kMarker, PM_REMOVE));
}

TEST_F(DtmLife, GoingOnlineAndOfflineTellsTheFrameAndRunsTheTickOnlyOnline)
{
    DtmUnderTest d;
    d.state->SetState(kStateLoaded);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Environment(d, u"TT-105", &result), S_OK);
    HANDLE stable = d.self->M().stableCommunication.Get();
    auto timers = [] {
        CriticalSectionLock lock(TheWorkerTimerTable().lock);
        return TheWorkerTimerTable().timers.size();
    };
    d.state->SetState(kStateConfigured);
    d.state->SetState(kStateGoingOnline);
    EXPECT_EQ(WaitForSingleObject(stable, 0), WAIT_TIMEOUT);
    d.state->SetState(kStateOnline);
    EXPECT_EQ(WaitForSingleObject(stable, 0), WAIT_OBJECT_0);
    EXPECT_EQ(timers(), 1u);
    d.state->SetState(kStateGoingOffline);
    EXPECT_EQ(WaitForSingleObject(stable, 0), WAIT_TIMEOUT);
    EXPECT_EQ(timers(), 0u);
    // The parameterization view's function is offered only online.
    using Switch = std::pair<LONG, BOOL>;
    EXPECT_EQ(d.self->functionSwitches, (std::vector<Switch>{{149, FALSE}, {149, TRUE}, {149, FALSE}}));
    ASSERT_TRUE(PumpUntil([&] { return d.frame->CallsOf("OnOnlineStateChanged").size() == 2; }));
    const auto online = d.frame->CallsOf("OnOnlineStateChanged");
    EXPECT_EQ(online[0].value, VARIANT_TRUE);
    EXPECT_EQ(online[1].value, VARIANT_FALSE);
}

TEST_F(DtmLife, AStateSetWhileTheWorkerIsToldOfTheOnlineStateStands)
{
    // Told that the DTM is online, the worker finds the channels refusing and takes it back to
    // 9, served inside the outer SetState(12): the DTM ends in 9 and the frame hears so.
    {
        std::lock_guard lock(g_sentLock);
        g_sent.clear();
    }
    DtmUnderTest d;
    d.self->M().worker.factory = &MakeRecordingWorker;
    d.state->SetState(kStateLoaded);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Environment(d, u"TT-108", &result), S_OK);
    d.state->SetState(kStateConfigured);
    d.state->SetState(kStateGoingOnline);
    d.self->functionSwitches.clear();
    SetDuringEvent([](ULONG code, const VARIANT& data, IUnknown* dtm) {
        ComPtr<IStateControl> state;
        if (code == 21 && data.vt == VT_UI4 && data.ulVal == 1 && dtm != nullptr &&
            SUCCEEDED(dtm->QueryInterface(IID_IStateControl, reinterpret_cast<void**>(state.GetAddressOf()))))
            state->SetState(kStateCommunicationSet);
    });
    d.state->SetState(kStateOnline);
    SetDuringEvent(nullptr);
    EXPECT_EQ(d.State(), kStateCommunicationSet);
    std::vector<SentEvent> online;
    for (const SentEvent& event : Sent())
        if (event.code == 21)
            online.push_back(event);
    EXPECT_EQ(online, (std::vector<SentEvent>{{21, u"1"}, {21, u"0"}}));
    EXPECT_EQ(WaitForSingleObject(d.self->M().stableCommunication.Get(), 0), WAIT_OBJECT_0);
    ASSERT_FALSE(d.self->functionSwitches.empty());
    EXPECT_EQ(d.self->functionSwitches.back(), (std::pair<LONG, BOOL>{149, FALSE}));
}

TEST_F(DtmLife, AReconnectWithTheParameterizationViewOpenLeavesItsFunctionAlone)
{
    DtmUnderTest d;
    d.state->SetState(kStateLoaded);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Environment(d, u"TT-107", &result), S_OK);
    d.state->SetState(kStateConfigured);
    ParameterRecord* viewOpen = d.self->ParameterData().Find(1104);
    ASSERT_NE(viewOpen, nullptr);
    VariantClear(&viewOpen->value);
    viewOpen->value.vt = VT_BOOL;
    viewOpen->value.boolVal = VARIANT_TRUE;
    d.self->functionSwitches.clear();
    d.state->SetState(kStateGoingOnline);
    d.state->SetState(kStateOnline);
    // Neither switched on nor switched off again: one change of the list less on every reconnect.
    EXPECT_TRUE(d.self->functionSwitches.empty());
}

TEST_F(DtmLife, EveryEnvironmentGivesTheXmlHandlerItsSchemaFolder)
{
    DtmUnderTest d;
    d.state->SetState(kStateNewDataSet);
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(Environment(d, u"TT-108", &result), S_OK);
    ASSERT_EQ(d.dtm->PrepareToRelease(&result), S_OK);
    // Released and made new again, then placed in a frame whose schemas lie elsewhere.
    d.state->SetState(kStateNewDataSet);
    frame::FrameSettings settings;
    settings.schemaPath = SchemaFolder() + u"/moved/";
    ComPtr<IFdtContainer> moved;
    ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(moved.GetAddressOf()), d.frame, settings);
    ASSERT_EQ(d.dtm->Environment(ScopedBstr(u"TT-108"), moved.Get(), &result), S_OK);
    ASSERT_NE(d.self->M().xmlHandler, nullptr);
    EXPECT_EQ(std::u16string(d.self->M().xmlHandler->SchemaFolder()), settings.schemaPath);
}

// The frame's loop runs while the DTM asks for the schema folder, and places the DTM meanwhile:
// that Environment stands, and the one it came inside leaves the DTM as it was set up.
TEST_F(DtmLife, AnEnvironmentMadeWhileTheFrameIsAskedForItsSchemasStands)
{
    const struct {
        LONG from;
        LONG placed;
    } rows[] = {{kStateNewDataSet, kStateEnvironmentSet}, {kStateLoaded, kStateDataComplete}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        DtmUnderTest d;
        d.state->SetState(static_cast<ULONG>(row.from));
        bool placed = false;
        d.frameSide->Settings().atCall = [&](std::string_view method) {
            if (method != "GetXmlSchemaPath" || placed)
                return;
            placed = true;
            VARIANT_BOOL inner = VARIANT_FALSE;
            EXPECT_EQ(Environment(d, u"TT-109", &inner), S_OK);
            EXPECT_EQ(inner, VARIANT_TRUE);
        };
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(Environment(d, u"TT-109", &result), S_FALSE);
        EXPECT_TRUE(placed);
        EXPECT_EQ(result, VARIANT_FALSE);
        EXPECT_EQ(d.State(), row.placed);
    }
}

}  // namespace
}  // namespace k7140::test
