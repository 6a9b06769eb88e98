// A page's keyboard inside its view: the pre-translation of keys at the two page levels,
// mnemonics pressed outside the page, and the focus and default-button handling of the page
// dialog.
#include "page_fixture.h"
#include "platform/ui/dialog.h"

namespace k7140::test {
namespace {

// A control the tests place last in the page: it answers WM_GETDLGCODE and WM_FORWARDMSG
// as told.
struct ProbeAnswers {
    LRESULT code = 0;
    LRESULT forward = 0;
    int keys = 0;  // key messages it received
};
ProbeAnswers probe;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return probe.code;
    case WM_FORWARDMSG:
        return probe.forward;
    case WM_KEYDOWN:
    case WM_CHAR:
        ++probe.keys;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

enum class Place { Host, Outside, First, Middle, Probe, PushButton, CheckBox, Combo, Anywhere };

struct KeyCase {
    const char* what;
    Place focus;
    BYTE key;
    bool shift;
    LRESULT code;     // the probe's dialog code
    LRESULT forward;  // the probe's answer to WM_FORWARDMSG
    bool used;
    int leave;
    Place after;
};

class PageKeyboard : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        WNDCLASSW probeClass{};
        probeClass.lpfnWndProc = &ProbeProc;
        probeClass.lpszClassName = u"KeyProbe";
        RegisterClassW(&probeClass);
        WNDCLASSW areaClass{};
        areaClass.lpfnWndProc = &DefWindowProcW;
        areaClass.lpszClassName = u"PageArea";
        RegisterClassW(&areaClass);
        probe = ProbeAnswers();
    }
    void TearDown() override
    {
        PageTest::TearDown();
        UnregisterClassW(u"KeyProbe", nullptr);
        UnregisterClassW(u"PageArea", nullptr);
    }

    // The page in the view's page area (the page's host), a control of the view beside it.
    void OpenWithProbe(REFCLSID clsid)
    {
        area_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"PageArea", u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 240, Parent(),
                                reinterpret_cast<HMENU>(6184), nullptr, nullptr);
        ASSERT_EQ(S_OK, Open(clsid, {}, area_));
        probeWindow_ = CreateWindowExW(0, u"KeyProbe", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 250, 50, 12,
                                       driver->Window(), reinterpret_cast<HMENU>(2001), nullptr, nullptr);
        SetWindowPos(probeWindow_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // the last tab stop
        outside_ = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 300, 250, 50, 12, Parent(),
                                   reinterpret_cast<HMENU>(2002), nullptr, nullptr);
    }

    HWND WindowOf(Place place) const
    {
        switch (place) {
        case Place::Host: return area_;
        case Place::Outside: return outside_;
        case Place::First: return Item(kNumberEdit);
        case Place::Middle: return Item(kCountEdit);
        case Place::Probe: return probeWindow_;
        case Place::PushButton: return Item(kPushButton);
        case Place::CheckBox: return Item(kEnabledCheck);
        case Place::Combo: return ComboFocus();
        case Place::Anywhere: return nullptr;
        }
        return nullptr;
    }

    // First tab stop of the information page: its grid (the probe is its last).
    void Run(const KeyCase& c, HWND firstOfPage)
    {
        probe.code = c.code;
        probe.forward = c.forward;
        HWND focus = c.focus == Place::First ? firstOfPage : WindowOf(c.focus);
        SetFocus(focus);
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(state);
        MSG msg{focus, WM_KEYDOWN, c.key, 0, 0, {0, 0}};
        int leave = -1;
        const bool used = PageObject<ParameterPage>().PreTranslatePageKey(&msg, &leave);
        state[VK_SHIFT] = 0;
        SetKeyboardState(state);
        EXPECT_EQ(c.used, used) << c.what;
        EXPECT_EQ(c.leave, leave) << c.what;
        if (c.after != Place::Anywhere) {
            HWND expected = c.after == Place::First ? firstOfPage : WindowOf(c.after);
            EXPECT_EQ(expected, GetFocus()) << c.what;
        }
    }

    // A drop-down combo box has the focus in its edit field.
    HWND ComboFocus() const
    {
        HWND field = GetWindow(Item(kChoiceCombo), GW_CHILD);
        return field != nullptr ? field : Item(kChoiceCombo);
    }

    HWND area_ = nullptr;
    HWND probeWindow_ = nullptr;
    HWND outside_ = nullptr;
};

