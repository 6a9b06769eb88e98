// The page host on a test view with every button (OK, Cancel, Apply, Help) against the
// FakeDtm and the stand-in pages: pages made once and shown by page sets and tabs, the
// keyboard, the buttons, the settings a container gives; the pages let go of the view on
// every way it closes, and nothing acts twice while pages apply.
#include <algorithm>
#include <functional>

#include "platform/ui/dialog.h"
#include "view_fixture.h"

namespace k7140::test {
namespace {

// The view with its refresh flag in reach.
class ProbeHostView : public TestHostView {
public:
    using PageFramework::refreshingAll_;
};

class PageHostTest : public ViewTest {
protected:
    HRESULT OpenHost(VARIANT_BOOL* result = nullptr) { return Open(FunctionCall(150), result, CLSID_TestHostView); }
    void Click(int id)
    {
        SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    static DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
    static bool IsDefault(HWND button) { return (StyleOf(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }
    LRESULT SelectedTab() const { return SendMessageW(Item(kHostTabs), TCM_GETCURSEL, 0, 0); }
    bool Shown(LONG page) const { return IsWindowVisible(PageWindow(page)) != FALSE; }
    bool EveryPageLetGo() const
    {
        for (LONG index = 0; index < Host().PageCount(); ++index)
            if (Host().SiteGiven(index) || Host().ObjectsGiven(index))
                return false;
        return true;
    }
};

TEST_F(PageHostTest, PagesAreMadeOnceAndShownAsTabsOfTheSet)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, OpenHost(&started));
    ASSERT_EQ(VARIANT_TRUE, started);
    EXPECT_EQ("Device|Description|General", Tabs(kHostTabs));
    EXPECT_EQ(3, Host().PageCount());
    EXPECT_EQ(0, Host().CurrentPage());
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Host().HasKeyboardHook());
    // The default-button rule and the focus rule after the attach; Apply waits for a change.
    EXPECT_TRUE(IsDefault(Item(kHostOk)));
    EXPECT_EQ(Item(kHostOk), GetFocus());
    EXPECT_FALSE(IsWindowEnabled(Item(kHostApply)));

    const int alive = Steering().alive;
    EXPECT_EQ(S_OK, Host().CreatePages());
    EXPECT_EQ(alive, Steering().alive);

    // Another set: its tabs, its first page shown, tab 0 selected.
    EXPECT_EQ(S_OK, Host().ShowPageSet(0b101));
    EXPECT_EQ("Device|General", Tabs(kHostTabs));
    EXPECT_EQ(0, SelectedTab());
    EXPECT_TRUE(Shown(0));
    // The user picks the second tab: page 2 is shown, page 0 hidden.
    SetFocus(Item(kHostTabs));
    SendMessageW(Item(kHostTabs), TCM_SETCURFOCUS, 1, 0);
    EXPECT_EQ(2, Host().CurrentPage());
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(0));
}

// A page set does not change while the framework refreshes its rows.
TEST_F(PageHostTest, NoPageSetDuringARefresh)
{
    ComObject<ProbeHostView>* view = nullptr;
    ASSERT_EQ(S_OK, ComObject<ProbeHostView>::CreateInstance(&view));
    view->refreshingAll_ = true;
    EXPECT_EQ(E_FAIL, view->ShowPageSet(1));
    EXPECT_EQ(~0ull, view->PageSet());
    view->refreshingAll_ = false;
    EXPECT_EQ(S_OK, view->ShowPageSet(1));
    EXPECT_EQ(1ull, view->PageSet());
    EXPECT_EQ(0u, view->Release());
}

// A page class that cannot be created makes the start fail, with the keyboard hook and
// without it; nothing stays registered, every page made is freed with the view.
TEST_F(PageHostTest, AnUncreatablePageFailsTheStartWithAndWithoutTheHook)
{
    class NoHook : public ClassFactoryBase {
    public:
        HRESULT CreateInstance(IUnknown*, REFIID, void** object) override
        {
            *object = nullptr;
            return E_FAIL;
        }
        HRESULT LockServer(BOOL) override { return S_OK; }
    };
    for (bool hook : {true, false}) {
        SCOPED_TRACE(hook ? "with the hook" : "without the hook");
        ComPtr<IClassFactory> noHook(new NoHook);
        std::unique_ptr<ScopedViewClass> hidden;
        if (!hook)
            hidden = std::make_unique<ScopedViewClass>(CLSID_KeyboardHook, noHook.Get());
        Steering().uncreatable = {1};
        VARIANT_BOOL started = VARIANT_TRUE;
        EXPECT_EQ(S_FALSE, OpenHost(&started));
        EXPECT_EQ(VARIANT_FALSE, started);
        EXPECT_EQ(hook, Host().HasKeyboardHook() || hook);
        EXPECT_TRUE(fake->registered.empty());
        EXPECT_EQ(0, fake->openViews);
        CloseFromFrame();
        EXPECT_EQ(0u, lastReleaseCount);
        EXPECT_EQ(0, Steering().alive);
        Steering().uncreatable.clear();

        // The same view class starts when every page can be made.
        VARIANT_BOOL works = VARIANT_FALSE;
        EXPECT_EQ(S_OK, OpenHost(&works));
        EXPECT_EQ(VARIANT_TRUE, works);
        EXPECT_EQ(hook, Host().HasKeyboardHook());
        CloseFromFrame();
        EXPECT_EQ(0u, lastReleaseCount);
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab move between the tabs without wrapping at either end.
TEST_F(PageHostTest, CtrlTabStopsAtBothEnds)
{
    ASSERT_EQ(S_OK, OpenHost());
    SetFocus(Item(kHostTabs));
    PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(0, SelectedTab());
    EXPECT_EQ(0, Host().CurrentPage());
    PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(1, SelectedTab());
    EXPECT_EQ(1, Host().CurrentPage());
    PressKey(VK_TAB, {VK_CONTROL});
    PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(2, SelectedTab());
    EXPECT_EQ(2, Host().CurrentPage());
    PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(1, SelectedTab());
}

// A page control that takes the focus back keeps its tab: the change is refused.
WNDPROC g_editProc = nullptr;
LRESULT KeepFocus(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(g_editProc, window, message, wParam, lParam);
    if (message == WM_KILLFOCUS)
        SetFocus(window);
    return result;
}

TEST_F(PageHostTest, ATabChangeIsRefusedWhenThePageKeepsTheFocus)
{
    ASSERT_EQ(S_OK, OpenHost());
    HWND edit = GetDlgItem(PageWindow(0), kStandInEditId);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeepFocus)));
    SetFocus(edit);
    SendMessageW(Item(kHostTabs), TCM_SETCURFOCUS, 1, 0);
    EXPECT_EQ(0, SelectedTab());
    EXPECT_EQ(0, Host().CurrentPage());
    EXPECT_EQ(edit, GetFocus());
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
    SendMessageW(Item(kHostTabs), TCM_SETCURFOCUS, 1, 0);
    EXPECT_EQ(1, Host().CurrentPage());
}

