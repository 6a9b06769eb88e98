// Dialogs from templates and the dialog manager's keyboard.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "support/ui_recorder.h"

namespace {

using k7140::test::DispatchPending;

struct DialogLog {
    std::vector<int> commands;  // ids of BN_CLICKED commands
    bool initReturns = true;
};
DialogLog g_log;

INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return g_log.initReturns ? TRUE : FALSE;
    case WM_COMMAND:
        if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED)
            g_log.commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
        return TRUE;
    case WM_USER + 5:
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 42);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE | DS_SETFONT;

TEST(UiDialogs, TemplateUnitsBecomePixelsByTheFontsBaseUnits)
{
    static const DialogItemTemplate items[] = {
        {10, WC_STATIC, u"label", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 10, 10, 100, 12},
        {11, WC_EDIT, u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 120, 30, 100, 12},
    };
    const DialogTemplate dialogTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 351, 186, nullptr, 8,
                                        u"MS Sans Serif", items, {}};
    k7140::test::UiRecorder recorder;
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, recorder.Parent(), &PlainDialog, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 527);   // 351 * 6 / 4, rounded
    EXPECT_EQ(client.bottom, 302);  // 186 * 13 / 8
    const struct {
        int id;
        RECT expected;
    } rows[] = {{10, {15, 16, 165, 36}}, {11, {180, 49, 330, 69}}};
    for (const auto& row : rows) {
        RECT rect{};
        GetWindowRect(GetDlgItem(dialog, row.id), &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_TRUE(EqualRect(&rect, &row.expected)) << row.id << ": " << rect.left << "," << rect.top << ","
                                                     << rect.right << "," << rect.bottom;
    }
    RECT units{5, 5, 345, 180};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    const RECT pixels{8, 8, 518, 293};
    EXPECT_TRUE(EqualRect(&units, &pixels));
    const SIZE size = DialogTemplateSize(dialogTemplate);
    EXPECT_EQ(size.cx, 527);
    EXPECT_EQ(size.cy, 302);
    DestroyWindow(dialog);
}

// Only a dialog that is going to be seen takes the focus WM_INITDIALOG asks for.
TEST(UiDialogs, OnlyAVisibleDialogTakesTheInitialFocus)
{
    static const DialogItemTemplate items[] = {
        {11, WC_EDIT, u"preset", WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 100, 12},
    };
    k7140::test::UiRecorder recorder;
    SetFocus(recorder.Parent());
    g_log = {};
    const DialogTemplate hidden{WS_CHILD | DS_SETFONT, 0, 0, 0, 100, 40, nullptr, 8, u"MS Sans Serif", items, {}};
    HWND page = CreateDialogIndirectParamW(nullptr, &hidden, recorder.Parent(), &RecordingDialog, 0);
    EXPECT_EQ(GetFocus(), recorder.Parent());
    const DialogTemplate shown{WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 100, 40, nullptr, 8, u"MS Sans Serif", items, {}};
    HWND visible = CreateDialogIndirectParamW(nullptr, &shown, recorder.Parent(), &RecordingDialog, 0);
    HWND edit = GetDlgItem(visible, 11);
    EXPECT_EQ(GetFocus(), edit);
    DWORD from = 9, to = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 6u);  // the dialog manager selects an edit field's text
    // DWLP_MSGRESULT is the answer of a handled message.
    EXPECT_EQ(SendMessageW(visible, WM_USER + 5, 0, 0), 42);
    DestroyWindow(page);
    DestroyWindow(visible);
}

TEST(UiDialogs, DefaultButtonAndNextControl)
{
    static const DialogItemTemplate items[] = {
        {11, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 100, 12},
        {1, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 30, 50, 14},
        {12, WC_BUTTON, u"Apply", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 70, 30, 50, 14},
    };
    const DialogTemplate dialogTemplate{kPopup, 0, 0, 0, 200, 60, u"", 8, u"MS Sans Serif", items, {}};
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, nullptr, &PlainDialog, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(1, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, 12, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(12, DC_HASDEFID));
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, 1), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, 12), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_DEFPUSHBUTTON));
    SetFocus(GetDlgItem(dialog, 11));
    SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1));
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 11)), TRUE);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 11));
    DestroyWindow(dialog);
}

