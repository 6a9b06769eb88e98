// What of a view the user can type into or choose in now: its visible and enabled edit fields
// that are not read-only and its combo boxes, and the lines its hosted grids mark editable.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace k7140::test {

inline std::u16string ClassOfWindow(HWND window)
{
    char16_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A control the user can type into or choose in.
inline bool TakesInput(HWND control)
{
    if (!IsWindowVisible(control) || !IsWindowEnabled(control))
        return false;
    const std::u16string name = ClassOfWindow(control);
    if (name == u"Edit")
        return (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) == 0;
    return name == u"ComboBox";
}

// Each control below window that takes input ("Edit 4125"), and each grid line marked editable.
inline void CollectControlsTakingInput(HWND window, std::vector<std::string>& taking)
{
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (TakesInput(child))
            taking.push_back(WideToUtf8(ClassOfWindow(child)) + " " + std::to_string(GetDlgCtrlID(child)));
        const std::string lines = frame::HostedControlLines(child);
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t end = std::min(lines.find('\n', at), lines.size());
            const std::string line = lines.substr(at, end - at);
            if (line.find("editable") != std::string::npos)
                taking.push_back("grid line \"" + line + "\"");
            at = end + 1;
        }
        CollectControlsTakingInput(child, taking);
    }
}

// The same for an open view (an OLE control); none when it has no window.
inline std::vector<std::string> ControlsTakingInput(IUnknown* view)
{
    std::vector<std::string> taking;
    if (HWND window = frame::WindowOf(view))
        CollectControlsTakingInput(window, taking);
    return taking;
}

}  // namespace k7140::test
