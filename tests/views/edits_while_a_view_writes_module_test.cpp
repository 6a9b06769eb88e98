// The three views of the built module, online with the simulated transmitter, while they store
// what the user entered: a write goes through the DTM's worker and the DTM asks the frame to
// save, and the frame's loop runs meanwhile (the dispatching frame). What the user enters then
// is kept: shown, marked modified, Apply on, and stored by the next Apply, OK or Close.
#include <string>
#include <utility>

#include "integration/views_under_a_dispatching_frame.h"
#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"

namespace k7140::test {
namespace {

using frame::Callback;

constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
constexpr int kInformationGrid = 6005;
constexpr int kTargetModeCombo = 4125;
constexpr char16_t kTargetModePage[] = u"Device\\Device Mode\\Analog Input 1 Block Mode";
constexpr ULONG kTargetMode = 850;
constexpr COLORREF kModifiedText = RGB(0, 0, 255);  // an editable row's text while modified

// A parameter as a grid shows it: its id, its name in the data set and its label.
struct GridParameter {
    ULONG id;
    const char* name;
    const char* label;
};
constexpr GridParameter kFilterTime{884, "func1_PV_FTIME", "Filter Time Const"};
constexpr GridParameter kTag{317, "phys_TAG_DESCRIPTION", "TAG"};
constexpr GridParameter kDescriptor{366, "phys_DESCRIPTION", "Descriptor"};

class EditsWhileAViewWrites : public ViewsUnderADispatchingFrame {
protected:
    void SetUp() override
    {
        ViewsUnderADispatchingFrame::SetUp();
        if (!HasFatalFailure())
            Frame().dialogButton = u"buttonYes";  // "Apply changes?"
    }

    void Click(int id)
    {
        User().Click(ViewControl(id));
        DispatchPending();
    }
    // A text parameter's value without the blanks that fill it to its length.
    static std::u16string Trimmed(std::u16string text)
    {
        text.erase(text.find_last_not_of(u' ') + 1);
        return text;
    }
    bool Type(HWND grid, const GridParameter& parameter, std::u16string_view text)
    {
        const bool typed = frame::TypeIntoGrid(grid, parameter.name, parameter.label, text);
        DispatchPending();
        return typed;
    }
    bool ShowsModified(HWND grid, const GridParameter& parameter, std::u16string_view text)
    {
        return frame::GridShowsModified(grid, parameter.name, parameter.label, text);
    }
    std::string Line(HWND grid, const GridParameter& parameter)
    {
        return frame::GridLine(grid, parameter.name, parameter.label);
    }
    // The user closes the view's window: the frame tells the view and lets it go.
    void CloseFromTheFrame()
    {
        if (ViewOpen()) {
            VARIANT_BOOL closed = VARIANT_FALSE;
            Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
        }
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; })) << "the view never closed";
    }

    // The TableView opened, and its group that shows the parameter selected.
    HWND OpenTableViewAt(const GridParameter& parameter)
    {
        if (Host().OpenClass(configured_->Dtm(), u"NORVEL_K7140.TableView", frame::UserInterfaceHost::FunctionCall(0)).hr !=
            S_OK)
            return nullptr;
        DispatchPending();
        HWND grid = ViewControl(kTableGridId);
        for (const frame::TreeEntry& entry : frame::TreeOf(ViewControl(kGroupTreeId))) {
            SendMessageW(ViewControl(kGroupTreeId), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
            DispatchPending();
            if (!Line(grid, parameter).empty())
                return grid;
        }
        return nullptr;
    }
    // The IconView opened, its "Analog Input 1" page shown.
    HWND OpenIconViewAtTheFilterTime()
    {
        if (Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOfflineParameterize)).hr != S_OK ||
            !WorkerToldAll(u"the IconView opened"))
            return nullptr;
        for (int group = 0; group < 3; ++group) {
            frame::SelectListItem(ViewControl(kIconViewGroupListId), group);
            DispatchPending();
            HWND tabs = ViewControl(kIconViewTabControlId);
            const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            for (int tab = 0; tab < count; ++tab)
                if (frame::TabTitle(tabs, tab) == u"Analog Input 1") {
                    frame::FocusTab(tabs, tab);
                    DispatchPending();
                    return AnalogInputGrid();
                }
        }
        return nullptr;
    }
    // The Parametrization view opened online, its upload ended, the target mode's page shown
    // and MAN chosen in its combo box.
    void OpenParametrizationWithManChosen(HWND& combo)
    {
        const std::size_t progress = Log()->CallsOf("OnProgress").size();
        ASSERT_EQ(Host().Open(configured_->Dtm(), frame::UserInterfaceHost::FunctionCall(kOnlineParameterize)).hr,
                  S_OK);
        ASSERT_TRUE(PumpUntil([&] {
            const auto reports = Log()->CallsOf("OnProgress");
            return reports.size() > progress && reports.back().text.empty();
        })) << "the view's online upload";
        ASSERT_TRUE(PumpUntil([&] { return frame::SelectPath(ViewControl(kPageTreeId), kTargetModePage); }));
        ASSERT_TRUE(PumpUntil([&] {
            combo = User().Find(kTargetModeCombo);
            return combo != nullptr && IsWindowVisible(combo) && IsWindowEnabled(combo);
        })) << frame::RenderWindowTree(frame::WindowOf(Host().Open().back().control.Get()));
        ASSERT_TRUE(ChooseIn(combo, u"MAN"));
    }
    // The grid of the IconView's page shown (the "Analog Input 1" page once chosen).
    HWND AnalogInputGrid()
    {
        for (HWND page = ::GetWindow(ViewControl(kIconViewPageAreaId), GW_CHILD); page != nullptr;
             page = ::GetWindow(page, GW_HWNDNEXT))
            if (IsWindowVisible(page))
                return GetDlgItem(page, kInformationGrid);
        return nullptr;
    }
};

