// The standard and common controls: what they tell their parents, in which order, and what
// they leave untold (the fidelity the pages rely on).
#include <gtest/gtest.h>

#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "support/ui_recorder.h"

namespace {

using k7140::test::Click;
using k7140::test::ClickAt;
using k7140::test::PressKey;
using k7140::test::TypeText;
using k7140::test::UiRecorder;
using k7140::test::WindowEvent;

HWND Control(HWND parent, const char16_t* className, int id, DWORD style, int width = 120, int height = 24,
             int x = 10, int y = 10)
{
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Notification codes of WM_COMMAND and WM_NOTIFY, in order.
std::vector<UINT> Codes(const UiRecorder& recorder)
{
    std::vector<UINT> codes;
    for (const WindowEvent& event : recorder.Events({WM_COMMAND, WM_NOTIFY}))
        codes.push_back(event.code);
    return codes;
}

TEST(UiControls, EditTellsChangeAlsoForSetTextButAMultiLineEditDoesNot)
{
    UiRecorder recorder;
    HWND edit = Control(recorder.Parent(), WC_EDIT, 100, ES_AUTOHSCROLL);
    HWND memo = Control(recorder.Parent(), WC_EDIT, 101, ES_MULTILINE);
    SetWindowTextW(edit, u"12.5");
    SetWindowTextW(memo, u"notes");
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    recorder.Clear();
    // Typing: each character changes the text; a read-only edit takes none.
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    TypeText("7");
    char16_t text[16] = {};
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"7");
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    recorder.Clear();
    TypeText("8");
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"7");
    EXPECT_TRUE(recorder.Events({WM_COMMAND}).empty());
}

// The programmatic selections notify nobody.
TEST(UiControls, ProgrammaticSelectionsAreSilent)
{
    UiRecorder recorder;
    HWND combo = Control(recorder.Parent(), WC_COMBOBOX, 200, CBS_DROPDOWNLIST, 120, 100);
    HWND list = Control(recorder.Parent(), WC_LISTBOX, 201, LBS_NOTIFY | LBS_MULTIPLESEL, 120, 100);
    HWND check = Control(recorder.Parent(), WC_BUTTON, 202, BS_AUTOCHECKBOX | BS_NOTIFY);
    HWND tabs = Control(recorder.Parent(), WC_TABCONTROL, 203, 0, 200, 100);
    for (const char16_t* text : {u"one", u"two"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(text), 0, -1, 0};
        SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
    }
    recorder.Clear();
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(list, LB_SETSEL, TRUE, 1), LB_OKAY);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(recorder.Events({WM_COMMAND, WM_NOTIFY}).empty());
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    char16_t shown[8] = {};
    GetWindowTextW(combo, shown, 8);
    EXPECT_EQ(std::u16string(shown), u"two");
}

// WM_KILLFOCUS reaches the old window before WM_SETFOCUS the new one, and the controls'
// notifications follow that order; a button tells its focus only with BS_NOTIFY.
TEST(UiControls, FocusMovesTellTheOldWindowFirst)
{
    UiRecorder recorder;
    HWND edit = Control(recorder.Parent(), WC_EDIT, 300, 0);
    HWND list = Control(recorder.Parent(), WC_LISTBOX, 301, 0, 120, 60, 10, 40);
    HWND plain = Control(recorder.Parent(), WC_BUTTON, 302, BS_PUSHBUTTON, 120, 24, 10, 110);
    HWND notifying = Control(recorder.Parent(), WC_BUTTON, 303, BS_PUSHBUTTON | BS_NOTIFY, 120, 24, 10, 140);
    recorder.Watch(edit);
    recorder.Watch(list);
    SetFocus(edit);
    recorder.Clear();
    SetFocus(list);
    const auto events = recorder.Events({WM_KILLFOCUS, WM_SETFOCUS, WM_COMMAND});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(events[0].window, edit);
    EXPECT_EQ(events[1].code, EN_KILLFOCUS);
    EXPECT_EQ(events[2].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(events[2].window, list);
    EXPECT_EQ(events[3].code, LBN_SETFOCUS);
    recorder.Clear();
    SetFocus(plain);
    SetFocus(notifying);
    SetFocus(plain);
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{LBN_KILLFOCUS, BN_SETFOCUS, BN_KILLFOCUS}));
}

