// Headless windows: life, messages, texts, styles, tree, visibility and geometry, and the
// quiet failure of every call on a window that is gone.
#include <gtest/gtest.h>

#include <thread>

#include "platform/system/system.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "support/pump_until.h"
#include "support/ui_recorder.h"

namespace {

using k7140::test::DispatchPending;
using k7140::test::UiRecorder;
using k7140::test::WindowEvent;

std::vector<UINT> Messages(const std::vector<WindowEvent>& events)
{
    std::vector<UINT> messages;
    for (const WindowEvent& event : events)
        messages.push_back(event.message);
    return messages;
}

HWND Child(HWND parent, const char16_t* className, int id, DWORD style = WS_VISIBLE, const char16_t* text = u"")
{
    return CreateWindowExW(0, className, text, WS_CHILD | style, 10, 20, 100, 30, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

TEST(UiWindows, ClassesCompareWithoutCaseAndUnknownOnesFail)
{
    UiRecorder recorder;
    HWND edit = Child(recorder.Parent(), u"eDiT", 5);
    ASSERT_NE(edit, nullptr);
    char16_t name[32] = {};
    GetClassNameW(edit, name, 32);
    EXPECT_EQ(std::u16string(name), u"Edit");
    EXPECT_EQ(Child(recorder.Parent(), u"NoSuchClass", 6), nullptr);
}

// Destruction: WM_DESTROY reaches the parent before its children, WM_NCDESTROY after them;
// messages posted to a window that is gone are dropped.
TEST(UiWindows, DestructionOrderAndPostedMessagesOfADeadWindow)
{
    UiRecorder recorder;
    HWND outer = Child(recorder.Parent(), WC_STATIC, 1);
    HWND inner = Child(outer, WC_STATIC, 2);
    recorder.Watch(outer);
    recorder.Watch(inner);
    ASSERT_TRUE(PostMessageW(inner, WM_USER + 7, 0, 0));
    DestroyWindow(outer);
    const auto events = recorder.Events({WM_DESTROY, WM_NCDESTROY});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].window, outer);
    EXPECT_EQ(events[0].message, WM_DESTROY);
    EXPECT_EQ(events[1].window, inner);
    EXPECT_EQ(events[1].message, WM_DESTROY);
    EXPECT_EQ(events[2].window, inner);
    EXPECT_EQ(events[2].message, WM_NCDESTROY);
    EXPECT_EQ(events[3].window, outer);
    EXPECT_EQ(events[3].message, WM_NCDESTROY);
    MSG msg{};
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE));
    EXPECT_FALSE(PostMessageW(inner, WM_USER, 0, 0));
}

// Every call on a null or destroyed window fails quietly with the function's failure value.
TEST(UiWindows, ADeadWindowFailsQuietly)
{
    UiRecorder recorder;
    HWND dead = Child(recorder.Parent(), WC_EDIT, 3, WS_VISIBLE, u"text");
    DestroyWindow(dead);
    for (HWND window : {static_cast<HWND>(nullptr), dead}) {
        RECT rect{1, 2, 3, 4};
        POINT point{5, 6};
        char16_t text[8] = u"x";
        EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a")), 0);
        EXPECT_FALSE(SetWindowTextW(window, u"a"));
        EXPECT_EQ(GetWindowTextW(window, text, 8), 0);
        EXPECT_EQ(text[0], 0);
        EXPECT_FALSE(ShowWindow(window, SW_SHOW));
        EXPECT_FALSE(EnableWindow(window, FALSE));
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_FALSE(IsWindowEnabled(window));
        EXPECT_FALSE(GetWindowRect(window, &rect));
        EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 1, 1, 0));
        EXPECT_FALSE(MoveWindow(window, 0, 0, 1, 1, TRUE));
        EXPECT_EQ(GetParent(window), nullptr);
        EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
        EXPECT_EQ(GetDlgItem(window, 3), nullptr);
        EXPECT_EQ(GetDlgCtrlID(window), 0);
        EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongW(window, GWL_STYLE, 0), 0);
        EXPECT_FALSE(DestroyWindow(window));
        EXPECT_FALSE(RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE) && window != nullptr);
        EXPECT_FALSE(ScreenToClient(window, &point));
        EXPECT_EQ(SetFocus(window), nullptr);
        EXPECT_EQ(GetDC(window) != nullptr, window == nullptr);
    }
}

