// The Parametrization view of the built module, online with the simulated transmitter under the
// dispatching frame, while the user's choice of the first AI block's channel waits to be applied
// (the block out of service, so that the channel may be changed): the channel's list is rebuilt
// under it when the measurement type changes, and OK writes a target mode that makes the
// channel read-only; and the IconView, whose store of the measurement type makes sensor 2's
// rows unavailable under an entry. The choice is kept where it can be, and shown refused where
// it cannot. A close that stays open (Cancel answered Cancel, a Close button the user cannot
// use, the frame's close during the user's question) leaves the frame's close to ask about it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "integration/views_under_a_dispatching_frame.h"
#include "interfaces/IHostButtons.h"
#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"

namespace k7140::test {
namespace {

constexpr LONG kOnlineParameterize = 149;
constexpr ULONG kMeasurementType = 429;
constexpr ULONG kTargetMode = 850;
constexpr ULONG kChannel = 882;
constexpr LONG kOutOfService = 128;
constexpr LONG kAverage = 192;  // sensors 1 and 2: the channel list offers sensor 2's value
constexpr int kTargetModeCombo = 4125;
constexpr int kChannelCombo = 4145;
constexpr char16_t kTargetModePage[] = u"Device\\Device Mode\\Analog Input 1 Block Mode";
constexpr char16_t kChannelPage[] = u"Device\\Change Channel\\AI Block Channel 1";
constexpr LONG kOfflineParameterize = 150;
constexpr int kInformationGrid = 6005;
constexpr int kTransducerGroup = 1;
constexpr int kFunctionBlockGroup = 2;
constexpr ULONG kSensor2Bias = 438;
constexpr ULONG kFilterTime = 884;
constexpr ULONG kCharacterization = 879;
constexpr ULONG kSecondFilterTime = 1002;
constexpr COLORREF kModifiedText = RGB(0, 0, 255);  // an editable row's text while modified
constexpr COLORREF kInvalidText = RGB(255, 0, 0);   // an editable row's text while refused

class WaitingChoices : public ViewsUnderADispatchingFrame {
protected:
    void SetUp() override
    {
        ViewsUnderADispatchingFrame::SetUp();
        if (HasFatalFailure())
            return;
        Frame().dialogButton = u"buttonYes";  // "Apply changes?"
        ASSERT_TRUE(Write(kTargetMode, kOutOfService));
        ASSERT_TRUE(Write(kMeasurementType, kAverage));
    }

    // A value written to the device through the DTM, as a view's Apply writes it.
    bool Write(ULONG id, LONG value)
    {
        VARIANT_BOOL done = VARIANT_FALSE;
        return access_->ApplyParameterValue(ScopedVariant(id).Get(), ScopedVariant(value).Get(), &done) == S_OK &&
               done == VARIANT_TRUE;
    }
    void Click(HWND button)
    {
        const UserInput input(*this);
        User().Click(button);
        DispatchPending();
    }
    // The Parametrization view opened, its upload ended, the page of the path shown; the combo
    // box of that page once it can be edited.
    HWND OpenParametrizationAt(std::u16string_view page, int combo)
    {
        const std::size_t progress = Log()->CallsOf("OnProgress").size();
        if (Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize)).hr != S_OK ||
            !PumpUntil([&] {
                const auto reports = Log()->CallsOf("OnProgress");
                return reports.size() > progress && reports.back().text.empty();
            }))
            return nullptr;
        return ComboOfPage(page, combo);
    }
    HWND ComboOfPage(std::u16string_view page, int id)
    {
        HWND combo = nullptr;
        const bool shown = PumpUntil([&] { return frame::SelectPath(ViewControl(kPageTreeId), page); }) && PumpUntil([&] {
            combo = User().Find(id);
            return combo != nullptr && IsWindowVisible(combo) && IsWindowEnabled(combo);
        });
        EXPECT_TRUE(shown) << frame::RenderWindowTree(frame::WindowOf(Host().Open().back().control.Get()));
        return shown ? combo : nullptr;
    }
    // The measurement type stored through another view: the TableView's line of it typed, and
    // its OK.
    bool StoreMeasurementTypeInTheTableView(std::u16string_view value)
    {
        if (Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0)).hr !=
            S_OK)
            return false;
        DispatchPending();
        const std::size_t open = Host().Open().size();
        for (const frame::TreeEntry& entry : frame::TreeOf(ViewControl(kGroupTreeId))) {
            SendMessageW(ViewControl(kGroupTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            DispatchPending();
            if (!frame::TypeIntoGrid(ViewControl(kTableGridId), "trans1_SENSOR_MEAS_TYPE", "Sensor Measurement Type", value))
                continue;
            DispatchPending();
            Click(ViewControl(kViewOkId));
            return PumpUntil([&] { return Host().Open().size() < open; }) && ValueText(kMeasurementType) == value;
        }
        return false;
    }
    // The IconView's group shown (the transducer's unless told), its tab of the title chosen;
    // the grid of that page.
    HWND IconViewTab(std::u16string_view title, int group = kTransducerGroup)
    {
        frame::SelectListItem(ViewControl(kIconViewGroupListId), group);
        DispatchPending();
        HWND tabs = ViewControl(kIconViewTabControlId);
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int tab = 0; tab < count; ++tab)
            if (frame::TabTitle(tabs, tab) == title) {
                frame::FocusTab(tabs, tab);
                DispatchPending();
                return ShownGrid();
            }
        return nullptr;
    }
    // The grid of the IconView's page shown.
    HWND ShownGrid()
    {
        for (HWND page = ::GetWindow(ViewControl(kIconViewPageAreaId), GW_CHILD); page != nullptr;
             page = ::GetWindow(page, GW_HWNDNEXT))
            if (IsWindowVisible(page))
                return GetDlgItem(page, kInformationGrid);
        return nullptr;
    }
    // The view's own window and the interface of the view the frame hosts last.
    HWND ViewWindow() { return frame::WindowOf(Host().Open().back().control.Get()); }
    template <class I>
    ComPtr<I> ViewInterface()
    {
        ComPtr<I> found;
        Host().Open().back().control.As(&found);
        return found;
    }
    // The frame closes the view it hosts last, each question answered by the next of the
    // buttons; true once the view has gone.
    bool FrameClosesTheView(std::vector<std::u16string> answers)
    {
        Frame().dialogScript = std::move(answers);
        VARIANT_BOOL closed = VARIANT_FALSE;
        EXPECT_EQ(Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed), S_OK);
        const bool gone = PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; });
        Frame().dialogScript.clear();
        return gone;
    }
    std::size_t Questions() { return Log()->CallsOf("UserDialog").size(); }
    // The measurement type brought by the frame's parameter document.
    bool BringMeasurementTypeByDocument(std::u16string_view value)
    {
        return BringByDocument(u"trans1_SENSOR_MEAS_TYPE", kMeasurementType, value);
    }
    // A parameter's value brought by the frame's parameter document.
    bool BringByDocument(std::u16string_view name, ULONG id, std::u16string_view value)
    {
        std::u16string document;
        if (configured_->GetParameters(&document) != S_OK)
            return false;
        const std::size_t variable = document.find(u"name=\"" + std::u16string(name) + u"\"");
        const std::size_t end = document.find(u"</fdt:DtmVariable>", variable);
        const std::u16string held = u"=\"" + ValueText(id) + u"\"";
        const std::size_t at = document.find(held, variable);
        if (variable == std::u16string::npos || at == std::u16string::npos || at > end)
            return false;
        document.replace(at, held.size(), u"=\"" + std::u16string(value) + u"\"");
        VARIANT_BOOL result = VARIANT_FALSE;
        return configured_->SetParameters(document, &result) == S_OK && result == VARIANT_TRUE && ValueText(id) == value;
    }
};

