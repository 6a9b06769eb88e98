// The frame's picture of a window: a small dialog rendered as text, against a golden file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/paint.h"

namespace {

// The dialog colours the edit field as a page colours a modified value: blue on white.
INT_PTR CALLBACK ColouringPage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    static HBRUSH white = nullptr;
    if (message == WM_CTLCOLOREDIT && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == 4344) {
        if (white == nullptr)
            white = CreateSolidBrush(RGB(255, 255, 255));
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        return reinterpret_cast<INT_PTR>(white);
    }
    if (message == WM_DESTROY && white != nullptr) {
        DeleteObject(white);
        white = nullptr;
    }
    return FALSE;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WindowRender, ASmallDialogRendersAsItsGoldenText)
{
    static const DialogItemTemplate items[] = {
        {4345, WC_STATIC, u"&Upper limit:", WS_VISIBLE, 0, 10, 10, 100, 12},
        {4344, WC_EDIT, u"120.5", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 120, 10, 100, 12},
        {4346, WC_STATIC, u"*", WS_VISIBLE, 0, 224, 10, 6, 12},
        {4347, WC_COMBOBOX, u"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 120, 30, 100, 60},
        {4348, WC_BUTTON, u"&Simulation", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 50, 100, 12},
        {4349, PROGRESS_CLASS, u"", WS_VISIBLE, 0, 10, 70, 200, 10},
        {4350, WC_EDIT, u"Norvel", WS_VISIBLE | WS_BORDER | ES_READONLY, 0, 120, 50, 100, 12},
        {IDOK, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 90, 50, 14},
        {IDCANCEL, WC_BUTTON, u"Cancel", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 0, 70, 90, 50, 14},
    };
    const DialogTemplate dialogTemplate{WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 240, 110, u"Alarm Limits", 8,
                                        u"MS Sans Serif", items, {}};
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate, nullptr, &ColouringPage, 0);
    ASSERT_NE(dialog, nullptr);
    frame::UiDriver user(dialog);
    HWND unit = user.FindByLabel(u"Upper limit:");
    ASSERT_EQ(unit, GetDlgItem(dialog, 4344));
    for (const char16_t* text : {u"°C", u"K", u"°F"})
        SendDlgItemMessageW(dialog, 4347, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_TRUE(user.Choose(GetDlgItem(dialog, 4347), u"K"));
    user.Click(user.FindByLabel(u"Simulation"));
    SendDlgItemMessageW(dialog, 4349, PBM_SETPOS, 40, 0);
    SendDlgItemMessageW(dialog, 4349, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, unit, nullptr, nullptr,
                               nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = unit;
    tool.lpszText = const_cast<LPWSTR>(u"Upper limit warning of the output value");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SetFocus(unit);
    Paint(dialog);
    const std::string rendered = frame::RenderWindowTree(dialog);
    const std::string golden = ReadFile(std::string(K7140_FIXTURE_DIR) + "/ui/small_dialog.txt");
    EXPECT_EQ(rendered, golden) << rendered;
    DestroyWindow(dialog);
}

}  // namespace