// The dialog pages: Tab into and out of the page at its ends, keys the hosted control takes
// (an answer of exactly 1), Escape restoring the text an edit field had, Enter and arrows.
TEST_F(PageKeyboard, DialogLevelKeys)
{
    OpenWithProbe(CLSID_TestDialogPage);
    const KeyCase cases[] = {
        {"Tab from the host enters", Place::Host, VK_TAB, false, 0, 0, true, 0, Place::First},
        {"Tab outside leaves to the host", Place::Outside, VK_TAB, false, 0, 0, false, 1, Place::Host},
        {"Shift+Tab outside enters at the end", Place::Outside, VK_TAB, true, 0, 0, true, 0, Place::Probe},
        {"other keys outside", Place::Outside, VK_RETURN, false, 0, 0, false, 0, Place::Outside},
        {"Tab on the last stop leaves", Place::Probe, VK_TAB, false, 0, 0, false, 0, Place::Probe},
        {"Shift+Tab on the first stop leaves", Place::First, VK_TAB, true, 0, 0, false, 0, Place::First},
        {"Tab inside moves on", Place::First, VK_TAB, false, 0, 0, true, 0, Place::Combo},
        {"the hosted control takes it (1)", Place::Probe, VK_TAB, false, 0, 1, true, 0, Place::Probe},
        {"an answer other than 1 is not taken", Place::Probe, VK_TAB, false, 0, 2, false, 0, Place::Probe},
        {"a control that wants Tab", Place::Probe, VK_TAB, false, DLGC_WANTTAB, 0, true, 0, Place::Probe},
        {"arrows in an edit field", Place::Middle, VK_RIGHT, false, 0, 0, false, 0, Place::Middle},
        {"Enter on an auto check box", Place::CheckBox, VK_RETURN, false, 0, 0, false, 0, Place::CheckBox},
        {"Enter on a push button", Place::PushButton, VK_RETURN, false, 0, 0, true, 0, Place::PushButton},
        {"Left on a push button moves", Place::PushButton, VK_LEFT, false, 0, 0, true, 0, Place::Anywhere},
        {"another key", Place::Middle, VK_F2, false, 0, 0, false, 0, Place::Middle},
    };
    for (const KeyCase& c : cases)
        Run(c, Item(kNumberEdit));
}

// Escape gives an edit field back the text it had when it got the focus; a second Escape is
// passed on.
TEST_F(PageKeyboard, EscapeRestoresTheTextOfTheFocus)
{
    OpenWithProbe(CLSID_TestDialogPage);
    HWND count = Item(kCountEdit);
    SetFocus(count);  // EN_SETFOCUS: the text is remembered
    EXPECT_EQ("7", Dialog().SavedControlText());
    SetWindowTextA(count, "99");
    MSG escape{count, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    int leave = 0;
    EXPECT_TRUE(Dialog().PreTranslatePageKey(&escape, &leave));
    EXPECT_EQ("7", TextOf(count));
    EXPECT_FALSE(Dialog().PreTranslatePageKey(&escape, &leave));
}

// The information pages: Tab from elsewhere outside the page enters it, a Tab with Shift is
// not forwarded, and any answer but 0 counts.
TEST_F(PageKeyboard, InformationLevelKeys)
{
    OpenWithProbe(CLSID_TestInformationPage);
    // Where the focus lands when the page takes it.
    SetFocus(driver->Window());
    HWND first = GetFocus();
    const KeyCase cases[] = {
        {"Tab from the host enters", Place::Host, VK_TAB, false, 0, 0, true, 0, Place::First},
        {"Tab outside enters too", Place::Outside, VK_TAB, false, 0, 0, true, 0, Place::First},
        {"Shift+Tab outside enters at the end", Place::Outside, VK_TAB, true, 0, 0, true, 0, Place::Probe},
        {"any answer but 0 is taken", Place::Probe, VK_RETURN, false, 0, 2, true, 0, Place::Probe},
        {"Shift+Tab is not forwarded", Place::Probe, VK_TAB, true, 0, 1, true, 0, Place::First},
    };
    for (const KeyCase& c : cases)
        Run(c, first);
}

// A mnemonic typed while the focus is outside the page puts the focus on the control after
// its label; a button is clicked.
TEST_F(PageKeyboard, MnemonicFromTheHost)
{
    OpenWithProbe(CLSID_TestDialogPage);
    SetFocus(area_);
    MSG choice{area_, WM_SYSCHAR, 'C', 0, 0, {0, 0}};
    int leave = 0;
    EXPECT_TRUE(Dialog().PreTranslatePageKey(&choice, &leave));
    EXPECT_EQ(ComboFocus(), GetFocus());

    SetFocus(outside_);
    MSG enabled{outside_, WM_SYSCHAR, 'e', 0, 0, {0, 0}};
    EXPECT_TRUE(Dialog().PreTranslatePageKey(&enabled, &leave));
    EXPECT_EQ(Item(kEnabledCheck), GetFocus());
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(Item(kEnabledCheck), BM_GETCHECK, 0, 0));  // clicked: 1 -> 0
    // Inside the page the page leaves mnemonics to the dialog.
    SetFocus(Item(kNumberEdit));
    MSG inside{Item(kNumberEdit), WM_SYSCHAR, 'c', 0, 0, {0, 0}};
    Dialog().PreTranslatePageKey(&inside, &leave);
    EXPECT_EQ(ComboFocus(), GetFocus());
}