// A channel chosen and not applied while the measurement type changes, which rebuilds the
// channel's list. Stored as 0 by the TableView, the new list still offers "Sensor 1 Value":
// the box keeps it, modified, and Apply stores it. Brought as 220 by the frame's document, the
// new list no longer offers "Sensor 2 Value": the box shows the DTM's channel marked refused,
// and OK (the user on another page) stops on the channel's page; chosen again there, OK
// stores the new choice.
TEST_F(WaitingChoices, AChannelChoiceOutlivesTheListRebuiltUnderIt)
{
    HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(ValueText(kChannel), u"283");
    ASSERT_TRUE(ChooseIn(channel, u"Sensor 1 Value"));
    HWND apply = ViewControl(kViewApplyId);
    HWND ok = ViewControl(kViewOkId);
    ASSERT_TRUE(StoreMeasurementTypeInTheTableView(u"0"));
    EXPECT_EQ(Shown(channel), "Sensor 1 Value");
    EXPECT_EQ(frame::PaintedTextColour(channel), kModifiedText);
    Click(apply);
    EXPECT_EQ(ValueText(kChannel), u"283");

    ASSERT_TRUE(ChooseIn(channel, u"Sensor 2 Value"));
    ASSERT_NE(ComboOfPage(kTargetModePage, kTargetModeCombo), nullptr);
    ASSERT_TRUE(BringMeasurementTypeByDocument(u"220"));
    DispatchPending();
    Click(ok);
    ASSERT_TRUE(ViewOpen()) << "OK closed the view over the refused choice";
    EXPECT_TRUE(IsWindowVisible(channel)) << "OK did not show the channel's page";
    EXPECT_EQ(Shown(channel), "Sensor 1 Value");
    EXPECT_EQ(frame::PaintedTextColour(channel), kInvalidText);
    EXPECT_EQ(ValueText(kChannel), u"283");
    ASSERT_TRUE(ChooseIn(channel, u"Internal Temperature"));
    Click(ok);
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "OK did not close the view";
    EXPECT_EQ(ValueText(kChannel), u"342");
}

// A channel chosen, then AUTO for the block's target mode, and one OK: the mode's page is
// applied first, and AUTO makes the channel read-only. The view stays open on the channel's
// page, showing the DTM's channel, no longer modified; AUTO is stored, the channel is not. The
// next OK closes the view.
TEST_F(WaitingChoices, AChannelChoiceLockedByTheSameOkIsShownRefused)
{
    HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
    ASSERT_NE(channel, nullptr);
    const std::u16string before = ValueText(kChannel);
    const std::string shownBefore = Shown(channel);
    ASSERT_TRUE(ChooseIn(channel, before == u"342" ? u"Sensor 1 Value" : u"Internal Temperature"));
    HWND mode = ComboOfPage(kTargetModePage, kTargetModeCombo);
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(ChooseIn(mode, u"AUTO"));
    Click(ViewControl(kViewOkId));
    ASSERT_TRUE(ViewOpen()) << "OK closed the view over the channel it could not store";
    EXPECT_EQ(ValueText(kTargetMode), u"8");
    EXPECT_EQ(ValueText(kChannel), before);
    EXPECT_TRUE(IsWindowVisible(channel)) << "OK did not show the channel's page";
    EXPECT_FALSE(IsWindowEnabled(channel));
    EXPECT_EQ(Shown(channel), shownBefore);
    EXPECT_NE(frame::PaintedTextColour(channel), kModifiedText);
    Click(ViewControl(kViewOkId));
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the next OK did not close the view";
}

