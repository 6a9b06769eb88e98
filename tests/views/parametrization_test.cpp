// The Parametrization view against the FakeDtm and the stand-in device pages: its page tree,
// the page area's layout and scrolling, its attach and detach with the DTM, its buttons with
// the "Apply changes?" question, and its status panes.
#include <algorithm>
#include <string>
#include <utility>

#include "controls/control_lines.h"
#include "view_fixture.h"
#include "views/tree_paths.h"

namespace k7140::test {
namespace {

class ParametrizationTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        fake->state = 12;
    }
    HRESULT OpenView(VARIANT_BOOL* result = nullptr)
    {
        return Open(FunctionCall(149, u"", u"<appId:ApplicationId applicationId=\"fdtOnlineParameterize\"/>"), result,
                    CLSID_Parametrization);
    }
    Parametrization& View() const
    {
        return static_cast<Parametrization&>(*static_cast<IParametrization*>(Query<IParametrization>().Get()));
    }
    HWND Tree() const { return Item(kPageTreeId); }
    // The items below parent, "text=value" joined with "|", children in brackets.
    static std::u16string Shape(HWND tree, HTREEITEM first)
    {
        std::u16string shape;
        for (HTREEITEM item = first; item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                                                           tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            if (!shape.empty())
                shape += u"|";
            const std::string value = std::to_string(TreeItemValue(tree, item));
            shape += TreeItemText(tree, item) + u"=" + std::u16string(value.begin(), value.end());
            const auto child = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
            if (child != nullptr)
                shape += u"[" + Shape(tree, child) + u"]";
        }
        return shape;
    }
    std::vector<std::u16string> TopLevel() const
    {
        std::vector<std::u16string> texts;
        for (HTREEITEM item = FirstTopLevelItem(Tree()); item != nullptr;
             item = reinterpret_cast<HTREEITEM>(
                 SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
            texts.push_back(TreeItemText(Tree(), item));
        return texts;
    }
    void Select(LONG page)
    {
        HTREEITEM item = FindTreeItem(Tree(), FirstTopLevelItem(Tree()), page);
        ASSERT_NE(nullptr, item);
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    HWND DevicePageWindow(LONG index) const
    {
        IPropertyPage* page = View().Page(index);
        return page == nullptr ? nullptr : static_cast<StandInDevicePage*>(static_cast<PropertyPageBase*>(page))->Window();
    }
    StandInDevicePage& DevicePage(LONG index) const
    {
        return *static_cast<StandInDevicePage*>(static_cast<PropertyPageBase*>(View().Page(index)));
    }
    HRESULT Notify(ULONG code, const VARIANT& data)
    {
        ScopedVariant number(code);
        return Query<IPageFramework>()->HostNotify(number.Get(), data);
    }
    void Click(int id)
    {
        SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    std::string Lines(HWND bar) const
    {
        ComPtr<IUnknown> control;
        ComPtr<IControlLines> lines;
        ScopedBstr text;
        if (FAILED(AtlAxGetControl(bar, control.GetAddressOf())) || FAILED(control.As(&lines)) ||
            FAILED(lines->GetLines(text.Receive())))
            return "none";
        return WideToAnsi(text.View());
    }
    static bool Shown(HWND window) { return IsWindowVisible(window) != FALSE; }
    RECT Place(HWND window) const
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, ViewWindow(), reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    }
    // Makes page index dirty as an edit would.
    void MakeDirty(LONG index) { DevicePage(index).SetDirty(TRUE); }
};

// With the default titles the tree has "Device" and "View"; after opening the first top-level
// item (a folder) is selected and no page is shown.
TEST_F(ParametrizationTest, TheTreeOfTheDefaultTitles)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, OpenView(&started));
    ASSERT_EQ(VARIANT_TRUE, started);
    EXPECT_EQ((std::vector<std::u16string>{u"Device", u"View"}), TopLevel());
    EXPECT_EQ(FirstTopLevelItem(Tree()), SelectedTreeItem(Tree()));
    for (LONG index = 0; index < kDevicePageCount; ++index)
        EXPECT_FALSE(Shown(DevicePageWindow(index))) << index;
    EXPECT_NE(nullptr, FindTreeItem(Tree(), FirstTopLevelItem(Tree()), 16));
    EXPECT_TRUE(View().Sensor2PagesShown());
    Select(4);
    EXPECT_TRUE(Shown(DevicePageWindow(4)));
    EXPECT_EQ(4, View().CurrentPage());
}

// Without a second sensor the sensor-2 calibration pages are not in the tree; 10241 adds and
// removes them as 429 changes; an unchanged result leaves the tree as it is.
TEST_F(ParametrizationTest, SensorTwoPagesFollowTheSensorMeasurementType)
{
    fake->Parameter(429).value.Set(LONG{220});
    ASSERT_EQ(S_OK, OpenView());
    const auto hasSensor2 = [&] {
        HTREEITEM device = FirstTopLevelItem(Tree());
        return Shape(Tree(), device).find(u"Sensor 2 Calibration") != std::u16string::npos;
    };
    EXPECT_FALSE(hasSensor2());
    EXPECT_FALSE(View().Sensor2PagesShown());
    ScopedVariant page16(ULONG{16});
    HTREEITEM before = FirstTopLevelItem(Tree());
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPageIndex, page16.Get()));
    EXPECT_EQ(before, FirstTopLevelItem(Tree())) << "no change, no rebuild";
    fake->Parameter(429).value.Set(LONG{1});
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPageIndex, page16.Get()));
    EXPECT_TRUE(hasSensor2());
    ScopedVariant page19(ULONG{19});
    before = FirstTopLevelItem(Tree());
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPageIndex, page19.Get()));
    EXPECT_EQ(before, FirstTopLevelItem(Tree()));
    fake->Parameter(429).value.Set(LONG{220});
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPageIndex, page16.Get()));
    EXPECT_FALSE(hasSensor2());
    fake->switches.access2 = false;
    EXPECT_EQ(E_POINTER, Notify(kNotifyOptionalPageIndex, page16.Get()));
    fake->switches.access2 = true;
}