// A window that takes the focus back while it is told it loses it keeps it: the window it
// was to go to hears nothing.
TEST(UiControls, AControlCanRefuseToLoseTheFocus)
{
    UiRecorder recorder;
    HWND stubborn = Control(recorder.Parent(), WC_EDIT, 310, 0);
    HWND other = Control(recorder.Parent(), WC_EDIT, 311, 0, 120, 24, 10, 40);
    static WNDPROC original = nullptr;
    original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(stubborn, GWLP_WNDPROC));
    SetWindowLongPtrW(stubborn, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const LRESULT result = CallWindowProcW(original, window, message, wParam, lParam);
        if (message == WM_KILLFOCUS)
            SetFocus(window);
        return result;
    }));
    SetFocus(stubborn);
    recorder.Watch(other);
    SetFocus(other);
    EXPECT_EQ(GetFocus(), stubborn);
    EXPECT_TRUE(recorder.Events({WM_SETFOCUS, WM_KILLFOCUS}).empty());
}

// The button's type is its style's BS_TYPEMASK bits: dialog code, check behaviour and the
// colour message of painting all follow it.
TEST(UiControls, ButtonTypeComesFromTheTypeMask)
{
    const struct {
        DWORD style;
        LRESULT code;
        bool toggles;
    } rows[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, false},
        {BS_DEFPUSHBUTTON | BS_NOTIFY, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, false},
        {BS_CHECKBOX, DLGC_BUTTON, false},
        {BS_AUTOCHECKBOX | BS_LEFTTEXT, DLGC_BUTTON, true},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON, true},
        {BS_GROUPBOX, DLGC_STATIC, false},
    };
    UiRecorder recorder;
    for (const auto& row : rows) {
        HWND button = Control(recorder.Parent(), WC_BUTTON, 400, row.style);
        EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), row.code) << row.style;
        recorder.Clear();
        SendMessageW(button, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED, row.toggles) << row.style;
        const bool clicked = !recorder.Events({WM_COMMAND}).empty() && recorder.Events({WM_COMMAND}).back().code == BN_CLICKED;
        EXPECT_EQ(clicked, (row.style & BS_TYPEMASK) != BS_GROUPBOX) << row.style;
        DestroyWindow(button);
    }
}

TEST(UiControls, AutoRadioButtonsUncheckTheirGroup)
{
    UiRecorder recorder;
    HWND first = Control(recorder.Parent(), WC_BUTTON, 410, BS_AUTORADIOBUTTON | WS_GROUP, 100, 20, 10, 10);
    HWND second = Control(recorder.Parent(), WC_BUTTON, 411, BS_AUTORADIOBUTTON, 100, 20, 10, 30);
    HWND third = Control(recorder.Parent(), WC_BUTTON, 412, BS_AUTORADIOBUTTON | WS_GROUP, 100, 20, 10, 50);
    // Created in this order they lie in reverse z-order; the group marks hold either way.
    for (HWND button : {first, second, third})
        SetWindowPos(button, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(third, BM_SETCHECK, BST_CHECKED, 0);
    Click(second);
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageW(third, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(GetFocus(), second);
}

// A drop list opens on a click and takes the item clicked in its list: the parent hears
// the opening, the end of the choice, the closing and the change.
TEST(UiControls, ComboBoxChosenWithTheMouse)
{
    UiRecorder recorder;
    HWND combo = Control(recorder.Parent(), WC_COMBOBOX, 500, CBS_DROPDOWNLIST, 120, 120);
    RECT rect{};
    GetWindowRect(combo, &rect);
    EXPECT_EQ(rect.bottom - rect.top, 21);  // the closed height; the template's is the list's
    for (const char16_t* text : {u"°C", u"K", u"°F"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    Click(combo);
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    RECT list{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    POINT item{list.left + 5, list.top + 1 + 13 * 2 + 6};  // the third item
    ScreenToClient(combo, &item);
    ClickAt(combo, item);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    char text[8] = {};
    GetWindowTextA(combo, text, 8);
    EXPECT_STREQ(text, "\xB0" "F");
    // The keys move the selection of a closed list and tell every move.
    recorder.Clear();
    PressKey(VK_UP);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(recorder), std::vector<UINT>{CBN_SELCHANGE});
}

// A drop-down combo box has an edit field of its own: typing there tells CBN_EDITCHANGE,
// the combo box's own changes do not; its colours are asked of the combo box's parent.
TEST(UiControls, ComboBoxWithEditField)
{
    UiRecorder recorder;
    HWND combo = Control(recorder.Parent(), WC_COMBOBOX, 510, CBS_DROPDOWN, 120, 120);
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetDlgCtrlID(edit), kComboBoxEditId);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"alpha"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    EXPECT_TRUE(recorder.Events({WM_COMMAND}).empty());
    SetFocus(combo);
    EXPECT_EQ(GetFocus(), edit);
    TypeText("x");
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    recorder.Clear();
    HDC dc = GetDC(edit);
    SendMessageW(combo, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit));
    ReleaseDC(edit, dc);
    const auto colours = recorder.Events({WM_CTLCOLOREDIT});
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0].control, edit);
    // Disabling the combo box disables its edit field.
    EnableWindow(combo, FALSE);
    EXPECT_FALSE(IsWindowEnabled(edit));
}

