// IServiceCommand::ExecuteCommand as one table: each command with its data, with and without
// a worker, against what it answers and which worker events it sends.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dtm/data_set_lock.h"
#include "dtm/recording_worker.h"
#include "dtm/state_test_dtm.h"
#include "lib/reentrant_frame.h"
#include "lib/stand_in_user_interface.h"
#include "dtm/worker_variants.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "interfaces/IFdtEvents.h"
#include "interfaces/IWorkerThread.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/com/com_init.h"
#include "platform/system/messages.h"
#include "support/pump_until.h"

namespace k7140::test {
namespace {

ScopedVariant ProgressArgs(const char16_t* text, LONG percent, bool show)
{
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, 3));
    ScopedVariant elements[] = {ScopedVariant(text), ScopedVariant(percent), ScopedVariant(show)};
    for (LONG i = 0; i < 3; ++i)
        SafeArrayPutElement(array.Get(), &i, elements[i].AsInput());
    return ScopedVariant(array.Release());
}

struct CommandRow {
    const char* name;
    std::function<ScopedVariant()> command;
    std::function<ScopedVariant()> data;
    bool withWorker;
    HRESULT answer;
    std::vector<SentEvent> events;
    std::function<void(DtmUnderTest&)> check;
};

// Stands in a row for the ticket of the check the command began, drawn by the DTM.
constexpr const char16_t* kTicket = u"<ticket>";
std::u16string DecimalText(ULONG value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

ScopedVariant Code(LONG code) { return ScopedVariant(code); }
ScopedVariant Empty() { return ScopedVariant(); }
ScopedVariant Text(const char16_t* text) { return ScopedVariant(text); }
ScopedVariant NotText()
{
    return ScopedVariant(SafeArrayCreateVector(VT_I4, 0, 2));  // an array converts to no text
}

TEST(ServiceCommands, AnswerAndSendAsTheirTableSays)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    const auto stopFlag = [](bool expected) {
        return [expected](DtmUnderTest& d) { EXPECT_EQ(d.self->M().transferStopRequested, expected); };
    };
    const CommandRow rows[] = {
        {"11 goes offline", [] { return Code(11); }, Empty, true, S_OK, {{11, u""}}, {}},
        {"11 without a worker", [] { return Code(11); }, Empty, false, S_OK, {}, {}},
        {"25 the online upload", [] { return Code(25); }, [] { return Text(u"x"); }, true, S_OK, {{25, u"x"}}, {}},
        // The identification goes with the check's ticket, not the data.
        {"26 the identification", [] { return Code(26); }, [] { return Text(u"x"); }, true, S_OK, {{26, kTicket}}, {}},
        {"26 without a worker", [] { return Code(26); }, Empty, false, S_OK, {}, {}},
        {"16 reports a text as it is", [] { return Code(16); }, [] { return Text(u"50% of %s"); }, true, S_OK,
         {{17, u"50% of %s"}}, {}},
        {"16 converts a number", [] { return Code(16); }, [] { return ScopedVariant(LONG{5}); }, true, S_OK,
         {{17, u"5"}}, {}},
        {"16 with data that is no text", [] { return Code(16); }, NotText, true, DISP_E_TYPEMISMATCH, {}, {}},
        {"17 a function finished", [] { return Code(17); }, [] { return Text(u"ID-1"); }, true, S_OK,
         {{22, u"ID-1"}}, {}},
        {"17 without a worker", [] { return Code(17); }, [] { return Text(u"ID-1"); }, false, S_OK, {}, {}},
        {"19 a channel function changed", [] { return Code(19); }, [] { return Text(u"<x/>"); }, true, S_OK,
         {{18, u"<x/>"}}, {}},
        {"18 progress", [] { return Code(18); }, [] { return ProgressArgs(u"Upload", 0, false); }, true, S_OK, {},
         [](DtmUnderTest& d) {
             ASSERT_TRUE(PumpUntil([&] { return d.frame->CallsOf("OnProgress").size() == 1; }));
             EXPECT_EQ(d.frame->CallsOf("OnProgress")[0].text, u"Upload");
         }},
        {"18 with other data", [] { return Code(18); }, [] { return Text(u"Upload"); }, true, E_FAIL, {}, {}},
        {"48 TRUE stops transfers", [] { return Code(48); }, [] { return ScopedVariant(true); }, true, S_OK, {},
         stopFlag(true)},
        {"48 a number, non-zero", [] { return Code(48); }, [] { return ScopedVariant(LONG{2}); }, true, S_OK, {},
         stopFlag(true)},
        {"48 FALSE", [] { return Code(48); }, [] { return ScopedVariant(false); }, true, S_OK, {}, stopFlag(false)},
        {"48 with a text that is no boolean", [] { return Code(48); }, [] { return Text(u"maybe"); }, true,
         DISP_E_TYPEMISMATCH, {}, stopFlag(false)},
        {"2 for a user interface without reads", [] { return Code(2); }, [] { return Text(u"no-one"); }, true, S_OK,
         {}, {}},
        {"5 is no command", [] { return Code(5); }, Empty, true, S_FALSE, {}, {}},
        {"20 is no command", [] { return Code(20); }, Empty, true, S_FALSE, {}, {}},
        {"49 is no command", [] { return Code(49); }, Empty, true, S_FALSE, {}, {}},
        {"the code as text", [] { return Text(u"26"); }, Empty, true, S_OK, {{26, kTicket}}, {}},
        {"a code that is no number", [] { return Text(u"go"); }, Empty, true, DISP_E_TYPEMISMATCH, {}, {}},
    };
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(g_sentLock);
            g_sent.clear();
        }
        DtmUnderTest d;
        d.self->M().worker.factory = &MakeRecordingWorker;
        d.state->SetState(kStateNewDataSet);
        VARIANT_BOOL result = VARIANT_FALSE;
        if (row.withWorker) {
            ASSERT_EQ(d.dtm->Environment(ScopedBstr(u"TT-1").Get(), d.container.Get(), &result), S_OK);
            ASSERT_EQ(d.dtm->InitNew(ScopedBstr(kDeviceType).Get(), &result), S_OK);  // ends the report batch
        }
        std::size_t before = Sent().size();
        ComPtr<IServiceCommand> command;
        ASSERT_EQ(d.dtm.As(&command), S_OK);
        EXPECT_EQ(command->ExecuteCommand(row.command(), row.data()), row.answer);
        const std::vector<SentEvent> sent = Sent();
        std::vector<SentEvent> expected = row.events;
        for (SentEvent& event : expected)
            if (event.data == kTicket)
                event.data = DecimalText(d.self->M().deviceCheckTicket);
        EXPECT_EQ(std::vector<SentEvent>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), expected);
        if (row.check)
            row.check(d);
    }
    CoUninitialize();
}