// A title equal to an existing folder path turns the folder into the page's item, whichever
// comes first.
TEST_F(ParametrizationTest, APathThatIsAFolderBecomesItsPage)
{
    UiRecorder recorder;
    for (bool folderFirst : {true, false}) {
        HWND tree = CreateWindowExW(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, recorder.Parent(),
                                    nullptr, nullptr, nullptr);
        if (folderFirst) {
            Parametrization::InsertPagePath(tree, TVI_ROOT, u"P\\Q", 1);
            Parametrization::InsertPagePath(tree, TVI_ROOT, u"P\\Q\\R", 2);
        } else {
            Parametrization::InsertPagePath(tree, TVI_ROOT, u"P\\Q\\R", 2);
            Parametrization::InsertPagePath(tree, TVI_ROOT, u"P\\Q", 1);
        }
        Parametrization::InsertPagePath(tree, TVI_ROOT, u"p", 3);  // another text: another item
        EXPECT_EQ(u"P=-1[Q=1[R=2]]|p=3", Shape(tree, FirstTopLevelItem(tree))) << folderFirst;
        DestroyWindow(tree);
    }
}

// A folder hides the page shown and keeps the status text of the last page.
TEST_F(ParametrizationTest, AFolderHidesThePage)
{
    ASSERT_EQ(S_OK, OpenView());
    Select(5);
    EXPECT_TRUE(Shown(DevicePageWindow(5)));
    const std::string withPage = Lines(View().StatusBarWindow());
    EXPECT_NE(std::string::npos, withPage.find("\"Device\\Device Mode\\Physical Block Mode\"")) << withPage;
    SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FirstTopLevelItem(Tree())));
    EXPECT_FALSE(Shown(DevicePageWindow(5)));
    EXPECT_EQ(5, View().CurrentPage());
    EXPECT_EQ(withPage, Lines(View().StatusBarWindow()));
    // A page change takes the default style from every button.
    Select(6);
    EXPECT_NE(BS_DEFPUSHBUTTON, GetWindowLongW(Item(kViewOkId), GWL_STYLE) & BS_TYPEMASK);
}

