// The page host's keyboard: the keys the frame offers the in-place active view
// (TranslateAccelerator) and those the outside keyboard hook offers it (OnKeyMessage), shared
// with the current page.
#include "views/page_host.h"

#include <algorithm>
#include <vector>

#include "pageframework/control_kinds.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

bool Held(BYTE key) { return GetKeyState(key) < 0; }
bool InRange(UINT value, UINT first, UINT last) { return value >= first && value <= last; }
bool IsArrowOrCancel(WPARAM key) { return key == VK_CANCEL || InRange(static_cast<UINT>(key), VK_LEFT, VK_DOWN); }
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// The tab item after the page area's items (before them with previous), going round the
// dialog's tab order; null when the page area holds no tab item.
HWND NextOutside(HWND dialog, HWND area, bool previous)
{
    std::vector<HWND> items;
    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND item = first; item != nullptr && items.size() < 1024; item = GetNextDlgTabItem(dialog, item, FALSE)) {
        if (!items.empty() && item == first)
            break;
        items.push_back(item);
    }
    const auto inside = [&](HWND item) { return item == area || IsChild(area, item); };
    const auto firstIn = std::find_if(items.begin(), items.end(), inside);
    if (firstIn == items.end())
        return nullptr;
    const auto lastIn = std::find_if(items.rbegin(), items.rend(), inside);
    const std::size_t count = items.size();
    std::size_t at = previous ? static_cast<std::size_t>(firstIn - items.begin()) : count - 1 - (lastIn - items.rbegin());
    for (std::size_t step = 0; step < count; ++step) {
        at = previous ? (at + count - 1) % count : (at + 1) % count;
        if (!inside(items[at]))
            return items[at];
    }
    return nullptr;
}

}  // namespace

bool PageHost::FocusInView() const
{
    HWND focus = GetFocus();
    return Window() != nullptr && focus != nullptr && (focus == Window() || IsChild(Window(), focus));
}

bool PageHost::FocusInPageArea() const
{
    HWND area = PageArea();
    return area != nullptr && IsChild(area, GetFocus());
}

HRESULT PageHost::DialogNavigation(MSG* msg) { return IsDialogMessageW(Window(), msg) ? S_OK : S_FALSE; }

HRESULT PageHost::OfferToCurrentPage(MSG* msg)
{
    IPropertyPage* page = Page(current_);
    return page != nullptr ? page->TranslateAccelerator(msg) : S_FALSE;
}

HRESULT PageHost::TranslateAccelerator(MSG* msg)
{
    return ComBoundary([&]() -> HRESULT {
        if (msg == nullptr)
            return S_FALSE;
        const bool keyboard = InRange(msg->message, WM_KEYFIRST, WM_KEYLAST);
        const bool mouse = InRange(msg->message, WM_MOUSEMOVE, WM_MOUSEWHEEL);
        if ((!keyboard && !mouse) || !FocusInView())
            return S_FALSE;
        const ComPtr<IUnknown> keep = KeepAlive();
        if (msg->message != WM_KEYDOWN)
            return DialogNavigation(msg);
        switch (msg->wParam) {
        case VK_TAB:
            return OnTabKey(Held(VK_CONTROL), Held(VK_SHIFT));
        case VK_RETURN:
            return EnterOnDefaultButton(false) ? S_OK : S_FALSE;
        default:
            return DialogNavigation(msg);
        }
    });
}

HRESULT PageHost::OnTabKey(bool control, bool shift)
{
    const Buttons& buttons = ViewButtons();
    for (int id : {buttons.ok, buttons.close, buttons.apply, buttons.help})
        DropDefaultStyle(ButtonWindow(id));
    ApplyDefaultButtonRule();
    if (control) {
        // The neighbouring tab, without wrapping at either end.
        HWND tabs = TabControl();
        if (tabs != nullptr) {
            const LRESULT selected = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
            const LRESULT next = shift ? selected - 1 : selected + 1;
            if (selected >= 0 && next >= 0 && next < SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0))
                SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(next), 0);
        }
        return S_OK;
    }
    if (HWND area = PageArea())
        if (HWND target = NextOutside(Window(), area, shift))
            SetFocus(target);
    return S_OK;
}

bool PageHost::EnterOnDefaultButton(bool)
{
    const Buttons& buttons = ViewButtons();
    for (int id : {buttons.ok, buttons.close, buttons.apply, buttons.help}) {
        HWND button = ButtonWindow(id);
        if (button == nullptr || !IsWindowVisible(button) || !IsDefaultPushButtonStyle(StyleOf(button)))
            continue;
        if (id == buttons.ok)
            OnOk();  // a failing validation or page Apply leaves the view open
        else if (id == buttons.close)
            OnClose();
        else if (id == buttons.apply)
            OnApply();
        else if (IsWindowEnabled(button))
            OnHelp();
        return true;
    }
    return false;
}

HRESULT PageHost::OnKeyMessage(MSG* msg)
{
    return ComBoundary([&]() -> HRESULT {
        if (msg == nullptr)
            return S_FALSE;
        if (msg->message == WM_TIMER)
            return OfferToCurrentPage(msg);
        const bool counted = msg->message == WM_KEYDOWN || InRange(msg->message, WM_CHAR, WM_KEYLAST);
        if (!counted || !FocusInView())
            return S_FALSE;
        const ComPtr<IUnknown> keep = KeepAlive();
        if (Held(VK_MENU) && (Page(current_) == nullptr || OfferToCurrentPage(msg) == S_OK))
            return S_OK;
        if (msg->message == WM_CHAR) {
            if (Page(current_) == nullptr || OfferToCurrentPage(msg) == S_OK)
                return S_OK;
            return DialogNavigation(msg);
        }
        if (msg->message != WM_KEYDOWN)
            return DialogNavigation(msg);
        return HookKeyDown(msg);
    });
}

HRESULT PageHost::HookKeyDown(MSG* msg)
{
    const WPARAM key = msg->wParam;
    const bool inPageArea = FocusInPageArea();
    if (IsArrowOrCancel(key)) {
        if (inPageArea && OfferToCurrentPage(msg) == S_OK)
            return S_OK;
        return DialogNavigation(msg);
    }
    if (key == VK_TAB) {
        const bool shift = Held(VK_SHIFT);
        if (Held(VK_CONTROL) && TranslateAccelerator(msg) == S_OK)
            return S_OK;
        HWND focus = GetFocus();
        HWND area = PageArea();
        const bool towardsPages = area != nullptr && ((focus == area && !shift) || inPageArea ||
                                                     focus == NextOutside(Window(), area, !shift));
        if (!towardsPages)
            return DialogNavigation(msg);
        // A page that lets the focus go leaves it on the page area: it moves on to the item
        // after the page area (before it with Shift), the default button following.
        if (OfferToCurrentPage(msg) != S_OK && FocusInView() && (GetFocus() == area || FocusInPageArea()))
            OnTabKey(false, shift);
        return S_OK;
    }
    if (key == VK_RETURN) {
        if (inPageArea)
            return OfferToCurrentPage(msg) == S_OK ? S_OK : DialogNavigation(msg);
        return EnterOnDefaultButton(true) ? S_OK : S_FALSE;
    }
    if (key == VK_ESCAPE) {
        if (OfferToCurrentPage(msg) != S_OK)
            OnClose();
        return S_OK;
    }
    return DialogNavigation(msg);
}

}  // namespace k7140
