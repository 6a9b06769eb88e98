// Keys: the US layout of TranslateMessage, the key state, message hooks; and the locale.
#include <gtest/gtest.h>

#include "platform/system/threads.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/locale.h"
#include "support/ui_recorder.h"

namespace {

using k7140::test::DispatchPending;
using k7140::test::UiRecorder;

// What TranslateMessage makes of a key with the modifiers held.
std::pair<UINT, WPARAM> Translated(HWND target, BYTE key, std::initializer_list<BYTE> held)
{
    SetFocus(target);
    for (BYTE modifier : held)
        keybd_event(modifier, 0, 0, 0);
    keybd_event(key, 0, 0, 0);
    std::pair<UINT, WPARAM> result{0, 0};
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
            result = {msg.message, msg.wParam};
    }
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    for (BYTE modifier : held)
        keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
    DispatchPending();
    return result;
}

TEST(UiKeyboard, TranslateMessageFollowsTheUsLayout)
{
    UiRecorder recorder;
    const struct {
        BYTE key;
        std::initializer_list<BYTE> held;
        UINT message;
        WPARAM character;
    } rows[] = {
        {'A', {}, WM_CHAR, u'a'},
        {'A', {VK_SHIFT}, WM_CHAR, u'A'},
        {'7', {}, WM_CHAR, u'7'},
        {'7', {VK_SHIFT}, WM_CHAR, u'&'},
        {VK_OEM_PERIOD, {}, WM_CHAR, u'.'},
        {VK_OEM_COMMA, {}, WM_CHAR, u','},
        {VK_OEM_MINUS, {VK_SHIFT}, WM_CHAR, u'_'},
        {VK_DECIMAL, {}, WM_CHAR, u'.'},
        {VK_NUMPAD9, {}, WM_CHAR, u'9'},
        {VK_RETURN, {}, WM_CHAR, u'\r'},
        {VK_TAB, {}, WM_CHAR, u'\t'},
        {VK_ESCAPE, {}, WM_CHAR, 0x1B},
        {VK_BACK, {}, WM_CHAR, 0x08},
        {'C', {VK_CONTROL}, WM_CHAR, 3},
        {'N', {VK_MENU}, WM_SYSCHAR, u'n'},
        {VK_LEFT, {}, 0, 0},
        {VK_F1, {}, 0, 0},
    };
    for (const auto& row : rows) {
        const auto [message, character] = Translated(recorder.Parent(), row.key, row.held);
        EXPECT_EQ(message, row.message) << int(row.key);
        EXPECT_EQ(character, row.character) << int(row.key);
    }
}

// The key state follows the messages as they are taken from the queue.
TEST(UiKeyboard, KeyStateFollowsTheMessagesTaken)
{
    UiRecorder recorder;
    SetFocus(recorder.Parent());
    keybd_event(VK_SHIFT, 0, 0, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);          // not read yet
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);     // but held
    DispatchPending();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    DispatchPending();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    const SHORT before = GetKeyState(VK_CAPITAL) & 1;
    keybd_event(VK_CAPITAL, 0, 0, 0);
    keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
    DispatchPending();
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before);
    keybd_event(VK_CAPITAL, 0, 0, 0);
    keybd_event(VK_CAPITAL, 0, KEYEVENTF_KEYUP, 0);
    DispatchPending();
}

// A WH_GETMESSAGE hook sees every message taken from the queue and may consume it by
// making it WM_NULL; the hooks run newest first and each passes on with CallNextHookEx.
std::vector<std::string> g_hookCalls;
HHOOK g_outerHook = nullptr;
HHOOK g_innerHook = nullptr;

LRESULT CALLBACK OuterHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* msg = reinterpret_cast<MSG*>(lParam);
    g_hookCalls.push_back("outer");
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F4)
        msg->message = WM_NULL;
    return CallNextHookEx(g_outerHook, code, wParam, lParam);
}

LRESULT CALLBACK InnerHook(int code, WPARAM wParam, LPARAM lParam)
{
    g_hookCalls.push_back(reinterpret_cast<MSG*>(lParam)->message == WM_NULL ? "inner saw null" : "inner");
    return CallNextHookEx(g_innerHook, code, wParam, lParam);
}

TEST(UiKeyboard, MessageHooksSeeAndMayConsume)
{
    UiRecorder recorder;
    HWND edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, recorder.Parent(), nullptr,
                                nullptr, nullptr);
    recorder.Watch(edit);
    SetFocus(edit);
    g_hookCalls.clear();
    g_innerHook = SetWindowsHookExW(WH_GETMESSAGE, &InnerHook, nullptr, GetCurrentThreadId());
    g_outerHook = SetWindowsHookExW(WH_GETMESSAGE, &OuterHook, nullptr, 0);
    ASSERT_NE(g_outerHook, nullptr);
    keybd_event(VK_F4, 0, 0, 0);
    DispatchPending();
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"outer", "inner saw null"}));
    EXPECT_TRUE(recorder.Events({WM_KEYDOWN}).empty());
    EXPECT_TRUE(UnhookWindowsHookEx(g_outerHook));
    EXPECT_FALSE(UnhookWindowsHookEx(g_outerHook));
    g_hookCalls.clear();
    keybd_event(VK_F4, 0, KEYEVENTF_KEYUP, 0);
    DispatchPending();
    EXPECT_EQ(g_hookCalls, std::vector<std::string>{"inner"});
    UnhookWindowsHookEx(g_innerHook);
    EXPECT_EQ(SetWindowsHookExW(2, &InnerHook, nullptr, 0), nullptr);  // only WH_GETMESSAGE
}

TEST(UiKeyboard, DecimalSeparatorIsAProcessSetting)
{
    char separator[4] = {};
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, 4), 2);
    EXPECT_STREQ(separator, ".");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2);
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ","));
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator, 4), 2);
    EXPECT_STREQ(separator, ",");
    char tiny[1] = {'x'};
    EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, tiny, 1), 0);
    EXPECT_FALSE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, "toolong"));
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, "."));
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
}

}  // namespace