// The filter time typed, and Apply: while the DTM asks the frame to save, the user types
// another value into the same line. It stays shown and modified with Apply on, whether it is
// new or the DTM's value before the write (which the DTM no longer holds then); OK and Apply
// store it. An edit during OK's own writes keeps the view open the same way.
TEST_F(EditsWhileAViewWrites, TheTableViewKeepsWhatTheUserEntersWhileItWrites)
{
    const auto applyOn = [&] { return IsWindowEnabled(ViewControl(kViewApplyId)) != FALSE; };
    struct Case {
        const char* what;
        std::u16string during;  // empty: the DTM's value before the write
        int storedBy;           // the button that stores it afterwards
    };
    HWND grid = nullptr;
    for (const Case& c : {Case{"a new value, OK", u"4.5", kViewOkId},
                          Case{"the DTM's value before the write, Apply", u"", kViewApplyId}}) {
        SCOPED_TRACE(c.what);
        grid = OpenTableViewAt(kFilterTime);
        ASSERT_NE(grid, nullptr);
        const std::u16string before = ValueText(kFilterTime.id);
        const std::u16string during = c.during.empty() ? before : c.during;
        ASSERT_NE(before, u"2.5");
        ASSERT_NE(during, u"2.5");
        ASSERT_TRUE(Type(grid, kFilterTime, u"2.5"));
        During(Callback::SaveRequest, 1, [&] { Type(grid, kFilterTime, during); });
        Click(kViewApplyId);
        ASSERT_TRUE(DuringDone());
        EXPECT_EQ(ValueText(kFilterTime.id), u"2.5");
        EXPECT_TRUE(ShowsModified(grid, kFilterTime, during)) << Line(grid, kFilterTime);
        EXPECT_TRUE(applyOn());
        Click(c.storedBy);
        EXPECT_EQ(ValueText(kFilterTime.id), during);
        if (c.storedBy == kViewOkId) {
            EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "OK did not close the view";
            continue;
        }
        EXPECT_FALSE(ShowsModified(grid, kFilterTime, during)) << Line(grid, kFilterTime);
        EXPECT_FALSE(applyOn());
    }

    ASSERT_TRUE(Type(grid, kFilterTime, u"2.5"));
    During(Callback::SaveRequest, 1, [&] { Type(grid, kFilterTime, u"5.5"); });
    Click(kViewOkId);
    ASSERT_TRUE(DuringDone());
    ASSERT_TRUE(ViewOpen()) << "OK closed the view over an edit made during its writes";
    EXPECT_EQ(ValueText(kFilterTime.id), u"2.5");
    EXPECT_TRUE(ShowsModified(grid, kFilterTime, u"5.5")) << Line(grid, kFilterTime);
    EXPECT_TRUE(applyOn());
    Click(kViewOkId);
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "OK did not close the view";
    EXPECT_EQ(ValueText(kFilterTime.id), u"5.5");
}

// An edit made during OK's writes and undone to the value being written leaves nothing to
// store: OK closes the view as it would have without it.
TEST_F(EditsWhileAViewWrites, AnEditUndoneWhileTheTableViewWritesLetsOkClose)
{
    HWND grid = OpenTableViewAt(kFilterTime);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(ValueText(kFilterTime.id), u"2.5");
    ASSERT_TRUE(Type(grid, kFilterTime, u"2.5"));
    During(Callback::SaveRequest, 1, [&] {
        Type(grid, kFilterTime, u"4.5");
        Type(grid, kFilterTime, u"2.5");
    });
    Click(kViewOkId);
    ASSERT_TRUE(DuringDone());
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "OK kept the view open over nothing to store";
    EXPECT_EQ(ValueText(kFilterTime.id), u"2.5");
}