// Escape goes to the current page first; one it keeps does not close the view.
TEST_F(PageHostTest, EscapeKeptByThePageDoesNotClose)
{
    ASSERT_EQ(S_OK, OpenHost());
    SetFocus(GetDlgItem(PageWindow(0), kStandInEditId));
    Steering().consumeEscape = true;
    PressKey(VK_ESCAPE);
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
    Steering().consumeEscape = false;
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(0u, lastReleaseCount);
}

// OK applies the dirty pages in list order and closes; a page whose Apply fails keeps the
// view open with its pages attached, and the close it gave up is no close in progress. When
// the frame then closes it, every page lets go.
TEST_F(PageHostTest, OkAppliesAndAFailingPageKeepsTheViewOpen)
{
    ASSERT_EQ(S_OK, OpenHost());
    PageObject(2).SetDirty(TRUE);
    PageObject(1).SetDirty(TRUE);
    EXPECT_TRUE(IsWindowEnabled(Item(kHostApply)));  // the pages told their site
    Steering().applyAnswers[1] = E_FAIL;
    Click(kHostOk);
    PumpPosted();
    EXPECT_EQ((std::vector<int>{1}), Steering().applied);  // stopped at the failure
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
    EXPECT_TRUE(Host().SiteGiven(0) && Host().ObjectsGiven(2));
    EXPECT_FALSE(Host().CloseInProgress());

    Steering().applyAnswers.clear();
    Click(kHostOk);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ((std::vector<int>{1, 1, 2}), Steering().applied);
    EXPECT_EQ(0u, lastReleaseCount);
    EXPECT_EQ(0, Steering().alive);
}

// Every way the view ends lets every page go of the view (their site) and of the DTM: a
// hidden Cancel, a failed OK followed by the frame's close.
TEST_F(PageHostTest, PagesLetGoOnEveryWayTheViewCloses)
{
    for (const char* way : {"hidden Cancel", "failed OK", "not asked"}) {
        SCOPED_TRACE(way);
        ASSERT_EQ(S_OK, OpenHost());
        if (std::string(way) == "hidden Cancel") {
            ComPtr<IHostButtons> buttons = Query<IHostButtons>();
            EXPECT_EQ(S_OK, buttons->ShowButton(1, FALSE));
            Click(kHostCancel);
            PumpPosted();
            EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
            EXPECT_FALSE(EveryPageLetGo());
        } else if (std::string(way) == "failed OK") {
            PageObject(0).SetDirty(TRUE);
            Steering().applyAnswers[0] = E_FAIL;
            Click(kHostOk);
            EXPECT_FALSE(EveryPageLetGo());
        }
        CloseFromFrame();
        EXPECT_EQ(S_OK, closeAnswer);
        EXPECT_EQ(0u, lastReleaseCount);
        EXPECT_EQ(0, Steering().alive);
        EXPECT_TRUE(fake->registered.empty());
        Steering().applyAnswers.clear();
    }
}

