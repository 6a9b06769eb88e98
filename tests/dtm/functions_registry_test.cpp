// The registry of open user interfaces: what a view or page is given when it registers, the
// open-function count behind the data-set lock, and the audit trail and frame events of
// opening and closing, with the frame's stand-in as the view.
#include <gtest/gtest.h>

#include <algorithm>

#include "dtm/data_set_lock.h"
#include "dtm/ui_test_dtm.h"
#include "platform/com/com_init.h"
#include "xml/module_folders.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

using Event = std::pair<std::u16string, std::u16string>;

class UserInterfaceRegistry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // Builds a fresh view with the given settings. The default settings answer page commands; the
    // bare test below turns that off.
    static ComPtr<IUnknown> NewStandIn(const frame::StandInSettings& settings = {})
    {
        ComPtr<IUnknown> created;
        frame::StandInUserInterface::Create(settings, created.GetAddressOf());
        return created;
    }
    // Gets the concrete object back through its IDtmActiveXControl interface. The static_cast
    // holds only for objects made by StandInUserInterface::Create.
    static frame::StandInUserInterface* AsStandIn(IUnknown* unknown)
    {
        ComPtr<IDtmActiveXControl> control;
        unknown->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        return static_cast<frame::StandInUserInterface*>(control.Get());
    }
    // Flattens each heard call to "method code", for example "HostNotify 9996", so a whole
    // sequence is compared in one check.
    static std::vector<std::string> Heard(const frame::StandInUserInterface* standIn)
    {
        std::vector<std::string> heard;
        for (const frame::HeardCall& call : standIn->Heard())
            heard.push_back(call.method + " " + std::to_string(call.code));
        return heard;
    }
    // Takes a table row index, not a function id: row 1 is function 149.
    static bool Enabled(UiDtm& d, std::size_t row) { return (d.self->FunctionTable()[row].statusFlags & kFunctionEnabled) != 0; }
};

TEST_F(UserInterfaceRegistry, AViewIsToldWhatItNeedsInOrderAndItsCloseReachesTheFrame)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure(12));
    std::size_t heardAtCyclicReads = 0;
    // Runs on each service command. On command 1, it looks up registration 0 and records how many
    // calls its view had heard by then.
    d.self->onServiceCommand = [&](ULONG code) {
        ScopedBstr id, call;
        LONG function = 0, flags = 0;
        ComPtr<IUnknown> ui;
        if (code == 1 && d.As<IUserInterfaceRegistry>()->GetRegisteredUserInterface(
                             0, id.Receive(), call.Receive(), &function, ui.GetAddressOf(), &flags) == S_OK)
            heardAtCyclicReads = AsStandIn(ui.Get())->Heard().size();
    };
    const frame::OpeningReport opened = d.Open(149);
    ASSERT_EQ(opened.hr, S_OK);
    EXPECT_EQ(opened.progId, u"NORVEL_K7140.Parametrization");
    EXPECT_TRUE(opened.standIn);
    frame::StandInUserInterface* view = d.StandIn(opened);
    ASSERT_NE(view, nullptr);
    // First that it may not edit: the DTM does not hold the lock the view counts for.
    EXPECT_EQ(Heard(view), (std::vector<std::string>{"SetFrame 0", "ExecuteCommand 1", "HostNotify 9994",
                                                     "SetDtmState 12", "HostNotify 9996", "HostNotify 9984"}));
    EXPECT_EQ(view->Heard()[2].text, u"0");
    // 6 equals the full sequence above, so the cyclic reads are asked for only after the view's
    // last notification.
    EXPECT_EQ(heardAtCyclicReads, 6u);  // the cyclic reads are asked for after the view knows all
    ASSERT_EQ(d.self->serviceCommands.size(), 1u);
    // The single command pairs code 1 with the view's invoke id. Closing later adds code 2 with
    // the same id.
    EXPECT_EQ(d.self->serviceCommands[0], std::make_pair(ULONG{1}, opened.invokeId));
    // The translation file's folder (the module's own here), ending with a separator.
    EXPECT_EQ(view->Heard()[4].text, GetTranslationFolder());
    ASSERT_FALSE(view->Heard()[4].text.empty());
    // Index 5 is HostNotify 9984, whose text is "1024".
    EXPECT_EQ(view->Heard()[5].text, u"1024");
    EXPECT_EQ(d.self->functionEvents, (std::vector<Event>{{u"Function started", u"Online Parameterize"}}));
    EXPECT_EQ(d.self->OpenFunctionCount(), 1);
    EXPECT_FALSE(Enabled(d, 1));  // the view switched its function off

    VARIANT_BOOL closed = VARIANT_FALSE;
    // Closing undoes each step of the opening. The count returns to 0, 149 is enabled again,
    // "Function finished" is recorded, command 2 is sent, the frame gets exactly one close
    // request, and OnApplicationClosed later arrives on the test thread with the invoke id.
    ASSERT_EQ(view->Close(&closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);
    EXPECT_TRUE(d.host->Open().empty());
    ASSERT_TRUE(d.Released());
    EXPECT_EQ(d.Registered(), 0);
    EXPECT_EQ(d.self->OpenFunctionCount(), 0);
    EXPECT_TRUE(Enabled(d, 1));
    EXPECT_EQ(d.self->functionEvents.back(), (Event{u"Function finished", u"Online Parameterize"}));
    EXPECT_EQ(d.self->serviceCommands.back(), std::make_pair(ULONG{2}, opened.invokeId));
    ASSERT_EQ(d.log->CallsOf("CloseActiveXControlRequest").size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return !d.log->CallsOf("OnApplicationClosed").empty(); }));
    EXPECT_EQ(d.log->CallsOf("OnApplicationClosed")[0].text, opened.invokeId);
    EXPECT_EQ(d.log->OffThreadCalls(), 0u);
}