// Two rows of one group: while the first is written, the user edits the second, which was
// modified before Apply or was not. The edit is kept (the first case's Apply already writes it,
// as it comes after), and OK stores it.
TEST_F(EditsWhileAViewWrites, AnEditToAnotherRowWhileTheFirstIsWrittenIsKeptAndStoredByOk)
{
    for (const bool modifiedBefore : {true, false}) {
        SCOPED_TRACE(modifiedBefore ? "the second row modified before" : "the second row not modified before");
        HWND grid = OpenTableViewAt(kTag);
        ASSERT_NE(grid, nullptr);
        const std::u16string tag = modifiedBefore ? u"TAGA" : u"TAGB";
        const std::u16string descriptor = modifiedBefore ? u"DESCA" : u"DESCB";
        ASSERT_TRUE(Type(grid, kTag, tag));
        if (modifiedBefore) {
            ASSERT_TRUE(Type(grid, kDescriptor, u"FIRST"));
        }
        During(Callback::SaveRequest, 1, [&] { Type(grid, kDescriptor, descriptor); });
        Click(kViewApplyId);
        ASSERT_TRUE(DuringDone());
        EXPECT_EQ(Trimmed(ValueText(kTag.id)), tag);
        // The first case's edit was written after it came: it shows as the DTM holds it.
        EXPECT_NE(Line(grid, kDescriptor).find(" = " + WideToUtf8(descriptor)), std::string::npos)
            << Line(grid, kDescriptor);
        EXPECT_EQ(ShowsModified(grid, kDescriptor, descriptor), !modifiedBefore) << Line(grid, kDescriptor);
        Click(kViewOkId);
        EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "OK did not close the view";
        EXPECT_EQ(Trimmed(ValueText(kDescriptor.id)), descriptor);
    }
}

// Online, MAN chosen for the target mode and applied; while Apply sends to the DTM's worker
// the user chooses AUTO. The combo box keeps AUTO, the page stays dirty, so Close asks, and
// the frame's Yes stores it.
TEST_F(EditsWhileAViewWrites, TheParametrizationKeepsAChoiceMadeWhileItApplies)
{
    HWND combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenParametrizationWithManChosen(combo));
    bool chosen = false;
    During(Callback::Send, 1, [&] { chosen = ChooseIn(combo, u"AUTO"); });
    Click(kViewApplyId);
    ASSERT_TRUE(DuringDone());
    ASSERT_TRUE(chosen) << "AUTO not chosen while Apply sent";
    EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"16"; }));
    EXPECT_EQ(Shown(combo), "AUTO");
    EXPECT_EQ(frame::PaintedTextColour(combo), kModifiedText) << "not shown modified";

    const std::size_t asked = Log()->CallsOf("UserDialog").size();
    Click(kViewCancelId);
    EXPECT_GT(Log()->CallsOf("UserDialog").size(), asked) << "Close asked nothing";
    EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"8"; }));
    CloseFromTheFrame();
}

// OK over MAN on a page that was dirty already: the user chooses AUTO while its Apply sends to
// the DTM's worker. The view stays open with Apply on (the page told the view nothing new), and
// Apply stores AUTO.
TEST_F(EditsWhileAViewWrites, TheParametrizationKeepsApplyOnAfterOkOverAChoiceMadeMeanwhile)
{
    HWND combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenParametrizationWithManChosen(combo));
    bool chosen = false;
    During(Callback::Send, 1, [&] { chosen = ChooseIn(combo, u"AUTO"); });
    Click(kViewOkId);
    ASSERT_TRUE(DuringDone());
    ASSERT_TRUE(chosen) << "AUTO not chosen while OK's Apply sent";
    ASSERT_TRUE(ViewOpen()) << "OK closed the view over a choice made during its writes";
    EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"16"; }));
    EXPECT_TRUE(IsWindowEnabled(ViewControl(kViewApplyId))) << "Apply off over the choice";
    Click(kViewApplyId);
    EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"8"; }));
    CloseFromTheFrame();
}