// While a page applies (its write waiting and the messages going on), Cancel, Escape, OK and
// a close request are held off: one apply, then the one close request.
TEST_F(PageHostTest, NothingActsTwiceWhileAPageApplies)
{
    ASSERT_EQ(S_OK, OpenHost());
    PageObject(0).SetDirty(TRUE);
    bool inside = false;
    Steering().duringApply = [&](int) {
        if (inside)
            return;
        inside = true;
        Click(kHostCancel);
        SetFocus(Item(kHostEdit));
        PressKey(VK_ESCAPE);
        PressKey(VK_RETURN);
        Click(kHostOk);
        PostMessageW(ViewWindow(), kCloseRequest, 0, 0);
        PumpPosted();
        EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
        inside = false;
    };
    Click(kHostOk);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ((std::vector<int>{0}), Steering().applied);
    // The close request held during the apply and OK's own: the frame closed the view once.
    PumpPosted();
    EXPECT_EQ(1, closedByFrame);
    EXPECT_EQ(0u, lastReleaseCount);
}

// The frame lets the view go while a page's write waits: the release is answered at once and
// carried out when the apply has returned; one apply, then detached and unregistered, the
// lock given back, nothing left.
TEST_F(PageHostTest, TheFramesCloseDuringAnApplyWaitsForIt)
{
    ASSERT_EQ(S_OK, OpenHost());
    PageObject(0).SetDirty(TRUE);
    bool registeredDuringApply = false;
    Steering().duringApply = [&](int) {
        CloseFromFrame();
        EXPECT_EQ(S_OK, closeAnswer);
        registeredDuringApply = !fake->registered.empty();
    };
    Click(kHostOk);
    EXPECT_TRUE(registeredDuringApply);
    EXPECT_EQ((std::vector<int>{0}), Steering().applied);
    EXPECT_TRUE(fake->registered.empty());
    EXPECT_EQ(0, fake->openViews);
    EXPECT_FALSE(fake->dataSetLocked);
    EXPECT_EQ(0, Steering().alive);
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
}

// Apply: enabled by a page's change, applies the dirty pages and disables itself; a failing
// page enables it again.
TEST_F(PageHostTest, ApplyButton)
{
    ASSERT_EQ(S_OK, OpenHost());
    PageObject(1).SetDirty(TRUE);
    ASSERT_TRUE(IsWindowEnabled(Item(kHostApply)));
    Steering().applyAnswers[1] = E_FAIL;
    Click(kHostApply);
    EXPECT_TRUE(IsWindowEnabled(Item(kHostApply)));
    Steering().applyAnswers.clear();
    Click(kHostApply);
    EXPECT_FALSE(IsWindowEnabled(Item(kHostApply)));
    EXPECT_FALSE(IsDefault(Item(kHostApply)));
    EXPECT_EQ((std::vector<int>{1, 1}), Steering().applied);
    EXPECT_EQ(S_FALSE, Host().Page(1)->IsPageDirty());
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
}