TEST_F(UserInterfaceRegistry, APageIsNeitherAuditedNorCountedAndOneWithoutCommandsGetsTheSchemaFolder)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto registry = d.As<IUserInterfaceRegistry>();
    const ComPtr<IUnknown> page = NewStandIn();
    // As a page, the view hears SetFrame 0 and state 8, but no ExecuteCommand and no HostNotify
    // 9994. It adds nothing to the count or the audit trail, even after unregistering.
    ASSERT_EQ(registry->RegisterUserInterface(ScopedBstr(u"{page}"), page.Get(), kPageRegistration), S_OK);
    EXPECT_EQ(Heard(AsStandIn(page.Get())),
              (std::vector<std::string>{"SetFrame 0", "SetDtmState 8", "HostNotify 9996", "HostNotify 9984"}));
    EXPECT_EQ(d.self->OpenFunctionCount(), 0);
    ASSERT_EQ(registry->UnregisterUserInterface(ScopedBstr(u"{page}")), S_OK);
    EXPECT_TRUE(d.self->functionEvents.empty());
    EXPECT_EQ(d.self->OpenFunctionCount(), 0);

    frame::StandInSettings bare;
    // A view that does not answer page commands hears no SetFrame. Instead, HostNotify 9993 is
    // added at index 2, carrying the schema folder.
    bare.answersPageCommands = false;
    const ComPtr<IUnknown> view = NewStandIn(bare);
    ASSERT_EQ(registry->RegisterUserInterface(ScopedBstr(u"{view}"), view.Get(), 0), S_OK);
    const auto& heard = AsStandIn(view.Get())->Heard();
    EXPECT_EQ(Heard(AsStandIn(view.Get())), (std::vector<std::string>{"HostNotify 9994", "SetDtmState 8", "HostNotify 9993",
                                                                       "HostNotify 9996", "HostNotify 9984"}));
    EXPECT_EQ(heard[2].text, SchemaFolder());
    EXPECT_EQ(d.self->OpenFunctionCount(), 1);  // a view without a function call is still a view
    // The result is not checked here. Only the count falling back to 0 is.
    registry->UnregisterUserInterface(ScopedBstr(u"{view}"));
    EXPECT_EQ(d.self->OpenFunctionCount(), 0);
}