// OK, or the Yes of Close, kept open by AUTO chosen while it sends MAN: the frame then closes
// the view. It asks about the page, as it would without the OK before, and its Yes stores AUTO.
TEST_F(EditsWhileAViewWrites, TheFramesCloseAfterAnOkKeptOpenAsksAndStoresTheChoice)
{
    for (const int button : {kViewOkId, kViewCancelId}) {
        SCOPED_TRACE(button == kViewOkId ? "OK" : "Close answered Yes");
        HWND combo = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenParametrizationWithManChosen(combo));
        bool chosen = false;
        During(Callback::Send, 1, [&] { chosen = ChooseIn(combo, u"AUTO"); });
        Click(button);
        ASSERT_TRUE(DuringDone());
        ASSERT_TRUE(chosen) << "AUTO not chosen while OK's Apply sent";
        ASSERT_TRUE(ViewOpen()) << "OK closed the view over a choice made during its writes";
        EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"16"; }));
        const std::size_t asked = Log()->CallsOf("UserDialog").size();
        CloseFromTheFrame();
        EXPECT_GT(Log()->CallsOf("UserDialog").size(), asked) << "the frame's close asked nothing";
        EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"8"; }));
    }
}

// While OK sends MAN the user chooses AUTO and the frame's user closes the view: the frame
// lets the view go once OK's writes are done, which keep it for AUTO, so the release asks
// about the page as any close of the frame does, and its Yes stores AUTO.
TEST_F(EditsWhileAViewWrites, TheFramesCloseDuringOkAsksAboutAChoiceMadeMeanwhile)
{
    HWND combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenParametrizationWithManChosen(combo));
    const std::size_t asked = Log()->CallsOf("UserDialog").size();
    bool chosen = false;
    During(Callback::Send, 1, [&] {
        chosen = ChooseIn(combo, u"AUTO");
        VARIANT_BOOL closed = VARIANT_FALSE;
        Host().Close(ScopedBstr(Host().Open().back().invokeId).Get(), &closed);
    });
    Click(kViewOkId);
    ASSERT_TRUE(DuringDone());
    ASSERT_TRUE(chosen) << "AUTO not chosen while OK's Apply sent";
    EXPECT_TRUE(PumpUntil([&] { return !ViewOpen() && Host().Closing() == 0; })) << "the view never closed";
    EXPECT_GT(Log()->CallsOf("UserDialog").size(), asked) << "the frame's close asked nothing";
    EXPECT_TRUE(PumpUntil([&] { return ValueText(kTargetMode) == u"8"; }));
}

// The IconView stores its pages at Close and at a group switch. What the user types while
// that store runs is stored once more; typed again during that second store too, it keeps the
// view open (Close) or the old group shown (switch), the entry shown and modified.
TEST_F(EditsWhileAViewWrites, TheIconViewStoresOnceMoreWhatTheUserTypesWhileItStores)
{
    struct Case {
        const char* what;
        bool close;     // else another group selected
        unsigned edits;  // stores during which the user types
    };
    for (const Case& c : {Case{"Close, an edit during its store", true, 1}, Case{"Close, edits during both stores", true, 2},
                          Case{"a group switch, edits during both stores", false, 2}}) {
        SCOPED_TRACE(c.what);
        HWND grid = OpenIconViewAtTheFilterTime();
        ASSERT_NE(grid, nullptr);
        const int group = static_cast<int>(
            SendMessageW(ViewControl(kIconViewGroupListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        const std::u16string typed = ValueText(kFilterTime.id) == u"4.5" ? u"5.5" : u"4.5";
        ASSERT_TRUE(Type(grid, kFilterTime, typed));
        const std::u16string last = c.edits == 1 ? u"6.5" : u"7.5";
        During(Callback::SaveRequest, 1, [&] {
            Type(grid, kFilterTime, u"6.5");
            if (c.edits == 2)
                During(Callback::SaveRequest, 1, [&] { Type(grid, kFilterTime, last); });
        });
        if (c.close)
            Click(kIconViewCloseId);
        else
            frame::SelectListItem(ViewControl(kIconViewGroupListId), group == 0 ? 1 : 0);
        DispatchPending();
        ASSERT_TRUE(DuringDone());
        if (c.edits == 1) {
            EXPECT_TRUE(PumpUntil([&] { return !ViewOpen(); })) << "Close did not close the view";
            EXPECT_EQ(ValueText(kFilterTime.id), last);
            continue;
        }
        ASSERT_TRUE(ViewOpen());
        EXPECT_EQ(ValueText(kFilterTime.id), u"6.5");
        EXPECT_EQ(AnalogInputGrid(), grid) << "another page shown";
        EXPECT_EQ(SendMessageW(ViewControl(kIconViewGroupListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
                  group);
        EXPECT_TRUE(ShowsModified(grid, kFilterTime, last)) << Line(grid, kFilterTime);
        // The frame's close stores it once more.
        CloseFromTheFrame();
        EXPECT_EQ(ValueText(kFilterTime.id), last);
    }
}

}  // namespace
}  // namespace k7140::test