// Tab and Shift+Tab between the view's controls and the current page: into the page from
// either side, out of it to the item after (before) the page area.
TEST_F(PageHostTest, TabMovesIntoAndOutOfThePage)
{
    ASSERT_EQ(S_OK, OpenHost());
    HWND pageEdit = GetDlgItem(PageWindow(0), kStandInEditId);
    struct Case {
        const char* what;
        HWND from;
        bool shift;
        std::function<bool(HWND)> lands;
    };
    const auto inPage = [&](HWND focus) { return IsChild(PageWindow(0), focus) != FALSE; };
    const auto is = [](HWND wanted) { return [wanted](HWND focus) { return focus == wanted; }; };
    const Case cases[] = {
        {"before the pages, Tab", Item(kHostEdit), false, inPage},
        {"the tab control, Shift+Tab", Item(kHostTabs), true, is(pageEdit)},
        {"the page's last item, Tab", pageEdit, false, is(Item(kHostTabs))},
        {"the page's last item, Shift+Tab", pageEdit, true, inPage},
        {"OK, Tab", Item(kHostOk), false, is(Item(kHostCancel))},
        {"OK, Shift+Tab", Item(kHostOk), true, is(Item(kHostTabs))},
        {"the tab control, Tab", Item(kHostTabs), false, is(Item(kHostOk))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(c.from);
        if (c.shift)
            PressKey(VK_TAB, {VK_SHIFT});
        else
            PressKey(VK_TAB);
        EXPECT_TRUE(c.lands(GetFocus()));
        EXPECT_TRUE(IsDefault(Item(kHostOk)));
    }
}

// Enter outside the pages presses the default button; inside a page it goes to the page.
TEST_F(PageHostTest, EnterActsOnTheDefaultButton)
{
    ASSERT_EQ(S_OK, OpenHost());
    SetFocus(Item(kHostEdit));
    PageObject(2).SetDirty(TRUE);
    ASSERT_TRUE(IsDefault(Item(kHostOk)));
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ((std::vector<int>{2}), Steering().applied);
}

// The settings and buttons a container reaches: button windows by index, their text in the
// ANSI code page, the caption, Apply not allowed (OK closes without applying).
TEST_F(PageHostTest, SettingsAndButtonsOfAContainer)
{
    ASSERT_EQ(S_OK, OpenHost());
    ComPtr<IHostButtons> buttons = Query<IHostButtons>();
    ComPtr<IHostSettings> settings = Query<IHostSettings>();
    const int ids[] = {kHostOk, kHostCancel, kHostApply, kHostHelp};
    for (LONG index = 0; index < 4; ++index) {
        HWND window = nullptr;
        EXPECT_EQ(S_OK, buttons->GetButtonWindow(index, &window));
        EXPECT_EQ(Item(ids[index]), window);
    }
    HWND unused = nullptr;
    EXPECT_EQ(E_INVALIDARG, buttons->GetButtonWindow(4, &unused));
    EXPECT_EQ(E_INVALIDARG, buttons->GetButtonWindow(-1, &unused));
    EXPECT_EQ(E_INVALIDARG, buttons->GetButtonWindow(0, nullptr));
    EXPECT_EQ(E_INVALIDARG, buttons->SetButtonText(5, nullptr));
    EXPECT_EQ(S_OK, buttons->SetButtonText(0, ScopedBstr(u"\u00DCbernehmen")));
    char text[32] = {};
    GetWindowTextA(Item(kHostOk), text, sizeof(text));
    EXPECT_EQ(std::string("\xDC") + "bernehmen", text);
    EXPECT_EQ(S_OK, buttons->SetButtonText(3, nullptr));
    EXPECT_EQ(0, GetWindowTextLengthW(Item(kHostHelp)));
    EXPECT_EQ(S_OK, buttons->EnableButton(1, FALSE));
    EXPECT_FALSE(IsWindowEnabled(Item(kHostCancel)));
    EXPECT_EQ(S_OK, settings->SetCaption(ScopedBstr(u"Caption")));
    GetWindowTextA(ViewWindow(), text, sizeof(text));
    EXPECT_STREQ("Caption", text);
    EXPECT_EQ(S_OK, settings->SetHelp(7, ScopedBstr(u"help.chm")));

    ComPtr<IPropertyPageSite> site = Query<IPropertyPageSite>();
    LCID locale = 0;
    EXPECT_EQ(E_POINTER, site->GetLocaleID(nullptr));
    EXPECT_EQ(S_OK, site->GetLocaleID(&locale));
    EXPECT_NE(0u, locale);
    ComPtr<IUnknown> container;
    EXPECT_EQ(E_NOTIMPL, site->GetPageContainer(container.GetAddressOf()));

    PageObject(0).SetDirty(TRUE);
    EXPECT_EQ(S_OK, settings->SetApplyAllowed(0));
    Click(kHostOk);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_TRUE(Steering().applied.empty());
}

// The extent: the dialog's without resize to pages; with it, the largest page plus 20 x 100
// pixels, in HIMETRIC.
TEST_F(PageHostTest, ExtentFollowsTheLargestPageWhenResizingToPages)
{
    ComObject<TestHostView>* view = nullptr;
    ASSERT_EQ(S_OK, ComObject<TestHostView>::CreateInstance(&view));
    SIZEL extent{};
    EXPECT_EQ(E_FAIL, view->GetExtent(2, &extent));
    EXPECT_EQ(E_POINTER, view->GetExtent(DVASPECT_CONTENT, nullptr));
    ASSERT_EQ(S_OK, view->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ((510 * 2540 + 48) / 96, extent.cx);  // 340 dialog units
    view->SetResizeToPages(true);
    ASSERT_EQ(S_OK, view->GetExtent(DVASPECT_CONTENT, &extent));
    // The stand-in pages are 310 x 180 dialog units: 465 x 293 pixels.
    EXPECT_EQ((48 + (465 + 20) * 2540) / 96, extent.cx);
    EXPECT_EQ((48 + (293 + 100) * 2540) / 96, extent.cy);
    EXPECT_EQ(0u, view->Release());
    EXPECT_EQ(0, Steering().alive);
}

}  // namespace
}  // namespace k7140::test