// A dialog with a child dialog (a page: DS_CONTROL, so WS_EX_CONTROLPARENT) in the middle
// of its tab order, driven by real key input through IsDialogMessage.
class DialogKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const DialogItemTemplate outerItems[] = {
            {10, WC_STATIC, u"&Name:", WS_VISIBLE, 0, 5, 5, 40, 10},
            {11, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 50, 5, 60, 12},
            {12, WC_BUTTON, u"&Apply", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 5, 40, 14},
            {1, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 0, 5, 80, 40, 14},
            {2, WC_BUTTON, u"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 50, 80, 40, 14},
            {20, WC_BUTTON, u"&Red", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 5, 100, 40, 10},
            {21, WC_BUTTON, u"&Green", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 50, 100, 40, 10},
            {22, WC_BUTTON, u"&Check", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 5, 115, 40, 10},
        };
        static const DialogItemTemplate innerItems[] = {
            {30, WC_STATIC, u"&Value:", WS_VISIBLE, 0, 5, 5, 40, 10},
            {31, WC_EDIT, u"", WS_VISIBLE | WS_TABSTOP, 0, 50, 5, 60, 12},
            {32, WC_COMBOBOX, u"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 50, 20, 60, 60},
        };
        static const DialogTemplate outer{kPopup, 0, 0, 0, 220, 130, u"", 8, u"MS Sans Serif", outerItems, {}};
        static const DialogTemplate inner{WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL, 0, 0, 25, 200, 50, nullptr, 8,
                                          u"MS Sans Serif", innerItems, {}};
        g_log = {};
        g_log.initReturns = false;
        dialog_ = CreateDialogIndirectParamW(nullptr, &outer, nullptr, &RecordingDialog, 0);
        page_ = CreateDialogIndirectParamW(nullptr, &inner, dialog_, &PlainDialog, 0);
        // The page sits after "Apply" in the tab order.
        SetWindowPos(page_, GetDlgItem(dialog_, 12), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        for (const char16_t* text : {u"one", u"two"})
            SendDlgItemMessageW(page_, 32, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    void TearDown() override { DestroyWindow(dialog_); }

    HWND Item(int id) const
    {
        HWND item = GetDlgItem(dialog_, id);
        return item != nullptr ? item : GetDlgItem(page_, id);
    }

    // The user's keys, as a frame's message loop hands them to the dialog manager.
    void Keys(BYTE key, std::initializer_list<BYTE> held)
    {
        KeyStroke(key, held);
        MSG msg{};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dialog_, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    HWND dialog_ = nullptr;
    HWND page_ = nullptr;
};

TEST_F(DialogKeyboard, KeysMoveTheFocusAndPressButtons)
{
    constexpr LRESULT kEditCode = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    constexpr LRESULT kPushCode = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    constexpr LRESULT kRadioCode = DLGC_BUTTON | DLGC_RADIOBUTTON;
    constexpr LRESULT kComboCode = DLGC_WANTCHARS | DLGC_WANTARROWS;
    const struct {
        int focus;
        BYTE key;
        std::initializer_list<BYTE> held;
        LRESULT code;  // the focused control's WM_GETDLGCODE
        int newFocus;
        std::vector<int> commands;
    } rows[] = {
        {11, VK_TAB, {}, kEditCode, 12, {}},
        {12, VK_TAB, {}, kPushCode, 31, {}},              // into the page
        {32, VK_TAB, {}, kComboCode, 1, {}},              // out of the page
        {31, VK_TAB, {VK_SHIFT}, kEditCode, 12, {}},      // back out of the page
        {11, VK_TAB, {VK_SHIFT}, kEditCode, 22, {}},      // wraps round
        {11, VK_RETURN, {}, kEditCode, 11, {IDOK}},       // the default button
        {12, VK_RETURN, {}, kPushCode, 12, {12}},         // a focused push button
        {22, VK_RETURN, {}, DLGC_BUTTON, 22, {IDOK}},     // a check box is no push button
        {31, VK_ESCAPE, {}, kEditCode, 31, {IDCANCEL}},
        {20, VK_DOWN, {}, kRadioCode, 21, {21}},          // the group's next radio button, checked
        {21, VK_UP, {}, kRadioCode, 20, {20}},
        {1, VK_RIGHT, {}, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, 2, {}},  // within the group of OK
        {32, VK_DOWN, {}, kComboCode, 32, {}},            // the combo box takes its arrows
        {12, 'N', {VK_MENU}, kPushCode, 11, {}},          // a label's mnemonic: the control after it
        {11, 'V', {VK_MENU}, kEditCode, 31, {}},          // a mnemonic inside the page
        {11, 'A', {VK_MENU}, kEditCode, 12, {12}},        // a button's mnemonic clicks it
        {12, 'C', {}, kPushCode, 22, {22}},               // no characters wanted: a letter is a mnemonic
        {11, 'C', {}, kEditCode, 11, {}},                 // an edit field takes the letter
    };
    for (const auto& row : rows) {
        SetFocus(Item(row.focus));
        EXPECT_EQ(SendMessageW(Item(row.focus), WM_GETDLGCODE, 0, 0), row.code) << row.focus << " " << int(row.key);
        g_log.commands.clear();
        Keys(row.key, row.held);
        EXPECT_EQ(GetFocus(), Item(row.newFocus)) << "focus " << row.focus << " key " << int(row.key);
        EXPECT_EQ(g_log.commands, row.commands) << "focus " << row.focus << " key " << int(row.key);
    }
    EXPECT_EQ(SendMessageW(Item(32), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageW(Item(21), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_EQ(SendMessageW(Item(20), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(DialogKeyboard, MessagesForOtherWindowsAreNotTheDialogs)
{
    k7140::test::UiRecorder recorder;
    MSG msg{recorder.Parent(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageW(dialog_, &msg));
    MSG mine{Item(11), WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageW(dialog_, &mine));
    EXPECT_FALSE(IsDialogMessageW(nullptr, &mine));
}

}  // namespace
