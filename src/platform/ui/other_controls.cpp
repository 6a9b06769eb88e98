// The kinds of control that exist by name only: windows of their class, with the standard
// controls' font handling and nothing else.
#include <algorithm>
#include <utility>
#include "platform/ui/commctrl.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

LRESULT NamedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlDefault(window, message, wParam, lParam);
}

bool RegisterNamedControls()
{
    for (const char16_t* name : {WC_RICHEDIT, ANIMATE_CLASS, WC_HEADER, MONTHCAL_CLASS, DATETIMEPICK_CLASS,
                                 WC_IPADDRESS, WC_COMBOBOXEX, UPDOWN_CLASS, HOTKEY_CLASS, TRACKBAR_CLASS})
        RegisterSystemClass(name, &NamedControlProc);
    return true;
}

const bool g_registered = RegisterNamedControls();

}  // namespace
}  // namespace platform_ui

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    return init != nullptr && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

void InitCommonControls() {}