// ---- the commands that reach the open user interfaces and the frame ----

class CommandDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }
};

// A configured DTM with the recording worker, whose pages and views are the frame's stand-ins.
class UserInterfaceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        {
            std::lock_guard lock(g_sentLock);
            g_sent.clear();
        }
        ComObject<CommandDtm>* object = nullptr;
        ASSERT_EQ(ComObject<CommandDtm>::CreateInstance(&object), S_OK);
        dtm_.Attach(static_cast<IDtm*>(object));
        self_ = object;
        self_->M().worker.factory = &MakeRecordingWorker;
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        settings.dialogButton = u"buttonOk";
        ComObject<frame::FrameContainer>* frame = nullptr;
        ASSERT_EQ(ComObject<frame::FrameContainer>::CreateInstance(&frame, log_, settings), S_OK);
        frame_ = frame;
        container_.Attach(static_cast<IFdtContainer*>(frame));
        self_->SetState(kStateNewDataSet);
        VARIANT_BOOL result = VARIANT_FALSE;
        ASSERT_EQ(dtm_->Environment(ScopedBstr(u"TT-9").Get(), container_.Get(), &result), S_OK);
        ASSERT_EQ(dtm_->InitNew(ScopedBstr(kDeviceType).Get(), &result), S_OK);
        TakeSent();  // the worker's start
    }
    void TearDown() override
    {
        while (!open_.empty())
            Release();
        self_->M().worker.StopWorkerThread();
        dtm_.Reset();
        container_.Reset();
        CoUninitialize();
    }
    // A stand-in registered with the DTM under id (as a page, unless the settings say so).
    frame::StandInUserInterface* Register(const char16_t* id, frame::StandInSettings settings)
    {
        ComPtr<IUnknown> created;
        EXPECT_EQ(frame::StandInUserInterface::Create(settings, created.GetAddressOf()), S_OK);
        ComPtr<IDtmActiveXControl> control;
        created.As(&control);
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(control->Init(ScopedBstr(id).Get(), ScopedBstr(u"").Get(), dtm_.Get(), &result), S_OK);
        open_.push_back(created);
        return static_cast<frame::StandInUserInterface*>(control.Get());
    }
    static frame::StandInSettings Page(std::vector<std::pair<ULONG, ULONG>> reads)
    {
        frame::StandInSettings settings;
        settings.registrationFlags = 1;
        settings.cyclicReads = std::move(reads);
        return settings;
    }
    // The last user interface registered unregisters and goes.
    HRESULT Release()
    {
        ComPtr<IDtmActiveXControl> control;
        open_.back().As(&control);
        VARIANT_BOOL released = VARIANT_FALSE;
        const HRESULT hr = control->PrepareToRelease(&released);
        open_.pop_back();
        return hr;
    }
    HRESULT Command(LONG code, ScopedVariant data)
    {
        ComPtr<IServiceCommand> command;
        dtm_.As(&command);
        return command->ExecuteCommand(ScopedVariant(code), data);
    }
    std::vector<SentEvent> TakeSent()
    {
        std::lock_guard lock(g_sentLock);
        return std::exchange(g_sent, {});
    }
    std::map<std::u16string, std::vector<SubscribedRead>>& Table() { return self_->M().subscriptions; }

    CommandDtm* self_ = nullptr;
    ComPtr<IDtm> dtm_;
    frame::FrameContainer* frame_ = nullptr;
    ComPtr<IFdtContainer> container_;
    std::shared_ptr<frame::CallLog> log_ = std::make_shared<frame::CallLog>();
    std::vector<ComPtr<IUnknown>> open_;
};

