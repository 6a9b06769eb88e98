// Tooltips: a window that keeps its tools (a window, an id, a rectangle and a text). It is
// never shown; its tools answer what it would show.
#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/automation/string_resources.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    std::u16string text;
    bool callback = false;
    LPARAM param = 0;
};

struct TooltipState : ControlState {
    std::vector<Tool> tools;
    int maxWidth = -1;
    bool active = true;
};

template <class Info>
bool SizeAccepted(const Info* info)
{
    constexpr UINT kSmallest = static_cast<UINT>(offsetof(Info, lParam));
    return info != nullptr && info->cbSize >= kSmallest && info->cbSize <= sizeof(Info);
}

template <class Info>
std::u16string TextOf(const Info& info, bool* callback)
{
    *callback = false;
    if (info.lpszText == nullptr)
        return {};
    if (reinterpret_cast<LONG_PTR>(info.lpszText) == -1) {
        *callback = true;
        return {};
    }
    if (IS_INTRESOURCE(info.lpszText)) {
        WCHAR buffer[1024] = {};
        LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)), buffer, 1024);
        return buffer;
    }
    if constexpr (std::is_same_v<Info, TTTOOLINFOA>)
        return WideOf(static_cast<LPCSTR>(info.lpszText));
    else
        return WideOf(static_cast<LPCWSTR>(info.lpszText));
}

template <class Info>
Tool* FindTool(TooltipState& state, const Info& info)
{
    const auto it = std::find_if(state.tools.begin(), state.tools.end(),
                                 [&](const Tool& tool) { return tool.window == info.hwnd && tool.id == info.uId; });
    return it != state.tools.end() ? &*it : nullptr;
}

template <class Info>
void FillInfo(const Tool& tool, Info& info)
{
    info.uFlags = tool.flags;
    info.hwnd = tool.window;
    info.uId = tool.id;
    info.rect = tool.rect;
    info.hinst = tool.instance;
    if (info.cbSize > offsetof(Info, lParam))
        info.lParam = tool.param;
}

// Writes the tool's text into the caller's buffer (of size characters, 80 when 0).
template <class Info>
void CopyText(const Tool& tool, Info& info, int size)
{
    if (info.lpszText == nullptr || reinterpret_cast<LONG_PTR>(info.lpszText) == -1)
        return;
    if (size <= 0)
        size = 80;
    if constexpr (std::is_same_v<Info, TTTOOLINFOA>)
        CopyOut(WideToAnsi(tool.text), info.lpszText, size);
    else
        CopyOut(tool.text, info.lpszText, size);
}

template <class Info>
LRESULT AddTool(HWND window, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const Info*>(lParam);
    if (!SizeAccepted(info))
        return FALSE;
    auto* state = StateOf<TooltipState>(window);
    if (FindTool(*state, *info) != nullptr)
        return FALSE;
    Tool tool;
    tool.flags = info->uFlags;
    tool.window = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.instance = info->hinst;
    tool.text = TextOf(*info, &tool.callback);
    if (info->cbSize > offsetof(Info, lParam))
        tool.param = info->lParam;
    state->tools.push_back(std::move(tool));
    return TRUE;
}

template <class Info>
LRESULT DeleteTool(HWND window, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const Info*>(lParam);
    if (!SizeAccepted(info))
        return 0;
    auto* state = StateOf<TooltipState>(window);
    std::erase_if(state->tools, [&](const Tool& tool) { return tool.window == info->hwnd && tool.id == info->uId; });
    return 0;
}

template <class Info>
LRESULT UpdateText(HWND window, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const Info*>(lParam);
    if (!SizeAccepted(info))
        return 0;
    if (Tool* tool = FindTool(*StateOf<TooltipState>(window), *info))
        tool->text = TextOf(*info, &tool->callback);
    return 0;
}

template <class Info>
LRESULT ToolInfo(HWND window, LPARAM lParam)
{
    auto* info = reinterpret_cast<Info*>(lParam);
    if (!SizeAccepted(info))
        return FALSE;
    const Tool* tool = FindTool(*StateOf<TooltipState>(window), *info);
    if (tool == nullptr)
        return FALSE;
    FillInfo(*tool, *info);
    CopyText(*tool, *info, 0);
    return TRUE;
}

template <class Info>
LRESULT EnumTools(HWND window, WPARAM wParam, LPARAM lParam)
{
    auto* info = reinterpret_cast<Info*>(lParam);
    const auto* state = StateOf<TooltipState>(window);
    const auto index = static_cast<std::size_t>(wParam);
    if (!SizeAccepted(info) || index >= state->tools.size())
        return FALSE;
    FillInfo(state->tools[index], *info);
    CopyText(state->tools[index], *info, 0);
    return TRUE;
}

template <class Info>
LRESULT GetText(HWND window, WPARAM wParam, LPARAM lParam)
{
    auto* info = reinterpret_cast<Info*>(lParam);
    if (!SizeAccepted(info))
        return 0;
    if (const Tool* tool = FindTool(*StateOf<TooltipState>(window), *info))
        CopyText(*tool, *info, static_cast<int>(wParam));
    return 0;
}

LRESULT TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_ADDTOOLA: return AddTool<TTTOOLINFOA>(window, lParam);
    case TTM_ADDTOOLW: return AddTool<TTTOOLINFOW>(window, lParam);
    case TTM_DELTOOLA: return DeleteTool<TTTOOLINFOA>(window, lParam);
    case TTM_DELTOOLW: return DeleteTool<TTTOOLINFOW>(window, lParam);
    case TTM_UPDATETIPTEXTA: return UpdateText<TTTOOLINFOA>(window, lParam);
    case TTM_UPDATETIPTEXTW: return UpdateText<TTTOOLINFOW>(window, lParam);
    case TTM_GETTOOLINFOA: return ToolInfo<TTTOOLINFOA>(window, lParam);
    case TTM_GETTOOLINFOW: return ToolInfo<TTTOOLINFOW>(window, lParam);
    case TTM_ENUMTOOLSA: return EnumTools<TTTOOLINFOA>(window, wParam, lParam);
    case TTM_ENUMTOOLSW: return EnumTools<TTTOOLINFOW>(window, wParam, lParam);
    case TTM_GETTEXTA: return GetText<TTTOOLINFOA>(window, wParam, lParam);
    case TTM_GETTEXTW: return GetText<TTTOOLINFOW>(window, wParam, lParam);
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(StateOf<TooltipState>(window)->tools.size());
    case TTM_SETMAXTIPWIDTH:
        return std::exchange(StateOf<TooltipState>(window)->maxWidth, static_cast<int>(lParam));
    case TTM_GETMAXTIPWIDTH:
        return StateOf<TooltipState>(window)->maxWidth;
    case TTM_ACTIVATE:
        StateOf<TooltipState>(window)->active = wParam != 0;
        return 0;
    case TTM_NEWTOOLRECTA:
    case TTM_NEWTOOLRECTW: {
        const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        if (SizeAccepted(info))
            if (Tool* tool = FindTool(*StateOf<TooltipState>(window), *info))
                tool->rect = info->rect;
        return 0;
    }
    case TTM_SETDELAYTIME:
    case TTM_POP:
    case TTM_UPDATE:
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(TOOLTIPS_CLASS, &TooltipProc), true);

}  // namespace
}  // namespace platform_ui