TEST_F(UserInterfaceRegistry, AFunctionCallThatCannotBeReadRegistersNothing)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    for (const char16_t* call :
         {u"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\"><FDTFunctionCall/></FDT>", u"<FDT", u"not xml"}) {
        const ComPtr<IUnknown> view = NewStandIn();
        ComPtr<IDtmActiveXControl> control;
        view->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        VARIANT_BOOL ok = VARIANT_TRUE;
        // Init fails, writes VARIANT_FALSE, and leaves no registration and no count behind.
        EXPECT_TRUE(FAILED(control->Init(ScopedBstr(u"{v}"), ScopedBstr(call), d.dtm.Get(), &ok)));
        EXPECT_EQ(ok, VARIANT_FALSE);
        EXPECT_EQ(d.Registered(), 0);
        EXPECT_EQ(d.self->OpenFunctionCount(), 0);
    }
    // A null view with an id is refused as E_INVALIDARG.
    EXPECT_EQ(d.As<IUserInterfaceRegistry>()->RegisterUserInterface(ScopedBstr(u"x"), nullptr, 0), E_INVALIDARG);
}

TEST_F(UserInterfaceRegistry, TheCountStaysRightForRepeatedEmptyAndFailingRegistrations)
{
    struct Case {
        const char* what;
        frame::StandInSettings settings;
        const char16_t* functionCall;
        int registrations;
        HRESULT answer;
        LONG countOpen;
        std::size_t starts;  // "Function started" entries, each finished once
    };
    frame::StandInSettings failing;
    failing.setDtmStateAnswer = E_ACCESSDENIED;
    // Repeated registration of one id keeps one entry, one count and one start. An empty call is
    // counted but not audited. When SetDtmState fails during Init, the entry stays and is audited
    // but not counted. With registrations 1, the loop below does not run, so answer is not used.
    const Case cases[] = {
        {"registered twice", {}, nullptr, 2, S_OK, 1, 1},
        {"registered three times", {}, nullptr, 3, S_OK, 1, 1},
        {"an empty function call", {}, u"", 1, S_OK, 1, 0},
        {"a failing SetDtmState", failing, nullptr, 1, E_ACCESSDENIED, 0, 1},
    };
    // Counts audit events whose first text equals the descriptor, such as "Function started".
    const auto entries = [](UiDtm& d, const char16_t* descriptor) {
        return static_cast<std::size_t>(std::count_if(d.self->functionEvents.begin(), d.self->functionEvents.end(),
                                                       [&](const auto& event) { return event.first == descriptor; }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDtm d;
        ASSERT_TRUE(d.Configure());
        // A null functionCall means a valid call for 150; u"" is a call that is present but empty.
        const std::u16string call = c.functionCall ? c.functionCall : frame::UserInterfaceHost::FunctionCall(150);
        const ComPtr<IUnknown> view = NewStandIn(c.settings);
        ComPtr<IDtmActiveXControl> control;
        view->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        // Init's result is not checked. It makes the first registration, and the loop adds
        // registrations - 1 more under the same id.
        control->Init(ScopedBstr(u"{v}"), ScopedBstr(call), d.dtm.Get(), &ok);
        auto registry = d.As<IUserInterfaceRegistry>();
        for (int i = 1; i < c.registrations; ++i)
            EXPECT_EQ(registry->RegisterUserInterface(ScopedBstr(u"{v}"), view.Get(), 0), c.answer);
        EXPECT_EQ(d.Registered(), 1);  // also after a failed step, the entry stays
        EXPECT_EQ(d.self->OpenFunctionCount(), c.countOpen);
        EXPECT_EQ(entries(d, u"Function started"), c.starts);
        ASSERT_EQ(registry->UnregisterUserInterface(ScopedBstr(u"{v}")), S_OK);
        // Unregistering adds no start and exactly one finish per start, so the two counts end
        // equal.
        EXPECT_EQ(entries(d, u"Function started"), c.starts);
        EXPECT_EQ(entries(d, u"Function finished"), c.starts);
        EXPECT_EQ(registry->UnregisterUserInterface(ScopedBstr(u"{v}")), S_OK);  // unknown: no effect
        EXPECT_EQ(d.Registered(), 0);
        EXPECT_EQ(d.self->OpenFunctionCount(), 0);
        control->PrepareToRelease(&ok);
    }
}

TEST_F(UserInterfaceRegistry, AViewThatLeavesWhileItIsToldItsStartGetsNothingMore)
{
    // It unregisters inside one of the start's notifications: whatever would follow is for a
    // registration that no longer exists (its cyclic reads would never be removed again).
    for (const ULONG leavesOn : {9996u, 9984u}) {
        SCOPED_TRACE(leavesOn);
        UiDtm d;
        ASSERT_TRUE(d.Configure());
        frame::StandInSettings leaves;
        // The view unregisters from inside the notification with this code. The last call it heard
        // must therefore be that notification.
        leaves.unregistersOnNotification = leavesOn;
        const ComPtr<IUnknown> view = NewStandIn(leaves);
        ComPtr<IDtmActiveXControl> control;
        view->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(control->Init(ScopedBstr(u"{gone}"), ScopedBstr(frame::UserInterfaceHost::FunctionCall(150)),
                                d.dtm.Get(), &ok),
                  S_OK);
        EXPECT_EQ(d.Registered(), 0);
        EXPECT_EQ(d.self->OpenFunctionCount(), 0);
        EXPECT_EQ(Heard(AsStandIn(view.Get())).back(), "HostNotify " + std::to_string(leavesOn));
        // Its cyclic reads were removed as it left, and never asked for after.
        ASSERT_FALSE(d.self->serviceCommands.empty());
        // The last service command is code 2 for {gone}: its cyclic reads were removed when it
        // left.
        EXPECT_EQ(d.self->serviceCommands.back(), std::make_pair(ULONG{2}, std::u16string(u"{gone}")));
        control->PrepareToRelease(&ok);
    }
}

TEST_F(UserInterfaceRegistry, TheLastOfTwoViewsGivesTheLockBackAndARefusalIsReported)
{
    for (const bool grant : {true, false}) {
        SCOPED_TRACE(grant ? "the frame unlocks" : "the frame refuses");
        // The frame's answer to UnlockDataSet follows grant, so both outcomes run through the same
        // steps.
        UiDtm d([&](frame::FrameSettings& s) { s.unlock.granted = grant; });
        ASSERT_TRUE(d.Configure());
        // The lock is marked as held before either view opens, so the last close has a lock to
        // hand back.
        d.self->M().dataSetLock = DataSetLock::Held;
        const frame::OpeningReport first = d.Open(150);
        const frame::OpeningReport second = d.Open(150);
        ASSERT_EQ(first.hr, S_OK);
        ASSERT_EQ(second.hr, S_OK);
        EXPECT_EQ(d.self->OpenFunctionCount(), 2);
        VARIANT_BOOL closed = VARIANT_FALSE;
        // Closing the first view leaves one view counted. No UnlockDataSet is sent, and the lock
        // is still held.
        ASSERT_EQ(d.StandIn(first)->Close(&closed), S_OK);
        ASSERT_TRUE(d.Released());
        EXPECT_EQ(d.self->OpenFunctionCount(), 1);
        EXPECT_TRUE(d.log->CallsOf("UnlockDataSet").empty());
        EXPECT_TRUE(DataSetLockHeld(d.self->M()));
        // The last close sends one UnlockDataSet and drops the lock in both cases. A refusal is
        // reported later through OnErrorMessage.
        ASSERT_EQ(d.StandIn(second)->Close(&closed), S_OK);
        ASSERT_TRUE(d.Released());
        EXPECT_EQ(d.self->OpenFunctionCount(), 0);
        EXPECT_EQ(d.log->CallsOf("UnlockDataSet").size(), 1u);
        EXPECT_FALSE(DataSetLockHeld(d.self->M()));
        if (!grant) {
            ASSERT_TRUE(PumpUntil([&] { return !d.log->CallsOf("OnErrorMessage").empty(); }));
            EXPECT_EQ(d.log->CallsOf("OnErrorMessage")[0].text, u"Unable to unlock DTM data set");
        }
    }
}

TEST_F(UserInterfaceRegistry, InvokeIdsCompareExactlyAndANullIdOnlyMatchesNull)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto registry = d.As<IUserInterfaceRegistry>();
    const ComPtr<IUnknown> a = NewStandIn(), b = NewStandIn(), c = NewStandIn();
    // Three pages are registered under a null id, an empty id and "Id", in that order.
    ASSERT_EQ(registry->RegisterUserInterface(nullptr, a.Get(), kPageRegistration), S_OK);
    ASSERT_EQ(registry->RegisterUserInterface(ScopedBstr(u""), b.Get(), kPageRegistration), S_OK);
    ASSERT_EQ(registry->RegisterUserInterface(ScopedBstr(u"Id"), c.Get(), kPageRegistration), S_OK);
    // A null id finds index 0 and an empty id finds index 1, so the two are distinct. "id" finds
    // -1 because the comparison is case-sensitive.
    EXPECT_EQ(registry->FindRegisteredUserInterface(nullptr), 0);
    EXPECT_EQ(registry->FindRegisteredUserInterface(ScopedBstr(u"")), 1);
    EXPECT_EQ(registry->FindRegisteredUserInterface(ScopedBstr(u"id")), -1);
    ScopedBstr id, call;
    LONG function = 0, flags = 0;
    ComPtr<IUnknown> ui;
    // Index 2 returns the third registration as it was given. Index 3 is past the end, so E_FAIL,
    // and a null id pointer gives E_POINTER.
    ASSERT_EQ(registry->GetRegisteredUserInterface(2, id.Receive(), call.Receive(), &function, ui.GetAddressOf(), &flags),
              S_OK);
    EXPECT_EQ(id.View(), u"Id");
    EXPECT_EQ(flags, kPageRegistration);
    EXPECT_EQ(ui.Get(), c.Get());
    EXPECT_EQ(registry->GetRegisteredUserInterface(3, id.Receive(), call.Receive(), &function, ui.GetAddressOf(), &flags),
              E_FAIL);
    EXPECT_EQ(registry->GetRegisteredUserInterface(0, nullptr, call.Receive(), &function, ui.GetAddressOf(), &flags),
              E_POINTER);
}

TEST_F(UserInterfaceRegistry, RegisterUserInterfaceRequestRegistersUnregistersOrLocks)
{
    UiDtm d;
    ASSERT_TRUE(d.Configure());
    auto services = d.As<IUserInterfaceServices>();
    const ComPtr<IUnknown> view = NewStandIn();
    // An id with a view registers. The same id with a null view unregisters.
    ASSERT_EQ(services->RegisterUserInterfaceRequest(ScopedBstr(u"{r}"), view.Get()), S_OK);
    EXPECT_EQ(d.Registered(), 1);
    ASSERT_EQ(services->RegisterUserInterfaceRequest(ScopedBstr(u"{r}"), nullptr), S_OK);
    EXPECT_EQ(d.Registered(), 0);
    d.self->serviceCommands.clear();
    // Neither: the lock of the data set, whose answer does not matter.
    ASSERT_EQ(services->RegisterUserInterfaceRequest(nullptr, nullptr), S_OK);
    // Both null sends only service command 4.
    ASSERT_EQ(d.self->serviceCommands.size(), 1u);
    EXPECT_EQ(d.self->serviceCommands[0].first, 4u);
    // A failing registration is passed on.
    frame::StandInSettings failing;
    failing.setDtmStateAnswer = E_ACCESSDENIED;
    // The view's failing SetDtmState answer is passed back unchanged.
    EXPECT_EQ(services->RegisterUserInterfaceRequest(ScopedBstr(u"{f}"), NewStandIn(failing).Get()), E_ACCESSDENIED);
}

}  // namespace
}  // namespace k7140::test