TEST(UiWindows, SendingFromAnotherThreadAnswersZero)
{
    UiRecorder recorder;
    HWND edit = Child(recorder.Parent(), WC_EDIT, 4, WS_VISIBLE, u"abc");
    LRESULT fromOther = -1;
    std::thread([&] { fromOther = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0); }).join();
    EXPECT_EQ(fromOther, 0);
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 3);
}

// The narrow functions go through Windows-1252: "°C" and "µV" round-trip.
TEST(UiWindows, AnsiTextsAreWindows1252)
{
    UiRecorder recorder;
    HWND label = Child(recorder.Parent(), WC_STATIC, 5);
    ASSERT_TRUE(SetWindowTextA(label, "\xB0" "C \xB5V"));
    char16_t wide[16] = {};
    GetWindowTextW(label, wide, 16);
    EXPECT_EQ(std::u16string(wide), u"°C µV");
    char narrow[16] = {};
    EXPECT_EQ(GetWindowTextA(label, narrow, 16), 5);
    EXPECT_STREQ(narrow, "\xB0" "C \xB5V");
    EXPECT_EQ(GetWindowTextLengthA(label), 5);
    // A buffer too small gets what fits and its terminator.
    char small[3] = {};
    EXPECT_EQ(GetWindowTextA(label, small, 3), 2);
    EXPECT_STREQ(small, "\xB0" "C");
}

// SetWindowLong on a style asks the window first (WM_STYLECHANGING may change the new
// style) and tells it after (WM_STYLECHANGED).
TEST(UiWindows, StyleChangesAreAskedAndTold)
{
    UiRecorder recorder;
    HWND page = Child(recorder.Parent(), WC_STATIC, 6);
    static bool keepControlParent = true;
    static WNDPROC original = nullptr;
    original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(page, GWLP_WNDPROC));
    SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_STYLECHANGING && wParam == static_cast<WPARAM>(GWL_EXSTYLE) && keepControlParent)
            reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew |= WS_EX_CONTROLPARENT;
        return CallWindowProcW(original, window, message, wParam, lParam);
    }));
    recorder.Watch(page);
    EXPECT_EQ(SetWindowLongW(page, GWL_EXSTYLE, 0x20), 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(page, GWL_EXSTYLE)), 0x20u | WS_EX_CONTROLPARENT);
    EXPECT_EQ(Messages(recorder.Events({WM_STYLECHANGING, WM_STYLECHANGED})),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
}