TEST(UiControls, ListBoxClickedAndKeyed)
{
    UiRecorder recorder;
    HWND list = Control(recorder.Parent(), WC_LISTBOX, 520, LBS_NOTIFY, 120, 130);
    for (const char16_t* text : {u"a", u"b", u"c"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ClickAt(list, POINT{5, 13 + 4});
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    PressKey(VK_DOWN);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE}));
}

// TCN_SELCHANGING may refuse the user's change; otherwise TCN_SELCHANGE follows. The first
// tab inserted is selected.
TEST(UiControls, TabChangesAreAskedThenTold)
{
    UiRecorder recorder;
    HWND tabs = Control(recorder.Parent(), WC_TABCONTROL, 600, 0, 300, 120);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    for (const char* text : {"Device", "Sensor"}) {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(text), 0, -1, 0};
        SendMessageW(tabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    RECT second{};
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    recorder.AnswerNotify(TCN_SELCHANGING, TRUE);
    ClickAt(tabs, POINT{second.left + 3, second.top + 3});
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Codes(recorder), std::vector<UINT>{TCN_SELCHANGING});
    recorder.Clear();
    recorder.AnswerNotify(TCN_SELCHANGING, FALSE);
    ClickAt(tabs, POINT{second.left + 3, second.top + 3});
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    char title[16] = {};
    TCITEMA read{TCIF_TEXT, 0, 0, title, 16, 0, 0};
    SendMessageW(tabs, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ(title, "Sensor");
}

// Without TCS_BUTTONS moving the focus to a tab selects it, asked and told as a user's change;
// with TCS_BUTTONS only the focus moves.
TEST(UiControls, TabFocusSelectsWithoutButtons)
{
    for (DWORD style : {DWORD{0}, TCS_BUTTONS}) {
        SCOPED_TRACE(style);
        UiRecorder recorder;
        HWND tabs = Control(recorder.Parent(), WC_TABCONTROL, 600, style, 300, 120);
        for (const char* text : {"Device", "Sensor"}) {
            TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(text), 0, -1, 0};
            SendMessageW(tabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
        }
        recorder.Clear();
        recorder.AnswerNotify(TCN_SELCHANGING, TRUE);
        SendMessageW(tabs, TCM_SETCURFOCUS, 1, 0);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURFOCUS, 0, 0), style == 0 ? 0 : 1);
        recorder.AnswerNotify(TCN_SELCHANGING, FALSE);
        SendMessageW(tabs, TCM_SETCURFOCUS, 0, 0);
        SendMessageW(tabs, TCM_SETCURFOCUS, 1, 0);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), style == 0 ? 1 : 0);
        EXPECT_EQ(Codes(recorder), style == 0 ? (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE})
                                              : std::vector<UINT>{});
    }
}