// A close the user began that stays open is no close in progress: the frame's later close of
// the view asks about the choice made after it, and its Yes stores it. The close stays open
// when the user answers its question Cancel, or when Escape or Enter act on a Cancel button the
// user cannot use: hidden or disabled by a frame with buttons of its own, or hidden by the
// view's layout when the frame makes the view too small (the button back as it was before the
// frame's close, which asks only while the user could press Cancel).
TEST_F(WaitingChoices, AFramesCloseAfterACloseThatStayedOpenAsksAndStores)
{
    enum class Way { AnsweredCancel, EscapeOnAHiddenCancel, EnterOnADisabledCancel, EscapeWithTheButtonsLaidOut };
    const std::pair<Way, const char*> ways[] = {
        {Way::AnsweredCancel, "Cancel answered Cancel"},
        {Way::EscapeOnAHiddenCancel, "Escape, Cancel hidden by the frame"},
        {Way::EnterOnADisabledCancel, "Enter on the default Cancel, disabled by the frame"},
        {Way::EscapeWithTheButtonsLaidOut, "Escape, the view too small for its buttons"},
    };
    for (const auto& [way, what] : ways) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Write(kChannel, 281));
        HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(ChooseIn(channel, u"Internal Temperature"));
        HWND cancel = ViewControl(kViewCancelId);
        const std::size_t asked = Questions();
        switch (way) {
        case Way::AnsweredCancel:
            Frame().dialogScript = {u"buttonCancel"};
            Click(cancel);
            ASSERT_EQ(Questions(), asked + 1);
            break;
        case Way::EscapeOnAHiddenCancel:
            ASSERT_EQ(ViewInterface<IHostButtons>()->ShowButton(1, FALSE), S_OK);
            SetFocus(ViewControl(kPageTreeId));
            User().Press(VK_ESCAPE);
            DispatchPending();
            ASSERT_EQ(ViewInterface<IHostButtons>()->ShowButton(1, TRUE), S_OK);
            break;
        case Way::EnterOnADisabledCancel:
            // The user has tabbed to Cancel, which took the default style; the frame then
            // disables it.
            SetFocus(cancel);
            SendMessageW(ViewControl(kViewOkId), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            SendMessageW(cancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            ASSERT_EQ(ViewInterface<IHostButtons>()->EnableButton(1, FALSE), S_OK);
            SetFocus(ViewControl(kPageTreeId));
            User().Press(VK_RETURN);
            DispatchPending();
            ASSERT_EQ(ViewInterface<IHostButtons>()->EnableButton(1, TRUE), S_OK);
            break;
        case Way::EscapeWithTheButtonsLaidOut: {
            RECT place{};
            GetWindowRect(ViewWindow(), &place);
            SetWindowPos(ViewWindow(), nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER);
            DispatchPending();
            ASSERT_FALSE(IsWindowVisible(cancel));
            SetFocus(ViewControl(kPageTreeId));
            User().Press(VK_ESCAPE);
            DispatchPending();
            SetWindowPos(ViewWindow(), nullptr, 0, 0, place.right - place.left, place.bottom - place.top,
                         SWP_NOMOVE | SWP_NOZORDER);
            DispatchPending();
            ASSERT_TRUE(IsWindowVisible(cancel));
            break;
        }
        }
        ASSERT_TRUE(ViewOpen());
        EXPECT_EQ(ValueText(kChannel), u"281");
        ASSERT_TRUE(ChooseIn(channel, u"Sensor 1 Value"));
        const std::size_t before = Questions();
        ASSERT_TRUE(FrameClosesTheView({u"buttonYes"}));
        EXPECT_EQ(Questions(), before + 1) << "the frame's close did not ask";
        EXPECT_EQ(ValueText(kChannel), u"283");
    }
}

// The frame closes the view while the user's question is up: its close comes inside the
// question's call to the frame, and is carried out once the user's answer has been acted on.
// Yes stores the choice and No drops it, and the frame's close asks nothing more; Cancel leaves
// no close, and the frame's close asks once, its Yes storing the choice. So does a Yes whose OK
// stops on the channel's page (the device refuses its write once). The view goes in every case.
TEST_F(WaitingChoices, TheFramesCloseDuringTheUsersQuestionIsCarriedOutAfterTheAnswer)
{
    struct Case {
        const char* what;
        const char16_t* answer;  // the user's, to the question of Close
        bool writeFailsOnce;     // the device refuses the first write of the channel
        std::size_t questions;   // in all
        const char16_t* channel;  // what the DTM holds at the end
    };
    const Case cases[] = {
        {"Yes", u"buttonYes", false, 1, u"342"},
        {"No", u"buttonNo", false, 1, u"281"},
        {"Cancel", u"buttonCancel", false, 2, u"342"},
        {"Yes, OK stopping on the channel's page", u"buttonYes", true, 2, u"342"},
    };
    const auto [slot, index] = Device().ElementRecord(kChannel).value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Write(kChannel, 281));
        HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(ChooseIn(channel, u"Internal Temperature"));
        if (c.writeFailsOnce)
            Channel().AddFault(frame::ChannelFault(frame::RequestKind::Write).At(slot, index).AnswerError({0x80, 0xB6, 0}));
        const std::u16string invokeId = Host().Open().back().invokeId;
        const std::size_t asked = Questions();
        // As the question comes in (its call to the frame is the frame's own loop, whatever the
        // frame thread was doing), the frame closes the view and lets it go.
        bool closedInside = false;
        Log()->onCall = [&](const frame::RecordedCall& call) {
            if (call.method != "UserDialog" || std::exchange(closedInside, true))
                return;
            VARIANT_BOOL closed = VARIANT_FALSE;
            EXPECT_EQ(Host().Close(ScopedBstr(invokeId).Get(), &closed), S_OK);
            DispatchPending();
        };
        Frame().dialogScript = {c.answer, u"buttonYes"};
        Click(ViewControl(kViewCancelId));
        Log()->onCall = nullptr;
        ASSERT_TRUE(closedInside);
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; })) << "the view stayed";
        Frame().dialogScript.clear();
        EXPECT_EQ(Questions(), asked + c.questions);
        EXPECT_EQ(ValueText(kChannel), c.channel);
        Channel().ClearFaults();
    }
}