TEST_F(UserInterfaceCommands, APagesCyclicReadsFollowItsListFromRegistrationToUnregistration)
{
    const char16_t* id = u"6C1D2E3F-0000-4000-8000-00000000000A";
    frame::StandInUserInterface* page = Register(id, Page({{418, 2000}, {869, 2000}}));
    // The registration's command 1 asked it for its list.
    EXPECT_EQ(TakeSent(), (std::vector<SentEvent>{{6, u"(record)"}, {6, u"(record)"}}));
    EXPECT_EQ(Table()[id], (std::vector<SubscribedRead>{{418, 2000}, {869, 2000}}));

    ASSERT_EQ(page->ReadCyclically({{418, 1000}}), S_OK);
    EXPECT_EQ(TakeSent(), (std::vector<SentEvent>{{8, u"(record)"}, {7, u"(record)"}}));
    EXPECT_EQ(Table()[id], (std::vector<SubscribedRead>{{418, 1000}}));

    ASSERT_EQ(page->ReadCyclically({}), S_OK);
    EXPECT_EQ(TakeSent(), (std::vector<SentEvent>{{7, u"(record)"}}));
    EXPECT_FALSE(Table().contains(id));

    // Reading again, then unregistered: command 2 ends the reads without asking the page.
    ASSERT_EQ(page->ReadCyclically({{421, 2000}}), S_OK);
    TakeSent();
    ASSERT_EQ(Release(), S_OK);
    EXPECT_EQ(TakeSent(), (std::vector<SentEvent>{{7, u"(record)"}}));
    EXPECT_TRUE(Table().empty());
}

TEST_F(UserInterfaceCommands, ReadsEndedWhileTheWorkerIsToldOfThemAreNotSentOnAfterwards)
{
    const char16_t* id = u"PAGE-1";
    // The page's reads end (command 2) while the worker is told of its first read.
    auto ended = std::make_shared<bool>(false);
    SetDuringEvent([id, ended](ULONG code, const VARIANT&, IUnknown* dtm) {
        ComPtr<IServiceCommand> command;
        if (code != 6 || *ended || dtm == nullptr ||
            FAILED(dtm->QueryInterface(IID_IServiceCommand, reinterpret_cast<void**>(command.GetAddressOf()))))
            return;
        *ended = true;
        command->ExecuteCommand(ScopedVariant(LONG{2}), ScopedVariant(id));
    });
    Register(id, Page({{418, 2000}, {421, 2000}}));
    SetDuringEvent(nullptr);
    EXPECT_TRUE(*ended);
    EXPECT_EQ(TakeSent(), (std::vector<SentEvent>{{6, u"(record)"}, {7, u"(record)"}}));
    EXPECT_FALSE(Table().contains(id));
}