// Scroll bars only for a page larger than the area; the area and its bars hidden below 4
// pixels; the buttons hidden when the view is too low for them; the status bar at the bottom
// with the buttons above it.
TEST_F(ParametrizationTest, LayoutOfTheAreaTheBarsAndTheButtons)
{
    ASSERT_EQ(S_OK, OpenView());
    HWND area = Item(kParametrizationPageAreaId);
    HWND vertical = Item(kVerticalScrollBarId);
    HWND horizontal = Item(kHorizontalScrollBarId);
    SetWindowPos(ViewWindow(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    Select(4);  // 276 x 91 dialog units: fits
    EXPECT_TRUE(Shown(area));
    EXPECT_FALSE(Shown(vertical));
    EXPECT_FALSE(Shown(horizontal));
    Select(kLargeDevicePage);  // 600 x 400 dialog units: larger both ways
    EXPECT_TRUE(Shown(vertical));
    EXPECT_TRUE(Shown(horizontal));
    const RECT areaPlace = Place(area);
    EXPECT_EQ(View().TreeWidth(), areaPlace.left);
    EXPECT_EQ(areaPlace.right, Place(vertical).left);

    const LONG banner = Place(Item(kParametrizationBannerId)).bottom - Place(Item(kParametrizationBannerId)).top;
    const LONG buttonHeight = Place(Item(kViewOkId)).bottom - Place(Item(kViewOkId)).top;
    struct Case {
        LONG width, height;
        bool area, buttons;
    };
    const Case cases[] = {
        {800, 600, true, true},
        {800, banner + 18 + buttonHeight + 39, false, true},
        {800, banner + 18 + buttonHeight + 38, false, false},
        {800, banner + 18 + 80 + 16 + 3, false, true},  // too low for the area and its bar
        {View().TreeWidth() + 16 + 3, 600, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SetWindowPos(ViewWindow(), nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{};
        GetClientRect(ViewWindow(), &client);
        EXPECT_EQ(c.area, Shown(area));
        if (!c.area) {
            EXPECT_FALSE(Shown(vertical));
            EXPECT_FALSE(Shown(horizontal));
        }
        for (int id : {kViewOkId, kViewCancelId, kViewApplyId})
            EXPECT_EQ(c.buttons, Shown(Item(id)));
        EXPECT_FALSE(Shown(Item(kViewHelpId)));
        const RECT bar = Place(View().StatusBarWindow());
        EXPECT_EQ(client.bottom - 24, bar.top);
        EXPECT_EQ(client.right, bar.right - bar.left);
        if (c.buttons) {
            EXPECT_LE(Place(Item(kViewOkId)).bottom, bar.top);
        }
    }
}

// The scroll codes; a position never leaves 0 ... max(0, page size - visible), also for a
// page smaller than the area.
TEST_F(ParametrizationTest, ScrollCodesAsOneTable)
{
    ASSERT_EQ(S_OK, OpenView());
    SetWindowPos(ViewWindow(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    Select(kLargeDevicePage);
    RECT area{};
    GetClientRect(Item(kParametrizationPageAreaId), &area);
    const LONG visible = area.bottom - 4;
    const LONG pageHeight = 400 * 13 / 8;
    const LONG most = pageHeight - visible;
    ASSERT_GT(most, 10);
    struct Case {
        WORD code;
        WORD thumb;
        LONG expected;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 0, 1},  {SB_LINEDOWN, 0, 2},        {SB_LINEUP, 0, 1},   {SB_LINEUP, 0, 0},
        {SB_LINEUP, 0, 0},    {SB_PAGEDOWN, 0, std::min(visible, most)},     {SB_THUMBTRACK, 7, 7},
        {SB_THUMBPOSITION, 3, 7}, {SB_ENDSCROLL, 0, 7}, {SB_THUMBTRACK, 30000, most}, {SB_PAGEUP, 0, std::max(LONG{0}, most - visible)},
    };
    HWND bar = Item(kVerticalScrollBarId);
    const POINT pageAt = [&] {
        RECT rect{};
        GetWindowRect(DevicePageWindow(kLargeDevicePage), &rect);
        return POINT{rect.left, rect.top};
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.thumb));
        SendMessageW(ViewWindow(), WM_VSCROLL, MAKEWPARAM(c.code, c.thumb), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(c.expected, View().ScrollPosition().y);
        RECT rect{};
        GetWindowRect(DevicePageWindow(kLargeDevicePage), &rect);
        EXPECT_EQ(pageAt.y - c.expected, rect.top);
    }
    // A page smaller than the area cannot scroll at all.
    Select(4);
    EXPECT_EQ(0, View().ScrollPosition().y);
    SendMessageW(ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar));
    SendMessageW(ViewWindow(), WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(0, View().ScrollPosition().y);
    SendMessageW(ViewWindow(), WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(Item(kHorizontalScrollBarId)));
    EXPECT_EQ(0, View().ScrollPosition().x);
}

// The attach switches "Online Parameterize" off, marks the view open (1104) and starts the
// online upload; the detach stops it, clears 1104 and switches 149 on only when online.
TEST_F(ParametrizationTest, AttachStartsTheOnlineUploadAndDetachStopsIt)
{
    for (LONG state : {LONG{12}, LONG{9}}) {
        SCOPED_TRACE(state);
        fake->state = state;
        fake->Clear();
        ASSERT_EQ(S_OK, OpenView());
        EXPECT_FALSE(fake->functionEnabled[149]);
        EXPECT_EQ(VARIANT_TRUE, fake->Parameter(1104).value.Get().boolVal);
        EXPECT_TRUE(fake->Has("ExecuteCommand 25 "));
        CloseFromFrame();
        EXPECT_EQ(0u, lastReleaseCount);
        EXPECT_TRUE(fake->Has("StopOnlineParamUpload"));
        EXPECT_EQ(VARIANT_FALSE, fake->Parameter(1104).value.Get().boolVal);
        EXPECT_EQ(state == 12, fake->functionEnabled[149]);
        EXPECT_EQ(0, DeviceSteering().alive);
        fake->functionEnabled[149] = false;
    }
}

// Without a status-bar control the view opens all the same.
TEST_F(ParametrizationTest, NoStatusBarIsNoError)
{
    ComPtr<IClassFactory> noBar(new RefusingFactory);
    ScopedViewClass hidden(CLSID_FdtStatusBarCtrl, noBar.Get());
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, OpenView(&started));
    EXPECT_EQ(VARIANT_TRUE, started);
    Select(4);
    EXPECT_EQ("none", Lines(View().StatusBarWindow()));
}

// OK is enabled online and editable; Apply then too once a change was reported.
TEST_F(ParametrizationTest, OkAndApplyFollowStateEditableAndChange)
{
    ASSERT_EQ(S_OK, OpenView());
    for (LONG state : {LONG{12}, LONG{9}})
        for (bool editable : {true, false})
            for (bool change : {false, true}) {
                SCOPED_TRACE(std::to_string(state) + (editable ? " editable" : "") + (change ? " changed" : ""));
                if (change)
                    MakeDirty(0);
                ScopedVariant flag(editable);
                Notify(kNotifyEditable, flag.Get());
                Query<IPageFramework>()->SetDtmState(state);
                const bool editing = state == 12 && editable;
                EXPECT_EQ(editing, IsWindowEnabled(Item(kViewOkId)) != FALSE);
                EXPECT_EQ(editing && View().ChangeReported(), IsWindowEnabled(Item(kViewApplyId)) != FALSE);
            }
}

// A page that reports a change while the view starts (the user edits it while the pages
// register with the DTM) leaves Apply on once the view is attached, as it would after it.
TEST_F(ParametrizationTest, AChangeReportedWhileTheViewStartsLeavesApplyOn)
{
    bool dirtied = false;
    fake->duringRegistration = [&] {
        if (!dirtied && Query<IParametrization>() && View().PageCount() > 0 && View().Page(0) != nullptr &&
            View().SiteGiven(0)) {
            MakeDirty(0);
            dirtied = true;
        }
    };
    ASSERT_EQ(S_OK, OpenView());
    ASSERT_TRUE(dirtied);
    EXPECT_TRUE(View().ChangeReported());
    EXPECT_TRUE(IsWindowEnabled(Item(kViewApplyId)));
}

// Cancel: asked only online, editable, with Apply allowed and a dirty page; the answer decides.
TEST_F(ParametrizationTest, CancelAsksWhenThereAreChanges)
{
    struct Case {
        bool online, editable, applyAllowed, dirty;
        LONG answer;  // 0: the DTM shows no questions
        bool asked, applied, closed;
    };
    const Case cases[] = {
        {true, true, true, true, 2, true, false, false},
        {true, true, true, true, 6, true, true, true},
        {true, true, true, true, 7, true, false, true},
        {true, true, true, true, 0, false, false, true},
        {false, true, true, true, 6, false, false, true},
        {true, false, true, true, 6, false, false, true},
        {true, true, false, true, 6, false, false, true},
        {true, true, true, false, 6, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.online) + std::to_string(c.editable) + std::to_string(c.applyAllowed) +
                     std::to_string(c.dirty) + " answer " + std::to_string(c.answer));
        fake->state = c.online ? 12 : 9;
        fake->questions.clear();
        fake->answer = c.answer;
        DeviceSteering().applied.clear();
        closedByFrame = 0;
        ASSERT_EQ(S_OK, OpenView());
        ScopedVariant editable(c.editable);
        Notify(kNotifyEditable, editable.Get());
        Query<IHostSettings>()->SetApplyAllowed(c.applyAllowed ? 1 : 0);
        if (c.dirty)
            MakeDirty(3);
        fake->switches.services = c.answer != 0;
        Click(kViewCancelId);
        fake->switches.services = true;
        PumpPosted();
        EXPECT_EQ(c.asked ? 1u : 0u, fake->questions.size());
        if (c.asked) {
            EXPECT_EQ(u"Warning|Apply changes?|35", fake->questions[0]);
        }
        EXPECT_EQ(c.applied, !DeviceSteering().applied.empty());
        EXPECT_EQ(c.closed ? 1 : 0, closedByFrame);
        if (c.closed) {
            EXPECT_EQ(0u, lastReleaseCount);
            EXPECT_EQ(0, DeviceSteering().alive);
        } else {
            EXPECT_TRUE(View().SiteGiven(3));
            // A second Cancel asks again.
            Click(kViewCancelId);
            EXPECT_EQ(2u, fake->questions.size());
            CloseFromFrame();
        }
    }
}

// Yes with a page failing to apply keeps the view open on that page, the pages before it
// applied; the tree follows it.
TEST_F(ParametrizationTest, YesWithAFailingPageShowsIt)
{
    ASSERT_EQ(S_OK, OpenView());
    MakeDirty(2);
    MakeDirty(12);
    MakeDirty(30);
    DeviceSteering().applyAnswers[12] = E_FAIL;
    fake->answer = 6;
    Click(kViewCancelId);
    PumpPosted();
    EXPECT_EQ(0, closedByFrame);
    EXPECT_EQ((std::vector<int>{2, 12}), DeviceSteering().applied);
    EXPECT_EQ(12, View().CurrentPage());
    EXPECT_TRUE(Shown(DevicePageWindow(12)));
    EXPECT_EQ(12, TreeItemValue(Tree(), SelectedTreeItem(Tree())));
}

// The frame closes the view while a page is dirty: asked once, closed whatever the answer;
// Yes applies first. A Cancel answered Cancel before leaves no close in progress: the frame's
// close still asks, and its Yes applies.
TEST_F(ParametrizationTest, TheFramesCloseAsksOnceAndClosesWhateverTheAnswer)
{
    for (LONG answer : {LONG{2}, LONG{6}, LONG{7}}) {
        SCOPED_TRACE(answer);
        fake->questions.clear();
        fake->answer = answer;
        DeviceSteering().applied.clear();
        ASSERT_EQ(S_OK, OpenView());
        MakeDirty(1);
        CloseFromFrame();
        EXPECT_EQ(S_OK, closeAnswer);
        EXPECT_EQ(1u, fake->questions.size());
        EXPECT_EQ(answer == 6, !DeviceSteering().applied.empty());
        EXPECT_EQ(0u, lastReleaseCount);
        EXPECT_EQ(0, DeviceSteering().alive);
    }
    // Cancel answered with Cancel first: no close is in progress, and the frame's close asks.
    fake->questions.clear();
    fake->answer = 2;
    DeviceSteering().applied.clear();
    ASSERT_EQ(S_OK, OpenView());
    MakeDirty(1);
    Click(kViewCancelId);
    EXPECT_EQ(1u, fake->questions.size());
    EXPECT_FALSE(View().CloseInProgress());
    fake->answer = 6;
    CloseFromFrame();
    EXPECT_EQ(2u, fake->questions.size());
    EXPECT_EQ((std::vector<int>{1}), DeviceSteering().applied);
    EXPECT_EQ(0u, lastReleaseCount);
    EXPECT_EQ(0, DeviceSteering().alive);
}

// An OK that a failing page keeps open is no close in progress: the frame's close then asks,
// and Yes stores every page that can be stored, the failing one tried again. (So is a Cancel
// answered Cancel: above.)
TEST_F(ParametrizationTest, TheFramesCloseAfterAFailedOkAsksAndStoresWhatItCan)
{
    ASSERT_EQ(S_OK, OpenView());
    MakeDirty(2);
    MakeDirty(12);
    MakeDirty(30);
    DeviceSteering().applyAnswers[12] = E_FAIL;
    Click(kViewOkId);
    PumpPosted();
    EXPECT_EQ(0, closedByFrame);
    EXPECT_EQ((std::vector<int>{2, 12}), DeviceSteering().applied);
    EXPECT_FALSE(View().CloseInProgress());
    fake->answer = 6;
    CloseFromFrame();
    EXPECT_EQ(1u, fake->questions.size());
    EXPECT_EQ((std::vector<int>{2, 12, 12, 30}), DeviceSteering().applied);
    EXPECT_EQ(0u, lastReleaseCount);
    EXPECT_EQ(0, DeviceSteering().alive);
}

// One OK over a value typed on a page and a write of an earlier page that takes the value's
// row out of reach (read-only, as the target mode does the channel; unavailable, as the
// measurement type does sensor 2's rows): the view stays open on that page, the row showing
// the DTM's value marked refused and no longer modified, the earlier write stored. The mark
// stays through the DTM's refreshes while the row stays out of reach and ends as it comes
// back; the next OK closes. Apply shows the page the same way. A value typed while the
// writes run, before the one that takes its row out of reach, is refused the same way.
TEST_F(ParametrizationTest, AValueTheSameOkTookOutOfReachIsShownRefused)
{
    constexpr LONG kLocking = kFirstDeviceParameter + 8;
    constexpr LONG kLocked = kFirstDeviceParameter + 10;
    struct Case {
        const char* what;
        LONG outOfReach;  // what the write changes in the row's DTM flags
        bool typedDuringTheWrite;
    };
    const auto type = [&](LONG page, const char* text) {
        SetWindowTextA(GetDlgItem(DevicePageWindow(page), kDeviceEditId), text);
    };
    const auto rowFlags = [&] {
        return DevicePage(10).Map()[0].stateFlags & (kRowInvalid | kRowModified | kRowEditable | kRowUnavailable);
    };
    for (const Case c : {Case{"read-only", kRowEditable, false}, Case{"unavailable", kRowUnavailable, false},
                         Case{"read-only, typed during the write", kRowEditable, true}}) {
        const LONG inReach = (fake->Parameter(kLocked).flags | kRowEditable) & ~kRowUnavailable;
        const LONG outOfReach = inReach ^ c.outOfReach;
        fake->duringApply = [&](LONG id) {
            if (id != kLocking)
                return;
            if (c.typedDuringTheWrite)
                type(10, "100");
            fake->Parameter(kLocked).flags = outOfReach;
            fake->Broadcast(kNotifyStateFlags, kLocked);
        };
        for (const int button : {kViewOkId, kViewApplyId}) {
            SCOPED_TRACE(std::string(c.what) + (button == kViewOkId ? ", OK" : ", Apply"));
            fake->Parameter(kLocked).flags = inReach;
            closedByFrame = 0;
            ASSERT_EQ(S_OK, OpenView());
            type(8, "80");
            if (!c.typedDuringTheWrite)
                type(10, "100");
            Click(button);
            PumpPosted();
            ASSERT_EQ(0, closedByFrame);
            EXPECT_EQ(10, View().CurrentPage());
            EXPECT_EQ("vt3 80", DescribeValue(fake->Parameter(kLocking).value.Get()));
            EXPECT_EQ("vt3 10", DescribeValue(fake->Parameter(kLocked).value.Get()));
            char shown[16] = {};
            GetWindowTextA(GetDlgItem(DevicePageWindow(10), kDeviceEditId), shown, sizeof shown);
            EXPECT_STREQ("10", shown);
            const LONG refused = kRowInvalid | (outOfReach & (kRowEditable | kRowUnavailable));
            EXPECT_EQ(refused, rowFlags());
            fake->Broadcast(kNotifyStateFlags, kLocked);
            EXPECT_EQ(refused, rowFlags()) << "a refresh out of reach ended the refusal";
            fake->Parameter(kLocked).flags = inReach;
            fake->Broadcast(kNotifyStateFlags, kLocked);
            EXPECT_EQ(kRowEditable, rowFlags()) << "back in reach, the row is still refused";
            Click(kViewOkId);
            ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
            fake->Parameter(kLocking).value.Set(ScopedVariant(LONG{8}).Get());
        }
    }
}

// A button pressed while OK, Apply or Close's Yes shows the page of a refused choice is
// pressed inside that command, as one pressed during its writes: it does nothing, and the view
// stays open over the refusal.
TEST_F(ParametrizationTest, AButtonPressedWhileARefusalIsShownDoesNothing)
{
    constexpr LONG kLocking = kFirstDeviceParameter + 8;
    constexpr LONG kLocked = kFirstDeviceParameter + 10;
    const LONG inReach = (fake->Parameter(kLocked).flags | kRowEditable) & ~kRowUnavailable;
    fake->duringApply = [&](LONG id) {
        if (id != kLocking)
            return;
        fake->Parameter(kLocked).flags = inReach & ~kRowEditable;
        fake->Broadcast(kNotifyStateFlags, kLocked);
    };
    const auto type = [&](LONG page, const char* text) {
        SetWindowTextA(GetDlgItem(DevicePageWindow(page), kDeviceEditId), text);
    };
    for (const int command : {kViewOkId, kViewApplyId, kViewCancelId}) {
        for (const int pressed : {kViewOkId, kViewApplyId, kViewCancelId}) {
            const auto name = [](int id) { return id == kViewOkId ? "OK" : id == kViewApplyId ? "Apply" : "Close's Yes"; };
            SCOPED_TRACE(std::string(name(command)) + ", then " + name(pressed) + " as the page is shown");
            fake->Parameter(kLocked).flags = inReach;
            fake->Parameter(kLocking).value.Set(ScopedVariant(LONG{8}).Get());
            closedByFrame = 0;
            ASSERT_EQ(S_OK, OpenView());
            type(8, "80");
            type(10, "100");
            bool pressedOnce = false;
            fake->duringCommand = [&](ULONG) {
                if (pressedOnce || View().CurrentPage() != 10)
                    return;
                pressedOnce = true;
                Click(pressed);
            };
            Click(command);
            PumpPosted();
            fake->duringCommand = nullptr;
            ASSERT_TRUE(pressedOnce) << "no command while the page was shown";
            ASSERT_EQ(0, closedByFrame) << "the view closed over the refused choice";
            EXPECT_EQ(10, View().CurrentPage());
            EXPECT_EQ("vt3 80", DescribeValue(fake->Parameter(kLocking).value.Get()));
            EXPECT_EQ("vt3 10", DescribeValue(fake->Parameter(kLocked).value.Get()));
            EXPECT_EQ(kRowInvalid, DevicePage(10).Map()[0].stateFlags & (kRowInvalid | kRowModified));
            Click(kViewOkId);
            ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
        }
    }
}

// One OK where a page's write takes a later page's value out of reach and a page between
// them fails: the refused value's page is shown first, since the failing page stops the next
// OK again and the refusal would not; the next OK shows the failing page.
TEST_F(ParametrizationTest, ARefusalIsShownBeforeAFailingPage)
{
    constexpr LONG kLocking = kFirstDeviceParameter + 8;
    constexpr LONG kLocked = kFirstDeviceParameter + 10;
    fake->duringApply = [&](LONG id) {
        if (id != kLocking)
            return;
        fake->Parameter(kLocked).flags &= ~kRowEditable;
        fake->Broadcast(kNotifyStateFlags, kLocked);
    };
    ASSERT_EQ(S_OK, OpenView());
    SetWindowTextA(GetDlgItem(DevicePageWindow(8), kDeviceEditId), "80");
    SetWindowTextA(GetDlgItem(DevicePageWindow(10), kDeviceEditId), "100");
    MakeDirty(9);
    DeviceSteering().applyAnswers[9] = E_FAIL;
    Click(kViewOkId);
    PumpPosted();
    ASSERT_EQ(0, closedByFrame);
    EXPECT_EQ(10, View().CurrentPage());
    EXPECT_EQ(kRowInvalid, DevicePage(10).Map()[0].stateFlags & (kRowInvalid | kRowModified));
    Click(kViewOkId);
    PumpPosted();
    ASSERT_EQ(0, closedByFrame);
    EXPECT_EQ(9, View().CurrentPage());
    DeviceSteering().applyAnswers.clear();
    Click(kViewOkId);
    EXPECT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ("vt3 10", DescribeValue(fake->Parameter(kLocked).value.Get()));
}

// The frame's close answered Yes stores once more what the user edited during its writes,
// also when another page fails: the view cannot stay open over the edit.
TEST_F(ParametrizationTest, TheFramesCloseStoresAnEditMadeMeanwhilePastAFailingPage)
{
    ASSERT_EQ(S_OK, OpenView());
    MakeDirty(2);
    MakeDirty(12);
    DeviceSteering().applyAnswers[12] = E_FAIL;
    // Held here: the frame's close lets the view go first.
    const ComPtr<IPropertyPage> edited(View().Page(2));
    bool editedOnce = false;
    DeviceSteering().duringApply = [&](int page) {
        if (page == 12 && !std::exchange(editedOnce, true))
            static_cast<StandInDevicePage*>(static_cast<PropertyPageBase*>(edited.Get()))->SetDirty(TRUE);
    };
    fake->answer = 6;
    CloseFromFrame();
    EXPECT_EQ(1u, fake->questions.size());
    EXPECT_EQ((std::vector<int>{2, 12, 2, 12}), DeviceSteering().applied);
}

// The frame's close answered Yes over a page that fails (its value refused by the validator,
// or its write declined) and a later page: the later page is stored once, the refused value
// never, and a value the user types on the failing page while the close writes is stored by
// the close once more, as the view cannot stay open on the page.
TEST_F(ParametrizationTest, TheFramesCloseStoresWhatIsTypedMeanwhileOnAFailingPage)
{
    constexpr LONG kFailing = kFirstDeviceParameter + 12;
    constexpr LONG kLater = kFirstDeviceParameter + 30;
    struct Case {
        const char* what;
        const char* typed;      // on the failing page before the close
        bool declined;          // its first write declined, the next one taken
        LONG typedDuring;       // the write during which the user types again
        const char* corrected;  // what the user types then, if anything
        const char* stored;
        std::size_t writes;  // of the failing page's value
    };
    const Case cases[] = {
        {"refused, corrected during a later page's write", "500", false, kLater, "60", "vt3 60", 1},
        {"refused, left so", "500", false, kLater, nullptr, "vt3 12", 0},
        {"declined, typed again during its write", "50", true, kFailing, "60", "vt3 60", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->Clear();
        fake->Parameter(kFailing).value.Set(ScopedVariant(LONG{12}).Get());
        fake->Parameter(kFailing).minimum.Set(LONG{0});
        fake->Parameter(kFailing).maximum.Set(LONG{100});
        fake->Parameter(kLater).value.Set(ScopedVariant(LONG{30}).Get());
        ASSERT_EQ(S_OK, OpenView());
        HWND failing = GetDlgItem(DevicePageWindow(12), kDeviceEditId);
        SetWindowTextA(failing, "50");  // the page has a change
        SetWindowTextA(failing, c.typed);
        SetWindowTextA(GetDlgItem(DevicePageWindow(30), kDeviceEditId), "31");
        fake->applyDeclined[kFailing] = c.declined;
        bool typed = false;
        fake->duringApply = [&](LONG id) {
            if (id == c.typedDuring && c.corrected != nullptr && !std::exchange(typed, true))
                SetWindowTextA(failing, c.corrected);
            if (id == kLater)
                fake->applyDeclined.clear();
        };
        fake->answer = 6;
        const std::size_t asked = fake->questions.size();
        CloseFromFrame();
        fake->duringApply = nullptr;
        EXPECT_EQ(asked + 1, fake->questions.size());
        EXPECT_EQ(c.corrected != nullptr, typed);
        EXPECT_EQ(c.stored, DescribeValue(fake->Parameter(kFailing).value.Get()));
        EXPECT_EQ("vt3 31", DescribeValue(fake->Parameter(kLater).value.Get()));
        EXPECT_EQ(1u, fake->Count("ApplyParameterValue 1030"));
        EXPECT_EQ(c.writes, fake->Count("ApplyParameterValue 1012"));
    }
}

// The frame closes the view during OK's first write, and OK stops on a page whose value the
// validator refuses: the frame is asked once when OK has ended, and Yes stores the later page,
// neither the refused value nor the first page a second time.
TEST_F(ParametrizationTest, TheFramesCloseDuringAnOkThatStopsOnARefusedValueStoresTheRest)
{
    constexpr LONG kFirst = kFirstDeviceParameter + 2;
    constexpr LONG kRefused = kFirstDeviceParameter + 12;
    constexpr LONG kLater = kFirstDeviceParameter + 30;
    fake->Parameter(kRefused).value.Set(ScopedVariant(LONG{12}).Get());
    fake->Parameter(kRefused).minimum.Set(LONG{0});
    fake->Parameter(kRefused).maximum.Set(LONG{100});
    ASSERT_EQ(S_OK, OpenView());
    SetWindowTextA(GetDlgItem(DevicePageWindow(2), kDeviceEditId), "21");
    HWND refused = GetDlgItem(DevicePageWindow(12), kDeviceEditId);
    SetWindowTextA(refused, "50");
    SetWindowTextA(refused, "500");
    SetWindowTextA(GetDlgItem(DevicePageWindow(30), kDeviceEditId), "31");
    bool closed = false;
    fake->duringApply = [&](LONG id) {
        if (id == kFirst && !std::exchange(closed, true))
            CloseFromFrame();
    };
    fake->answer = 6;
    const std::size_t asked = fake->questions.size();
    Click(kViewOkId);
    fake->duringApply = nullptr;
    ASSERT_TRUE(closed);
    EXPECT_EQ(asked + 1, fake->questions.size());
    EXPECT_EQ("vt3 21", DescribeValue(fake->Parameter(kFirst).value.Get()));
    EXPECT_EQ("vt3 12", DescribeValue(fake->Parameter(kRefused).value.Get()));
    EXPECT_EQ("vt3 31", DescribeValue(fake->Parameter(kLater).value.Get()));
    EXPECT_EQ(1u, fake->Count("ApplyParameterValue 1002"));
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue 1012"));
    EXPECT_TRUE(fake->registered.empty());
    EXPECT_EQ(0, DeviceSteering().alive);
}

// Enter: from the tree it acts on the default button (OK right after opening); a page change
// takes the default style away, so Enter on the tree then does nothing. In a page the page
// has the key first, then the dialog navigation, whose default id stays OK.
TEST_F(ParametrizationTest, EnterOnTheDefaultButton)
{
    ASSERT_EQ(S_OK, OpenView());
    MakeDirty(7);
    SetFocus(Tree());
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ((std::vector<int>{7}), DeviceSteering().applied);

    ASSERT_EQ(S_OK, OpenView());
    Select(8);
    SetFocus(Tree());
    PressKey(VK_RETURN);
    PumpPosted();
    EXPECT_EQ(1, closedByFrame);
    // In a page the page has the key first, then the dialog: its default id is OK.
    MakeDirty(8);
    SetFocus(GetDlgItem(DevicePageWindow(8), kDeviceEditId));
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 2; }));
    EXPECT_EQ((std::vector<int>{7, 8}), DeviceSteering().applied);
}