// WM_SHOWWINDOW and WM_ENABLE only on a change; hiding a window moves the focus out of it.
TEST(UiWindows, ShowAndEnableTellOnlyChanges)
{
    UiRecorder recorder;
    HWND panel = Child(recorder.Parent(), WC_STATIC, 7, 0);
    HWND edit = Child(panel, WC_EDIT, 8);
    recorder.Watch(panel);
    EXPECT_FALSE(ShowWindow(panel, SW_HIDE));
    EXPECT_FALSE(ShowWindow(panel, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(panel, SW_SHOW));
    EXPECT_EQ(recorder.Events({WM_SHOWWINDOW}).size(), 1u);
    EXPECT_TRUE(IsWindowVisible(edit));
    SetFocus(edit);
    ShowWindow(panel, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_EQ(GetFocus(), recorder.Parent());
    EXPECT_FALSE(EnableWindow(panel, TRUE));
    EXPECT_FALSE(EnableWindow(panel, FALSE));
    EXPECT_TRUE(EnableWindow(panel, FALSE));
    EXPECT_EQ(recorder.Events({WM_ENABLE}).size(), 1u);
}

TEST(UiWindows, TreeAndIds)
{
    UiRecorder recorder;
    HWND first = Child(recorder.Parent(), WC_STATIC, 10);
    HWND second = Child(recorder.Parent(), WC_STATIC, 11);
    HWND nested = Child(second, WC_EDIT, 12);
    EXPECT_EQ(GetDlgItem(recorder.Parent(), 11), second);
    EXPECT_EQ(GetDlgItem(recorder.Parent(), 12), nullptr);  // only direct children
    EXPECT_TRUE(IsChild(recorder.Parent(), nested));
    EXPECT_FALSE(IsChild(first, nested));
    EXPECT_EQ(GetParent(nested), second);
    EXPECT_EQ(GetDlgCtrlID(nested), 12);
    // A new child goes on top of its siblings.
    EXPECT_EQ(GetWindow(recorder.Parent(), GW_CHILD), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_EQ(GetAncestor(nested, GA_ROOT), recorder.Parent());
}

TEST(UiWindows, GeometryMapsBetweenClientAreasAndTheScreen)
{
    UiRecorder recorder;  // at (100, 100) on the screen, no frame
    HWND framed = CreateWindowExW(WS_EX_CLIENTEDGE, WC_STATIC, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 50,
                                  recorder.Parent(), nullptr, nullptr, nullptr);
    RECT window{};
    GetWindowRect(framed, &window);
    EXPECT_EQ(window.left, 110);
    EXPECT_EQ(window.top, 120);
    RECT client{};
    GetClientRect(framed, &client);
    EXPECT_EQ(client.right, 100 - 2 * 3);  // border 1 + client edge 2 on each side
    POINT point{0, 0};
    MapWindowPoints(framed, recorder.Parent(), &point, 1);
    EXPECT_EQ(point.x, 13);
    EXPECT_EQ(point.y, 23);
    const struct {
        DWORD style;
        DWORD exStyle;
        RECT expected;
    } rows[] = {
        {WS_CHILD, 0, {0, 0, 100, 50}},
        {WS_POPUP | WS_BORDER, 0, {-1, -1, 101, 51}},
        {WS_POPUP | WS_CAPTION, 0, {-3, -22, 103, 53}},
        {WS_OVERLAPPEDWINDOW, 0, {-4, -23, 104, 54}},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, {-3, -3, 103, 53}},
        {WS_CHILD, WS_EX_DLGMODALFRAME, {-3, -3, 103, 53}},
    };
    for (const auto& row : rows) {
        RECT rect{0, 0, 100, 50};
        AdjustWindowRectEx(&rect, row.style, FALSE, row.exStyle);
        EXPECT_TRUE(EqualRect(&rect, &row.expected)) << std::hex << row.style << " " << row.exStyle;
    }
}

// SetWindowPos tells WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, whose default handling
// A point over a transparent static (one without SS_NOTIFY) reaches the windows inside it;
// where the static holds none, the window behind it gets the point.
TEST(UiWindows, PointsPassThroughTransparentStaticsToTheirChildren)
{
    UiRecorder recorder;
    HWND parent = recorder.Parent();
    // A window made later lies above those made before it.
    HWND behind = CreateWindowExW(0, WC_BUTTON, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr, nullptr,
                                  nullptr);
    HWND area = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, parent, nullptr, nullptr,
                                nullptr);
    HWND inside = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, area, nullptr, nullptr, nullptr);
    auto at = [&](HWND window, POINT point) {
        ClientToScreen(window, &point);
        return WindowFromPoint(point);
    };
    EXPECT_EQ(inside, at(inside, POINT{3, 3}));
    EXPECT_EQ(behind, at(area, POINT{150, 80}));
}

// sends WM_SIZE and WM_MOVE for what changed; RedrawWindow only marks.
TEST(UiWindows, MovingTellsSizeAndRedrawOnlyMarks)
{
    UiRecorder recorder;
    HWND child = Child(recorder.Parent(), WC_STATIC, 20);
    recorder.Watch(child);
    SetWindowPos(child, nullptr, 0, 0, 200, 40, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Messages(recorder.Events({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE})),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}));
    ValidateRect(child, nullptr);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
    EXPECT_TRUE(recorder.Events({WM_PAINT}).empty());
}

TEST(UiWindows, RegisteredMessagesAndWindowTimers)
{
    const UINT first = RegisterWindowMessageW(u"K7140 test message");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"k7140 TEST message"), first);
    EXPECT_NE(RegisterWindowMessageW(u"K7140 other message"), first);

    UiRecorder recorder;
    HWND child = Child(recorder.Parent(), WC_STATIC, 21);
    recorder.Watch(child);
    ASSERT_EQ(SetTimer(child, 77, 10, nullptr), 77u);
    ASSERT_TRUE(k7140::test::PumpUntil([&] { return !recorder.Events({WM_TIMER}).empty(); }));
    EXPECT_TRUE(KillTimer(child, 77));
    SetTimer(child, 78, 10, nullptr);
    DestroyWindow(child);
    EXPECT_FALSE(KillTimer(child, 78));  // the window's timers went with it
}

}  // namespace