// An OK that stored every page closes the view, and the view's detach then calls the DTM (the
// online upload stopped, the function enabled again) before it comes to the pages: the frame's
// loop runs there, and the user chooses again on the channel's page. The pages hold a change no
// store has seen, and the detach asks about it as the frame's close does: Yes stores it. So
// after the user's own OK, and after Cancel's Yes while the frame's close came during its
// question.
TEST_F(WaitingChoices, AChoiceMadeAfterAStoringCloseWentAheadIsAskedAbout)
{
    for (const bool byCancel : {false, true}) {
        SCOPED_TRACE(byCancel ? "Cancel's Yes, the frame's close during its question" : "OK");
        ASSERT_TRUE(Write(kChannel, 281));
        HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(ChooseIn(channel, u"Internal Temperature"));
        const std::u16string invokeId = Host().Open().back().invokeId;
        const std::size_t asked = Questions();
        bool chosen = false;
        const auto choose = [&] { chosen = User().Choose(channel, u"Sensor 1 Value"); };
        bool closedInside = false;
        Log()->onCall = [&](const frame::RecordedCall& call) {
            if (!byCancel && call.method == "CloseActiveXControlRequest") {
                During(frame::Callback::Send, 1, choose);  // the close of the OK that stored
                return;
            }
            if (!byCancel || call.method != "UserDialog" || std::exchange(closedInside, true))
                return;
            VARIANT_BOOL closed = VARIANT_FALSE;
            EXPECT_EQ(Host().Close(ScopedBstr(invokeId).Get(), &closed), S_OK);
            DispatchPending();
            During(frame::Callback::Send, 1, choose);  // after the Yes has stored
        };
        Frame().dialogScript = {u"buttonYes", u"buttonYes"};
        Click(ViewControl(byCancel ? kViewCancelId : kViewOkId));
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; })) << "the view stayed";
        Log()->onCall = nullptr;
        Frame().dialogScript.clear();
        ASSERT_TRUE(DuringDone());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(Questions(), asked + (byCancel ? 2 : 1)) << "the choice made after the close went ahead was not asked about";
        EXPECT_EQ(ValueText(kChannel), u"283");
    }
}

// The IconView stores its pages at Close: the measurement type typed as 220 on "General" and
// sensor 2's bias on "Sensor2". Storing the first makes sensor 2's rows unavailable, so the
// bias cannot be stored: the view stays open on its page, the line showing the DTM's bias
// marked invalid and no longer modified. The next Close closes the view.
TEST_F(WaitingChoices, ASensor2EntryTheIconViewsStoreMadeUnavailableIsShownRefused)
{
    const std::u16string bias = ValueText(kSensor2Bias);
    const std::u16string typed = bias == u"1.5" ? u"2.5" : u"1.5";
    ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr, S_OK);
    ASSERT_TRUE(WorkerToldAll(u"the IconView opened"));
    HWND general = IconViewTab(u"General");
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(frame::TypeIntoGrid(general, "trans1_SENSOR_MEAS_TYPE", "Sensor Measurement Type", u"220"));
    DispatchPending();
    HWND sensor2 = IconViewTab(u"Sensor2");
    ASSERT_NE(sensor2, nullptr) << frame::RenderWindowTree(frame::WindowOf(Host().Open().back().control.Get()));
    ASSERT_TRUE(frame::TypeIntoGrid(sensor2, "trans1_BIAS_2", "Bias", typed));
    DispatchPending();
    Click(ViewControl(kIconViewCloseId));
    ASSERT_TRUE(ViewOpen()) << "Close closed the view over the bias it could not store";
    EXPECT_EQ(ValueText(kMeasurementType), u"220");
    EXPECT_EQ(ValueText(kSensor2Bias), bias);
    const std::string line = frame::GridLine(ShownGrid(), "trans1_BIAS_2", "Bias");
    EXPECT_NE(line.find("invalid"), std::string::npos) << line;
    EXPECT_EQ(line.find("modified"), std::string::npos) << line;
    Click(ViewControl(kIconViewCloseId));
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the next Close did not close the view";
    EXPECT_EQ(ValueText(kSensor2Bias), bias);
}