TEST_F(UserInterfaceCommands, AUserInterfaceThatCannotBeAskedLeavesTheTableAsItWas)
{
    Register(u"PAGE-1", Page({{418, 2000}}));
    TakeSent();
    const auto before = Table();
    frame::StandInSettings withoutCommands = Page({{421, 2000}});
    withoutCommands.answersPageCommands = false;
    Register(u"PAGE-2", withoutCommands);
    frame::StandInSettings malformed = Page({});
    malformed.malformedCyclicReads = true;
    Register(u"PAGE-3", malformed);

    EXPECT_EQ(Command(3, ScopedVariant(u"NOT-REGISTERED")), E_FAIL);
    EXPECT_EQ(Command(3, ScopedVariant(u"PAGE-2")), E_FAIL);
    EXPECT_EQ(Command(3, ScopedVariant(u"PAGE-3")), E_INVALIDARG);
    EXPECT_EQ(Command(1, ScopedVariant(LONG{5})), E_FAIL);  // "5" names no user interface
    EXPECT_EQ(Table(), before);
    EXPECT_TRUE(TakeSent().empty());
}

// The frame's answer tells the open user interfaces whether they may edit (9994 TRUE or FALSE, a
// failure as a refusal). A lock held, or a call of the DTM's on its way, asks nothing now: the
// call on its way answers for the view once it has returned.
TEST_F(UserInterfaceCommands, Command4LocksTheDataSetAtTheFrameOrMakesTheUserInterfacesReadOnly)
{
    struct Row {
        const char* name;
        bool lockedByFrame;
        DataSetLock before;
        frame::LockAnswer frameAnswer;
        HRESULT answer;
        std::size_t lockCalls;
        DataSetLock after;
        const char16_t* told;  // the 9994 every open user interface hears; none when null
    };
    const Row rows[] = {
        {"the frame grants the lock", false, DataSetLock::Free, {S_OK, true}, S_OK, 1, DataSetLock::Held, u"-1"},
        {"the frame refuses", false, DataSetLock::Free, {S_OK, false}, S_OK, 1, DataSetLock::Free, u"0"},
        {"the frame fails", false, DataSetLock::Free, {E_ACCESSDENIED, false}, E_ACCESSDENIED, 1, DataSetLock::Free,
         u"0"},
        {"another holder has it locked", true, DataSetLock::Free, {S_OK, true}, S_OK, 0, DataSetLock::Free, u"0"},
        {"already held", false, DataSetLock::Held, {S_OK, true}, S_OK, 0, DataSetLock::Held, nullptr},
        {"asked for already", false, DataSetLock::Asking, {S_OK, true}, S_OK, 0, DataSetLock::Asking, nullptr},
        {"being given back", false, DataSetLock::GivingBack, {S_OK, true}, S_OK, 0, DataSetLock::GivingBack, nullptr},
    };
    frame::StandInUserInterface* view = Register(u"VIEW-1", frame::StandInSettings());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        self_->M().lockedByFrame = row.lockedByFrame;
        self_->M().dataSetLock = row.before;
        frame_->Settings().lock = row.frameAnswer;
        const std::size_t calls = log_->CallsOf("LockDataSet").size();
        const std::size_t heard = view->Heard().size();
        EXPECT_EQ(Command(4, ScopedVariant()), row.answer);
        EXPECT_EQ(log_->CallsOf("LockDataSet").size() - calls, row.lockCalls);
        EXPECT_EQ(self_->M().dataSetLock, row.after);
        const bool told = view->Heard().size() > heard && view->Heard().back().method == "HostNotify" &&
                          view->Heard().back().code == 9994;
        EXPECT_EQ(told, row.told != nullptr);
        if (told && row.told != nullptr) {
            EXPECT_EQ(view->Heard().back().text, row.told);
        }
    }
    self_->M().dataSetLock = DataSetLock::Free;
}

// The view that asked for the lock closes while the frame grants it (the frame's loop runs in
// that call): its closing found no lock to give back, so the lock goes back at once.
TEST_F(UserInterfaceCommands, Command4GivesBackALockThatNoOpenViewWantsAnyMore)
{
    Register(u"VIEW-1", frame::StandInSettings());
    auto reentrancy = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
    reentrancy->atCallback = [&](frame::Callback kind, unsigned ordinal) {
        if (kind == frame::Callback::Lock && ordinal == 1)
            Release();
    };
    frame_->Settings().reentrancy = reentrancy;
    EXPECT_EQ(Command(4, ScopedVariant()), S_OK);
    frame_->Settings().reentrancy.reset();
    EXPECT_EQ(self_->OpenFunctionCount(), 0);
    EXPECT_FALSE(DataSetLockHeld(self_->M()));
    EXPECT_EQ(log_->CallsOf("LockDataSet").size(), 1u);
    EXPECT_EQ(log_->CallsOf("UnlockDataSet").size(), 1u);
    EXPECT_EQ(log_->LocksHeld(), 0);
}