// While a page applies, Cancel, Escape, a second OK and the frame's close wait: one apply,
// then the one close.
TEST_F(ParametrizationTest, NothingActsTwiceWhileAPageApplies)
{
    ASSERT_EQ(S_OK, OpenView());
    MakeDirty(10);
    fake->answer = 7;
    bool inside = false;
    DeviceSteering().duringApply = [&](int) {
        if (inside)
            return;
        inside = true;
        Click(kViewCancelId);
        SetFocus(Tree());
        PressKey(VK_ESCAPE);
        Click(kViewOkId);
        Click(kViewApplyId);
        PostMessageW(ViewWindow(), kCloseRequest, 0, 0);
        PumpPosted();
        EXPECT_EQ(0u, fake->questions.size());
        inside = false;
    };
    Click(kViewOkId);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ((std::vector<int>{10}), DeviceSteering().applied);
    PumpPosted();
    EXPECT_EQ(1, closedByFrame);
    EXPECT_EQ(0, DeviceSteering().alive);
}

// The status panes: the DTM state and the lock; 9994 false shows the data set locked.
TEST_F(ParametrizationTest, StatusPanes)
{
    fake->lockState = 1;
    ASSERT_EQ(S_OK, OpenView());
    std::string lines = Lines(View().StatusBarWindow());
    EXPECT_NE(std::string::npos, lines.find("state pane 1: picture 2")) << lines;
    EXPECT_NE(std::string::npos, lines.find("state pane 2: picture 4")) << lines;
    fake->lockState = 0;
    Query<IPageFramework>()->SetDtmState(12);
    ScopedVariant no(false);
    EXPECT_EQ(S_OK, Notify(kNotifyEditable, no.Get()));
    lines = Lines(View().StatusBarWindow());
    EXPECT_NE(std::string::npos, lines.find("state pane 2: picture 4")) << lines;
    Query<IPageFramework>()->SetDtmState(9);
    lines = Lines(View().StatusBarWindow());
    EXPECT_NE(std::string::npos, lines.find("state pane 1: picture 4")) << lines;
    EXPECT_NE(std::string::npos, lines.find("state pane 2: picture 1")) << lines;
}

}  // namespace
}  // namespace k7140::test