// Sensor 2's bias typed on the IconView's "Sensor2" page, and the measurement type then stored
// as 220 by another (the frame's document, the TableView): sensor 2 goes out of use, its tab
// goes away and the bias's line is unavailable under the entry. The user's own store is no
// store of it: Close, or a switch to another group, shows the DTM's bias marked refused and no
// longer modified, shows its page (with its tab gone), and stops there; the next Close closes.
// With 192 brought back before the command, the tab returns with the entry, and Close stores it.
TEST_F(WaitingChoices, ASensor2EntryAnotherStoreTookOutOfReachStopsTheIconViewsCommand)
{
    struct Case {
        const char* what;
        bool byTheTableView;  // 220 stored by the TableView, else by the frame's document
        bool groupSwitch;     // the command is a switch to the function blocks' group, else Close
        bool backInReach;     // 192 brought back before the command
    };
    const Case cases[] = {
        {"the document's 220, Close", false, false, false},
        {"the TableView's 220, Close", true, false, false},
        {"the document's 220, a group switch", false, true, false},
        {"192 back before Close", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BringMeasurementTypeByDocument(u"192") || ValueText(kMeasurementType) == u"192");
        const std::u16string bias = ValueText(kSensor2Bias);
        const std::u16string typed = bias == u"1.5" ? u"2.5" : u"1.5";
        ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr,
                  S_OK);
        ASSERT_TRUE(WorkerToldAll(u"the IconView opened"));
        const std::u16string iconView = Host().Open().back().invokeId;
        HWND sensor2 = IconViewTab(u"Sensor2");
        ASSERT_NE(sensor2, nullptr);
        ASSERT_TRUE(frame::TypeIntoGrid(sensor2, "trans1_BIAS_2", "Bias", typed));
        DispatchPending();
        if (c.byTheTableView) {
            ASSERT_TRUE(StoreMeasurementTypeInTheTableView(u"220"));
        } else {
            ASSERT_TRUE(BringMeasurementTypeByDocument(u"220"));
        }
        DispatchPending();
        ASSERT_EQ(Host().Open().back().invokeId, iconView);
        const std::string outOfReach = frame::GridLine(sensor2, "trans1_BIAS_2", "Bias");
        EXPECT_NE(outOfReach.find("unavailable"), std::string::npos) << outOfReach;
        if (c.backInReach) {
            ASSERT_TRUE(BringMeasurementTypeByDocument(u"192"));
            DispatchPending();
            const std::string back = frame::GridLine(sensor2, "trans1_BIAS_2", "Bias");
            EXPECT_TRUE(frame::GridShowsModified(sensor2, "trans1_BIAS_2", "Bias", typed)) << back;
            Click(ViewControl(kIconViewCloseId));
            EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "Close did not close the view";
            EXPECT_EQ(ValueText(kSensor2Bias), typed);
            continue;
        }
        if (c.groupSwitch) {
            frame::SelectListItem(ViewControl(kIconViewGroupListId), kFunctionBlockGroup);
        } else {
            Click(ViewControl(kIconViewCloseId));
        }
        DispatchPending();
        ASSERT_TRUE(ViewOpen()) << "the command closed the view over the bias it could not store";
        EXPECT_EQ(ValueText(kSensor2Bias), bias);
        EXPECT_EQ(ShownGrid(), sensor2) << "the command did not show the bias's page";
        const std::string line = frame::GridLine(sensor2, "trans1_BIAS_2", "Bias");
        EXPECT_NE(line.find("invalid"), std::string::npos) << line;
        EXPECT_EQ(line.find("modified"), std::string::npos) << line;
        EXPECT_EQ(line.find(WideToUtf8(typed)), std::string::npos) << line;
        Click(ViewControl(kIconViewCloseId));
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the next Close did not close the view";
        EXPECT_EQ(ValueText(kSensor2Bias), bias);
    }
}