// Every change of an item's state is told, the item that loses the selection first.
TEST(UiControls, ListViewTellsEachItemChangeOldItemFirst)
{
    UiRecorder recorder;
    HWND view = Control(recorder.Parent(), WC_LISTVIEW, 700, LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 120, 280);
    for (int i = 0; i < 3; ++i) {
        LVITEMW item{LVIF_TEXT, i, 0, 0, 0, const_cast<LPWSTR>(u"group"), 0, i, 0, 0};
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW select{};
    select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    recorder.Clear();
    SendMessageW(view, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&select));
    const auto changes = recorder.Events({WM_NOTIFY});
    std::vector<std::tuple<UINT, int, UINT, UINT>> seen;
    for (const WindowEvent& event : changes)
        seen.emplace_back(event.code, event.item, event.oldState, event.newState);
    EXPECT_EQ(seen, (std::vector<std::tuple<UINT, int, UINT, UINT>>{
                        {LVN_ITEMCHANGING, 0, 3u, 0u},
                        {LVN_ITEMCHANGED, 0, 3u, 0u},
                        {LVN_ITEMCHANGING, 2, 0u, 3u},
                        {LVN_ITEMCHANGED, 2, 0u, 3u},
                    }));
    // A click on the second item does the same for the user.
    RECT cell{};
    SendMessageW(view, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
    recorder.Clear();
    ClickAt(view, POINT{cell.left + 5, cell.top + 5});
    EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    const auto clicked = recorder.Events({WM_NOTIFY});
    std::vector<int> changedItems;
    for (const WindowEvent& event : clicked)
        if (event.code == LVN_ITEMCHANGED)
            changedItems.push_back(event.item);
    EXPECT_EQ(changedItems, (std::vector<int>{2, 1}));
}

// TVM_SELECTITEM asks and tells at once (TRUE refuses); deleting the selected item tells no
// selection change.
TEST(UiControls, TreeSelectionIsAskedAndToldAndDeletionIsSilent)
{
    UiRecorder recorder;
    HWND tree = Control(recorder.Parent(), WC_TREEVIEW, 800, TVS_HASBUTTONS, 200, 200);
    auto insert = [&](HTREEITEM parent, const char16_t* text) {
        TVINSERTSTRUCTW insertion{};
        insertion.hParent = parent;
        insertion.hInsertAfter = TVI_LAST;
        insertion.item.mask = TVIF_TEXT | TVIF_STATE;
        insertion.item.pszText = const_cast<LPWSTR>(text);
        insertion.item.state = insertion.item.stateMask = TVIS_EXPANDED;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insertion)));
    };
    HTREEITEM device = insert(TVI_ROOT, u"Device");
    HTREEITEM mode = insert(device, u"Mode");
    HTREEITEM view = insert(TVI_ROOT, u"View");
    recorder.AnswerNotify(TVN_SELCHANGING, TRUE);
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(mode)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
    recorder.AnswerNotify(TVN_SELCHANGING, FALSE);
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(mode)));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), mode);
    const auto events = recorder.Events({WM_NOTIFY});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, TVN_SELCHANGING);
    EXPECT_EQ(events[1].code, TVN_SELCHANGING);
    EXPECT_EQ(events[2].code, TVN_SELCHANGED);
    EXPECT_EQ(events[2].treeItem, reinterpret_cast<LPARAM>(mode));
    recorder.Clear();
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(device));
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{TVN_DELETEITEM, TVN_DELETEITEM}));
    // The user's click selects the row under it.
    recorder.Clear();
    ClickAt(tree, POINT{40, 5});
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), view);
    EXPECT_EQ(Codes(recorder), (std::vector<UINT>{NM_SETFOCUS, TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
}

TEST(UiControls, ScrollBarTellsItsOwnerAndNeverMovesItself)
{
    UiRecorder recorder;
    HWND bar = Control(recorder.Parent(), WC_SCROLLBAR, 900, SBS_VERT, 16, 200);
    const SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 300, 100, 50, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    ClickAt(bar, POINT{8, 4});    // the upper arrow
    ClickAt(bar, POINT{8, 150});  // the page below the thumb (at 44 to 99)
    std::vector<UINT> codes;
    for (const WindowEvent& event : recorder.Events({WM_VSCROLL}))
        codes.push_back(event.code);
    EXPECT_EQ(codes, (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
    // Positions stay inside the range less the page.
    SetScrollPos(bar, SB_CTL, 1000, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 201);
}

TEST(UiControls, ScrollWindowExMovesTheChildren)
{
    UiRecorder recorder;
    HWND area = Control(recorder.Parent(), WC_STATIC, 910, 0, 200, 200);
    HWND page = Control(area, WC_STATIC, 911, 0, 300, 300, 0, 0);
    ScrollWindowEx(area, -20, -30, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
    RECT rect{};
    GetWindowRect(page, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(area, &origin);
    EXPECT_EQ(origin.x, -20);
    EXPECT_EQ(origin.y, -30);
}

TEST(UiControls, TooltipsKeepTheirTools)
{
    UiRecorder recorder;
    HWND edit = Control(recorder.Parent(), WC_EDIT, 950, 0);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, edit, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(tip, nullptr);
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = edit;
    tool.lpszText = const_cast<LPSTR>("Upper limit in \xB0" "C");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
    char16_t text[64] = {};
    TTTOOLINFOW read{};
    read.cbSize = sizeof(read);
    read.hwnd = edit;
    read.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(text), u"Upper limit in °C");
    tool.lpszText = const_cast<LPSTR>("Changed");
    SendMessageW(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(text), u"Changed");
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // An owned popup goes with its owner.
    DestroyWindow(edit);
    EXPECT_FALSE(IsWindow(tip));
}

TEST(UiControls, ProgressBarKeepsItsColours)
{
    UiRecorder recorder;
    HWND bar = Control(recorder.Parent(), PROGRESS_CLASS, 960, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_SETBARCOLOR, 0, 0x0000FF), static_cast<LRESULT>(CLR_DEFAULT));
    EXPECT_EQ(SendMessageW(bar, PBM_SETBKCOLOR, 0, 0xFFFFFF), static_cast<LRESULT>(CLR_DEFAULT));
    EXPECT_EQ(SendMessageW(bar, PBM_GETBARCOLOR, 0, 0), 0x0000FF);
    SendMessageW(bar, PBM_SETRANGE32, 0, 200);
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 250, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 200);
}

}  // namespace