// The lock is asked for again while the frame grants it (the frame's loop runs in that call):
// a second view starts and asks, or the frame tells that another holder unlocked the data set.
// The DTM holds the frame's lock once, and gives it back when both views have closed.
TEST_F(UserInterfaceCommands, TheLockAskedForWhileTheFrameGrantsItIsTakenOnce)
{
    ComPtr<IFdtEvents> events;
    ASSERT_EQ(dtm_.As(&events), S_OK);
    const auto unlocked = [&] {
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(events->OnUnlockDataSet(ScopedBstr(u"TT-9").Get(), ScopedBstr(u"other").Get(), &result), S_OK);
    };
    const std::function<void()> requests[] = {[&] { EXPECT_EQ(Command(4, ScopedVariant()), S_OK); }, unlocked};
    for (const auto& first : requests) {
        for (const auto& second : requests) {
            Register(u"VIEW-1", frame::StandInSettings());
            auto reentrancy = std::make_shared<frame::ReentrantFrame>(frame::FrameMode::Plain);
            reentrancy->atCallback = [&](frame::Callback kind, unsigned ordinal) {
                if (kind == frame::Callback::Lock && ordinal == 1) {
                    Register(u"VIEW-2", frame::StandInSettings());
                    second();
                }
            };
            frame_->Settings().reentrancy = reentrancy;
            first();
            frame_->Settings().reentrancy.reset();
            EXPECT_TRUE(DataSetLockHeld(self_->M()));
            EXPECT_EQ(log_->LocksHeld(), 1);
            Release();
            Release();
            EXPECT_FALSE(DataSetLockHeld(self_->M()));
            EXPECT_EQ(log_->LocksHeld(), 0);
        }
    }
}

TEST_F(UserInterfaceCommands, EveryResultOfARecordReadCyclicallyEndsItsRead)
{
    Register(u"PAGE-1", Page({{324, 2000}, {418, 2000}}));
    TakeSent();
    ComPtr<IParameterAccess> access;
    ASSERT_EQ(dtm_.As(&access), S_OK);
    // A record's bytes, a failure of a record, and a parameter no page reads: the worker holds
    // no subscription for the last, and is not called for it.
    ScopedVariant bytes(SafeArrayCreateVector(VT_UI1, 0, 1));
    EXPECT_EQ(access->SetTransferResult(VARIANT_TRUE, ScopedVariant(ULONG{324}), bytes, nullptr), S_OK);
    EXPECT_EQ(access->SetTransferResult(VARIANT_FALSE, ScopedVariant(ULONG{418}), ScopedVariant(),
                                        ScopedBstr(u"Invalid index").Get()),
              S_OK);
    EXPECT_EQ(access->SetTransferResult(VARIANT_TRUE, ScopedVariant(ULONG{323}), ScopedVariant(BYTE{7}), nullptr),
              S_OK);
    // The failure's text goes to the frame first; the read is done after either.
    EXPECT_EQ(TakeSent(), (std::vector<SentEvent>{{9, u"324"}, {17, u"Invalid index"}, {9, u"418"}}));
}

// The verdict of the check that holds the current ticket against a foreign device warns in the
// frame's dialog, with the device text as it is.
TEST_F(UserInterfaceCommands, AForeignDeviceIsWarnedOfInTheFramesDialogWithTheDeviceTextAsItIs)
{
    ComPtr<IDeviceCheckAccess> check;
    ASSERT_EQ(dtm_.As(&check), S_OK);
    self_->M().deviceCheckPending = true;
    self_->M().deviceCheckTicket = 7;
    ASSERT_EQ(check->GiveDeviceCheckVerdict(ScopedVariant(ULONG{7}), ScopedVariant(kDeviceForeign),
                                            ScopedVariant(u"K99 %s %d")),
              S_OK);
    EXPECT_TRUE(self_->State().wrongDeviceFound);
    const auto dialogs = log_->CallsOf("UserDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    const std::u16string& document = dialogs[0].text;
    SCOPED_TRACE(std::string(document.begin(), document.end()));
    EXPECT_NE(document.find(u"messageExclamation"), std::u16string::npos);
    EXPECT_NE(document.find(u"buttonsOk"), std::u16string::npos);
    EXPECT_NE(document.find(u"title=\"Connecting\""), std::u16string::npos);
    EXPECT_NE(document.find(u"The connected device 'K99 %s %d'&#10;is not supported by this DTM.&#10;&#10;"
                            u"Communication aborted."),
              std::u16string::npos);
    EXPECT_TRUE(log_->InvalidDocuments().empty());
}

}  // namespace
}  // namespace k7140::test