// The TableView has no line of sensor 2: its entry of the first sensor's wire compensation,
// which the frame's document then takes out of reach with a sensor connection that has none
// (the row unavailable under the entry), stops its OK the same way: the view stays open over
// the line, which shows the DTM's value refused and no longer modified. The next OK closes.
TEST_F(WaitingChoices, AnEntryAnotherStoreTookOutOfReachStopsTheTableViewsOk)
{
    constexpr ULONG kWireCompensation = 480;
    constexpr ULONG kSensorConnection = 477;
    ASSERT_TRUE(Write(kSensorConnection, 0));  // two wires: the compensation is in reach
    ASSERT_EQ(Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0)).hr,
              S_OK);
    DispatchPending();
    const std::u16string held = ValueText(kWireCompensation);
    const std::u16string typed = held == u"1.5" ? u"2.5" : u"1.5";
    HWND grid = ViewControl(kTableGridId);
    bool typedIn = false;
    for (const frame::TreeEntry& entry : frame::TreeOf(ViewControl(kGroupTreeId))) {
        SendMessageW(ViewControl(kGroupTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        DispatchPending();
        if ((typedIn = frame::TypeIntoGrid(grid, "trans1_COMP_WIRE_1", "Wire Compenstation", typed)))
            break;
    }
    ASSERT_TRUE(typedIn) << frame::RenderWindowTree(ViewWindow());
    DispatchPending();
    ASSERT_TRUE(frame::GridShowsModified(grid, "trans1_COMP_WIRE_1", "Wire Compenstation", typed))
        << frame::GridLine(grid, "trans1_COMP_WIRE_1", "Wire Compenstation");
    ASSERT_TRUE(BringByDocument(u"trans1_SENSOR_CONNECTION_1", kSensorConnection, u"1"));
    DispatchPending();
    const std::string outOfReach = frame::GridLine(grid, "trans1_COMP_WIRE_1", "Wire Compenstation");
    ASSERT_NE(outOfReach.find("unavailable"), std::string::npos) << outOfReach;
    Click(ViewControl(kViewOkId));
    ASSERT_TRUE(ViewOpen()) << "OK closed the TableView over the entry it could not store";
    EXPECT_EQ(ValueText(kWireCompensation), held);
    const std::string line = frame::GridLine(grid, "trans1_COMP_WIRE_1", "Wire Compenstation");
    EXPECT_NE(line.find("invalid"), std::string::npos) << line;
    EXPECT_EQ(line.find("modified"), std::string::npos) << line;
    Click(ViewControl(kViewOkId));
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the next OK did not close the TableView";
    EXPECT_EQ(ValueText(kWireCompensation), held);
}

// The Parametrization view's sensor-2 page, its calibration location typed, and 220 stored by
// the frame's document: the page leaves the tree, and dialog pages hide unavailable rows. OK,
// or Cancel's Yes, stops on that page and shows it; the row stays hidden, holding the DTM's
// location, no longer modified. The next OK closes the view.
TEST_F(WaitingChoices, ASensor2EntryAnotherStoreTookOutOfReachStopsTheParametrizationsOk)
{
    constexpr ULONG kSensor2Location = 535;
    constexpr int kSensor2LocationEdit = 6039;
    constexpr char16_t kSensor2OtherPage[] = u"Device\\Sensor 2 Calibration\\Other";
    for (const int button : {kViewOkId, kViewCancelId}) {
        SCOPED_TRACE(button == kViewOkId ? "OK" : "Cancel's Yes");
        ASSERT_TRUE(BringMeasurementTypeByDocument(u"192") || ValueText(kMeasurementType) == u"192");
        HWND edit = OpenParametrizationAt(kSensor2OtherPage, kSensor2LocationEdit);
        ASSERT_NE(edit, nullptr);
        const std::u16string location = ValueText(kSensor2Location);  // as the view's upload read it
        SetFocus(edit);
        User().Type(u"Lab 7");
        DispatchPending();
        ASSERT_NE(ComboOfPage(kChannelPage, kChannelCombo), nullptr);
        ASSERT_TRUE(BringMeasurementTypeByDocument(u"220"));
        DispatchPending();
        Frame().dialogScript = {u"buttonYes"};
        Click(ViewControl(button));
        Frame().dialogScript.clear();
        ASSERT_TRUE(ViewOpen()) << "the view closed over the location it could not store";
        EXPECT_EQ(ValueText(kSensor2Location), location);
        EXPECT_TRUE(IsWindowVisible(GetParent(edit))) << "the command did not show the location's page";
        EXPECT_FALSE(IsWindowVisible(edit)) << "the unavailable row is shown";
        EXPECT_NE(frame::PaintedTextColour(edit), kModifiedText);
        Click(ViewControl(kViewOkId));
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the next OK did not close the view";
        EXPECT_EQ(ValueText(kSensor2Location), location);
    }
}

// One OK writes MAN to both blocks' target modes, which makes the channels chosen on both
// channel pages read-only: both keep the DTM's channel, and the view stays open. The OK's
// command ends on every page that held a choice it locked, the second too: sensor 2's location
// typed after it, which a document then takes out of use, stops the next OK, where the pages
// after the first were never told that the command had ended and took the location as one it
// locked, and the next OK closed over it.
TEST_F(WaitingChoices, AnOkThatLocksChoicesOnTwoPagesEndsOnEach)
{
    constexpr ULONG kSecondTargetMode = 968;
    constexpr ULONG kSecondChannel = 1000;
    constexpr int kSecondTargetModeCombo = 4136;
    constexpr int kSecondChannelCombo = 4152;
    constexpr char16_t kSecondTargetModePage[] = u"Device\\Device Mode\\Analog Input 2 Block Mode";
    constexpr char16_t kSecondChannelPage[] = u"Device\\Change Channel\\AI Block Channel 2";
    constexpr ULONG kSensor2Location = 535;
    constexpr int kSensor2LocationEdit = 6039;
    constexpr char16_t kSensor2OtherPage[] = u"Device\\Sensor 2 Calibration\\Other";
    ASSERT_TRUE(Write(kSecondTargetMode, kOutOfService));
    HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
    ASSERT_NE(channel, nullptr);
    const std::u16string before = ValueText(kChannel);
    ASSERT_TRUE(ChooseIn(channel, before == u"342" ? u"Sensor 1 Value" : u"Internal Temperature"));
    HWND secondChannel = ComboOfPage(kSecondChannelPage, kSecondChannelCombo);
    ASSERT_NE(secondChannel, nullptr);
    const std::u16string secondBefore = ValueText(kSecondChannel);
    ASSERT_TRUE(ChooseIn(secondChannel, secondBefore == u"342" ? u"Sensor 1 Value" : u"Internal Temperature"));
    for (const auto& [page, combo] : {std::pair{kTargetModePage, kTargetModeCombo},
                                      std::pair{kSecondTargetModePage, kSecondTargetModeCombo}}) {
        HWND mode = ComboOfPage(page, combo);
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(ChooseIn(mode, u"MAN"));
    }
    Click(ViewControl(kViewOkId));
    ASSERT_TRUE(ViewOpen()) << "OK closed the view over the channels it could not store";
    EXPECT_EQ(ValueText(kChannel), before);
    EXPECT_EQ(ValueText(kSecondChannel), secondBefore);

    HWND edit = ComboOfPage(kSensor2OtherPage, kSensor2LocationEdit);
    ASSERT_NE(edit, nullptr);
    const std::u16string location = ValueText(kSensor2Location);
    SetFocus(edit);
    User().Type(location == u"Lab 7" ? u"Lab 8" : u"Lab 7");
    DispatchPending();
    ASSERT_TRUE(frame::SelectPath(ViewControl(kPageTreeId), kChannelPage));  // the location's page left
    DispatchPending();
    ASSERT_TRUE(BringMeasurementTypeByDocument(u"220"));
    DispatchPending();
    Click(ViewControl(kViewOkId));
    ASSERT_TRUE(ViewOpen()) << "the view closed over the location it could not store";
    EXPECT_TRUE(IsWindowVisible(GetParent(edit))) << "the command did not show the location's page";
    EXPECT_EQ(ValueText(kSensor2Location), location);
}

// Sensor 2's bias typed and the measurement type 220 typed on the IconView's "General" page:
// Close stores 220 first, which takes the bias out of reach, and while the DTM asks the frame to
// save, the frame's document brings 192 back. The command ends with the bias back in reach and
// its entry dropped: the view stays open over the bias, shown refused. Typed again there, the
// entry is the user's again: Close stores it, where the refusal stayed on the line and every
// Close stopped on a valid entry.
TEST_F(WaitingChoices, AnEntryTypedAgainOnALineTheIconViewsCloseRefusedInReachIsStored)
{
    const std::u16string bias = ValueText(kSensor2Bias);
    const std::u16string typed = bias == u"1.5" ? u"2.5" : u"1.5";
    const std::u16string again = bias == u"3.5" ? u"4.5" : u"3.5";
    ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr, S_OK);
    ASSERT_TRUE(WorkerToldAll(u"the IconView opened"));
    HWND general = IconViewTab(u"General");
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(frame::TypeIntoGrid(general, "trans1_SENSOR_MEAS_TYPE", "Sensor Measurement Type", u"220"));
    DispatchPending();
    HWND sensor2 = IconViewTab(u"Sensor2");
    ASSERT_NE(sensor2, nullptr);
    ASSERT_TRUE(frame::TypeIntoGrid(sensor2, "trans1_BIAS_2", "Bias", typed));
    DispatchPending();
    bool brought = false;
    During(frame::Callback::SaveRequest, 1, [&] { brought = BringMeasurementTypeByDocument(u"192"); });
    Click(ViewControl(kIconViewCloseId));
    ASSERT_TRUE(DuringDone());
    ASSERT_TRUE(brought);
    ASSERT_TRUE(ViewOpen()) << "Close closed the view over the bias it dropped";
    EXPECT_EQ(ValueText(kSensor2Bias), bias);
    const std::string line = frame::GridLine(sensor2, "trans1_BIAS_2", "Bias");
    ASSERT_NE(line.find("invalid"), std::string::npos) << line;
    ASSERT_EQ(line.find("unavailable"), std::string::npos) << line;
    ASSERT_TRUE(frame::TypeIntoGrid(sensor2, "trans1_BIAS_2", "Bias", again));
    DispatchPending();
    EXPECT_TRUE(frame::GridShowsModified(sensor2, "trans1_BIAS_2", "Bias", again))
        << frame::GridLine(sensor2, "trans1_BIAS_2", "Bias");
    Click(ViewControl(kIconViewCloseId));
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "Close stopped on the entry typed again";
    EXPECT_EQ(ValueText(kSensor2Bias), again);
}

