#include "lib/ui_driver.h"

#include <vector>

#include "platform/system/messages.h"
#include "platform/ui/active_object.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

std::u16string WithoutMarks(std::u16string text)
{
    std::u16string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain.push_back(text[i]);
    }
    return plain;
}

std::u16string TextOf(HWND window)
{
    char16_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

bool IsClassNamed(HWND window, const char16_t* name)
{
    char16_t className[64] = {};
    GetClassNameW(window, className, 64);
    return std::u16string(className) == name;
}

void Collect(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        out.push_back(child);
        Collect(child, out);
    }
}

// The US layout's key, with Shift or not, for a character.
bool KeyFor(char16_t c, BYTE* key, bool* shift)
{
    *shift = false;
    if (c >= u'a' && c <= u'z') {
        *key = static_cast<BYTE>(c - u'a' + 'A');
        return true;
    }
    if (c >= u'A' && c <= u'Z') {
        *key = static_cast<BYTE>(c);
        *shift = true;
        return true;
    }
    if (c >= u'0' && c <= u'9') {
        *key = static_cast<BYTE>(c);
        return true;
    }
    struct Key {
        char16_t c;
        BYTE key;
        bool shift;
    };
    static constexpr Key kKeys[] = {
        {u' ', VK_SPACE, false},      {u'.', VK_OEM_PERIOD, false}, {u',', VK_OEM_COMMA, false},
        {u'-', VK_OEM_MINUS, false},  {u'_', VK_OEM_MINUS, true},   {u':', VK_OEM_1, true},
        {u';', VK_OEM_1, false},      {u'/', VK_OEM_2, false},      {u'+', VK_OEM_PLUS, true},
        {u'=', VK_OEM_PLUS, false},   {u'#', '3', true},            {u'\r', VK_RETURN, false},
        {u'\t', VK_TAB, false},
    };
    for (const Key& entry : kKeys)
        if (entry.c == c) {
            *key = entry.key;
            *shift = entry.shift;
            return true;
        }
    return false;
}

void ClickAtScreen(POINT screen)
{
    SetCursorPos(screen.x, screen.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    PumpFrameMessages();
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpFrameMessages();
}

}  // namespace

std::u16string TreeItemText(HWND tree, HTREEITEM item)
{
    char16_t text[300] = {};
    TVITEMW read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = 300;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    return text;
}

void PumpFrameMessages()
{
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (TranslateThreadActiveObjectAccelerator(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

HWND UiDriver::Find(int id) const
{
    std::vector<HWND> windows;
    Collect(root_, windows);
    // Pages of a view hold controls of one id each; the one a user can see is the one meant.
    HWND hidden = nullptr;
    for (HWND window : windows) {
        if (GetDlgCtrlID(window) != id)
            continue;
        if (IsWindowVisible(window))
            return window;
        if (hidden == nullptr)
            hidden = window;
    }
    return hidden;
}

HWND UiDriver::FindByLabel(std::u16string_view label) const
{
    std::vector<HWND> windows;
    Collect(root_, windows);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (WithoutMarks(TextOf(windows[i])) != label)
            continue;
        if (IsClassNamed(windows[i], WC_BUTTON) &&
            (GetWindowLongW(windows[i], GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX)
            return windows[i];
        // The next sibling after a label.
        if (HWND next = GetWindow(windows[i], GW_HWNDNEXT))
            return next;
    }
    return nullptr;
}

void UiDriver::Click(HWND control) const
{
    RECT rect{};
    if (!GetWindowRect(control, &rect))
        return;
    ClickAtScreen(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool UiDriver::Choose(HWND comboBox, std::u16string_view item) const
{
    const int count = static_cast<int>(SendMessageW(comboBox, CB_GETCOUNT, 0, 0));
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i) {
        char16_t text[256] = {};
        if (SendMessageW(comboBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256) {
            SendMessageW(comboBox, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            if (item == text)
                index = i;
        }
    }
    if (index < 0)
        return false;
    if (SendMessageW(comboBox, CB_GETDROPPEDSTATE, 0, 0) == 0) {
        // The list opens on a click on the combo box's button.
        RECT rect{};
        GetWindowRect(comboBox, &rect);
        ClickAtScreen(POINT{rect.right - 4, (rect.top + rect.bottom) / 2});
    }
    RECT list{};
    SendMessageW(comboBox, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    const int itemHeight = static_cast<int>(SendMessageW(comboBox, CB_GETITEMHEIGHT, 0, 0));
    ClickAtScreen(POINT{list.left + 4, list.top + 1 + itemHeight * index + itemHeight / 2});
    return true;
}

void UiDriver::Type(std::u16string_view text) const
{
    for (char16_t c : text) {
        BYTE key = 0;
        bool shift = false;
        if (KeyFor(c, &key, &shift)) {
            if (shift)
                Press(key, {VK_SHIFT});
            else
                Press(key);
        }
    }
}

void UiDriver::Press(BYTE key, std::initializer_list<BYTE> held) const
{
    KeyStroke(key, held);
    PumpFrameMessages();
}

}  // namespace frame