// The page's focus handling: a push button that gets the focus from the keyboard becomes the
// default button and stops being it when it loses the focus; a check box keeps its type;
// notification 0x430 gives the focus back to where it was when the mouse last moved.
TEST_F(PageKeyboard, DefaultButtonAndFocusRestore)
{
    OpenWithProbe(CLSID_TestDialogPage);
    auto type = [](HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK; };
    MSG enter{area_, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    int leave = 0;
    SetFocus(area_);
    ASSERT_TRUE(Dialog().PreTranslatePageKey(&enter, &leave));
    ASSERT_TRUE(Dialog().KeyboardEntry());
    SetFocus(Item(kPushButton));
    EXPECT_EQ(BS_DEFPUSHBUTTON, type(Item(kPushButton)));
    SetFocus(Item(kEnabledCheck));
    EXPECT_EQ(BS_PUSHBUTTON, type(Item(kPushButton)));
    EXPECT_EQ(BS_AUTOCHECKBOX, type(Item(kEnabledCheck)));
    SetFocus(Item(kDefaultButton));
    SetFocus(Item(kCountEdit));
    EXPECT_EQ(BS_PUSHBUTTON, type(Item(kDefaultButton)));

    SendMessageW(driver->Window(), WM_SETCURSOR, 0, 0);
    SetFocus(outside_);
    SendMessageW(driver->Window(), WM_COMMAND, MAKEWPARAM(6184, kRestoreFocusNotification), 0);
    EXPECT_EQ(Item(kCountEdit), GetFocus());
    EXPECT_TRUE(Dialog().KeyboardEntry());
    // The page always takes part in its host's Tab navigation.
    SetWindowLongW(driver->Window(), GWL_EXSTYLE, 0);
    EXPECT_NE(0, GetWindowLongW(driver->Window(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

// TranslateAccelerator: what the page does not use goes to its site, unless it leaves.
TEST_F(PageKeyboard, TranslateAcceleratorOffersTheSite)
{
    OpenWithProbe(CLSID_TestDialogPage);
    driver->SetSiteKeyAnswer(S_OK);
    SetFocus(Item(kCountEdit));
    MSG other{Item(kCountEdit), WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(S_OK, driver->Page()->TranslateAccelerator(&other));
    SetFocus(outside_);
    MSG leaving{outside_, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_EQ(S_FALSE, driver->Page()->TranslateAccelerator(&leaving));
    EXPECT_EQ(std::vector<std::string>({"TranslateAccelerator 256"}), driver->SiteCalls());
}

}  // namespace
}  // namespace k7140::test