// A channel chosen, MAN for the block's target mode and sensor 2's location typed, and OK from
// the channel's page: the mode's page is applied first, which locks the channel and drops its
// choice, then the channel's page, then the location's. While the DTM asks the frame to save
// the location, another store brings the block out of service and the user chooses the channel
// again: that choice waits as any other, and the next OK stores it, where the end of the first
// OK took it for the choice it had locked and refused it, and every OK stopped on it.
TEST_F(WaitingChoices, AChannelChosenAgainAfterItsOkLockedItWaitsForTheNextOk)
{
    constexpr ULONG kSensor2Location = 535;
    constexpr int kSensor2LocationEdit = 6039;
    constexpr char16_t kSensor2OtherPage[] = u"Device\\Sensor 2 Calibration\\Other";
    HWND channel = OpenParametrizationAt(kChannelPage, kChannelCombo);
    ASSERT_NE(channel, nullptr);
    const std::u16string before = ValueText(kChannel);
    ASSERT_TRUE(ChooseIn(channel, before == u"342" ? u"Sensor 1 Value" : u"Internal Temperature"));
    HWND mode = ComboOfPage(kTargetModePage, kTargetModeCombo);
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(ChooseIn(mode, u"MAN"));
    HWND edit = ComboOfPage(kSensor2OtherPage, kSensor2LocationEdit);
    ASSERT_NE(edit, nullptr);
    const std::u16string location = ValueText(kSensor2Location).starts_with(u"Lab 7") ? u"Lab 8" : u"Lab 7";
    SetFocus(edit);
    User().Type(location);
    DispatchPending();
    ASSERT_TRUE(frame::SelectPath(ViewControl(kPageTreeId), kChannelPage));  // where the user chooses again
    DispatchPending();
    const std::u16string chosen = before == u"342" ? u"283" : u"342";
    bool choseAgain = false;
    // The save request of the location's write, the channel's page passed by then.
    std::function<void()> chooseAgain = [&] {
        if (!ValueText(kSensor2Location).starts_with(location)) {
            During(frame::Callback::SaveRequest, 1, chooseAgain);
            return;
        }
        choseAgain = Write(kTargetMode, kOutOfService) && PumpUntil([&] { return IsWindowEnabled(channel) != FALSE; }) &&
                     ChooseIn(channel, before == u"342" ? u"Sensor 1 Value" : u"Internal Temperature");
    };
    During(frame::Callback::SaveRequest, 1, chooseAgain);
    Click(ViewControl(kViewOkId));
    ASSERT_TRUE(DuringDone()) << "the location was not stored";
    ASSERT_TRUE(choseAgain);
    ASSERT_TRUE(ViewOpen()) << "OK closed the view over the channel chosen again";
    EXPECT_EQ(ValueText(kChannel), before);
    EXPECT_EQ(frame::PaintedTextColour(channel), kModifiedText);
    Click(ViewControl(kViewOkId));
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the next OK stopped on the channel chosen again";
    EXPECT_EQ(ValueText(kChannel), chosen);
}

// A text the IconView cannot read as a number is refused as it is typed (its line invalid, and
// not modified, since it is no value): the user's Close stays open over it, as over a value
// the validator refuses, where it took the page as clean and dropped the text. Typed again
// with a number, Close stores it.
TEST_F(WaitingChoices, TheIconViewsCloseStaysOpenOverATextItCannotRead)
{
    const std::u16string held = ValueText(kFilterTime);
    ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr, S_OK);
    ASSERT_TRUE(WorkerToldAll(u"the IconView opened"));
    HWND grid = IconViewTab(u"Analog Input 1", kFunctionBlockGroup);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(frame::TypeIntoGrid(grid, "func1_PV_FTIME", "Filter Time Const", u"x"));
    DispatchPending();
    ASSERT_NE(frame::GridLine(grid, "func1_PV_FTIME", "Filter Time Const").find("invalid"), std::string::npos);
    Click(ViewControl(kIconViewCloseId));
    ASSERT_TRUE(ViewOpen()) << "Close closed the view over the refused text";
    EXPECT_EQ(ShownGrid(), grid);
    const std::string line = frame::GridLine(grid, "func1_PV_FTIME", "Filter Time Const");
    EXPECT_NE(line.find("= x ["), std::string::npos) << line;
    EXPECT_NE(line.find("invalid"), std::string::npos) << line;
    EXPECT_EQ(ValueText(kFilterTime), held);
    const std::u16string typed = held == u"6.5" ? u"7.5" : u"6.5";
    ASSERT_TRUE(frame::TypeIntoGrid(grid, "func1_PV_FTIME", "Filter Time Const", typed));
    DispatchPending();
    Click(ViewControl(kIconViewCloseId));
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "Close did not close the view";
    EXPECT_EQ(ValueText(kFilterTime), typed);
}

