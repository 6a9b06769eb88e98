// Tooltips of dialog controls: one tooltip window per control, kept in the control-to-tooltip
// map, its one tool updated in place when the text changes.
#include "pageframework/page_framework.h"

#include "platform/ui/commctrl.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

constexpr LPARAM kMaxTipWidth = 300;

TTTOOLINFOA ToolOf(HWND control, HINSTANCE module, const char* text)
{
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = control;
    tool.uId = 0;
    GetClientRect(control, &tool.rect);
    tool.hinst = module;
    tool.lpszText = const_cast<LPSTR>(text);
    return tool;
}

}  // namespace

HWND PageFramework::FindTooltipWindow(HWND control) const
{
    const auto found = tooltips_.find(control);
    return found == tooltips_.end() ? nullptr : found->second;
}

HRESULT PageFramework::AddControlTooltip(int controlId, const char* text)
{
    HWND control = DialogItem(controlId);
    if (control == nullptr)
        return S_FALSE;  // no tooltip for a control the dialog lacks
    TTTOOLINFOA tool = ToolOf(control, FrameworkModule(), text);
    if (HWND tooltip = FindTooltipWindow(control)) {
        SendMessageW(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
        return S_OK;
    }
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr,
                                   FrameworkModule(), nullptr);
    if (tooltip == nullptr)
        return E_FAIL;
    SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tooltips_[control] = tooltip;
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    SendMessageW(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return S_OK;
}

HRESULT PageFramework::RemoveControlTooltip(int controlId)
{
    HWND control = DialogItem(controlId);
    HWND tooltip = control == nullptr ? nullptr : FindTooltipWindow(control);
    if (tooltip == nullptr)
        return S_OK;
    TTTOOLINFOA tool = ToolOf(control, FrameworkModule(), nullptr);
    SendMessageW(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    DestroyWindow(tooltip);
    tooltips_.erase(control);
    return S_OK;
}

}  // namespace k7140