// The frame closes the IconView over its "Analog Input 1" page, a filter time typed there and a
// characterization type its validator refuses: the view cannot stay open to show the page, so
// the filter time is stored past the refused type, which the DTM keeps as it held it.
TEST_F(WaitingChoices, TheFramesCloseOfTheIconViewStoresAnEntryPastARefusedOne)
{
    const std::u16string characterization = ValueText(kCharacterization);
    ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr, S_OK);
    ASSERT_TRUE(WorkerToldAll(u"the IconView opened"));
    const std::u16string invokeId = Host().Open().back().invokeId;
    HWND grid = IconViewTab(u"Analog Input 1", kFunctionBlockGroup);
    ASSERT_NE(grid, nullptr) << frame::RenderWindowTree(frame::WindowOf(Host().Open().back().control.Get()));
    ASSERT_TRUE(frame::TypeIntoGrid(grid, "func1_PV_FTIME", "Filter Time Const", u"12"));
    ASSERT_TRUE(frame::TypeIntoGrid(grid, "func1_LIN_TYPE", "Characterization Type", u"3"));
    DispatchPending();
    const std::string refused = frame::GridLine(grid, "func1_LIN_TYPE", "Characterization Type");
    ASSERT_NE(refused.find("invalid"), std::string::npos) << refused;

    VARIANT_BOOL closed = VARIANT_FALSE;
    EXPECT_EQ(Host().Close(ScopedBstr(invokeId).Get(), &closed), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the frame's close left the view open";
    EXPECT_EQ(ValueText(kFilterTime), u"12");
    EXPECT_EQ(ValueText(kCharacterization), characterization);
}

// The IconView over "Analog Input 1", its characterization type refused, and "Analog Input 2",
// a filter time typed there, closed by the frame, which cannot leave it open on the first page:
// what the user types there while the close stores, during a later page's write or the page's
// own, is stored too; so is the first page's entry when the user pressed Close and the frame
// closes the view during that store, which had stopped on the page.
TEST_F(WaitingChoices, TheFramesCloseOfTheIconViewStoresWhatIsTypedMeanwhileOnAPageWithARefusedRow)
{
    struct Case {
        const char* what;
        bool userCloses;              // Close pressed, the frame's close during its first write
        const char16_t* typedBefore;  // the first page's filter time before the close, if any
        const char16_t* typedDuring;  // its filter time typed during the close's first write, if any
    };
    const Case cases[] = {
        {"typed during a later page's write", false, nullptr, u"12"},
        {"typed during the page's own write", false, u"4.5", u"5.5"},
        {"the frame's close during Close's store", true, u"6.5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string characterization = ValueText(kCharacterization);
        const std::u16string second = ValueText(kSecondFilterTime) == u"7.5" ? u"8.5" : u"7.5";
        ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr,
                  S_OK);
        ASSERT_TRUE(WorkerToldAll(u"the IconView opened"));
        const std::u16string invokeId = Host().Open().back().invokeId;
        HWND later = IconViewTab(u"Analog Input 2", kFunctionBlockGroup);
        ASSERT_NE(later, nullptr);
        ASSERT_TRUE(frame::TypeIntoGrid(later, "func2_PV_FTIME", "Filter Time Const", second));
        HWND grid = IconViewTab(u"Analog Input 1", kFunctionBlockGroup);
        ASSERT_NE(grid, nullptr);
        if (c.typedBefore != nullptr) {
            ASSERT_TRUE(frame::TypeIntoGrid(grid, "func1_PV_FTIME", "Filter Time Const", c.typedBefore));
        }
        ASSERT_TRUE(frame::TypeIntoGrid(grid, "func1_LIN_TYPE", "Characterization Type", u"3"));
        DispatchPending();
        const std::string refused = frame::GridLine(grid, "func1_LIN_TYPE", "Characterization Type");
        ASSERT_NE(refused.find("invalid"), std::string::npos) << refused;

        const auto frameCloses = [&] {
            VARIANT_BOOL closed = VARIANT_FALSE;
            EXPECT_EQ(Host().Close(ScopedBstr(invokeId).Get(), &closed), S_OK);
        };
        During(frame::Callback::SaveRequest, 1, [&] {
            if (c.userCloses)
                frameCloses();
            else
                frame::TypeIntoGrid(grid, "func1_PV_FTIME", "Filter Time Const", c.typedDuring);
        });
        if (c.userCloses) {
            Click(ViewControl(kIconViewCloseId));
        } else {
            // The frame's close, posted to its loop, is carried out as the user's click is.
            const UserInput input(*this);
            frameCloses();
            DispatchPending();
        }
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "the frame's close left the view open";
        ASSERT_TRUE(DuringDone());
        EXPECT_EQ(ValueText(kFilterTime), c.typedDuring != nullptr ? c.typedDuring : c.typedBefore);
        EXPECT_EQ(ValueText(kSecondFilterTime), second);
        EXPECT_EQ(ValueText(kCharacterization), characterization);
    }
}

}  // namespace
}  // namespace k7140::test
