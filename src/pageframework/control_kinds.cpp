#include "pageframework/control_kinds.h"

#include <string_view>

#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

struct KindEntry {
    std::u16string_view className;
    ControlKind kind;
};

constexpr KindEntry kKinds[] = {
    {WC_STATIC, kKindStatic},
    {WC_EDIT, kKindEdit},
    {WC_RICHEDIT, kKindRichEdit},
    {WC_COMBOBOX, kKindComboBox},
    {WC_LISTBOX, kKindListBox},
    {WC_BUTTON, kKindButton},
    {WC_SCROLLBAR, kKindScrollBar},
    {WC_LISTVIEW, kKindListView},
    {WC_TREEVIEW, kKindTreeView},
    {ANIMATE_CLASS, kKindAnimate},
    {WC_HEADER, kKindHeader},
    {WC_TABCONTROL, kKindTabControl},
    {MONTHCAL_CLASS, kKindMonthCalendar},
    {DATETIMEPICK_CLASS, kKindDateTimePicker},
    {WC_IPADDRESS, kKindIpAddress},
    {WC_COMBOBOXEX, kKindComboBoxEx},
    {UPDOWN_CLASS, kKindUpDown},
    {PROGRESS_CLASS, kKindProgress},
    {HOTKEY_CLASS, kKindHotKey},
    {TRACKBAR_CLASS, kKindTrackBar},
};

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

DWORD ButtonType(DWORD style) { return style & BS_TYPEMASK; }

}  // namespace

int ControlKindOfWindow(HWND window)
{
    if (window == nullptr)
        return kKindNone;
    WCHAR name[kClassNameChars] = {};
    const int length = GetClassNameW(window, name, kClassNameChars);
    if (length <= 0)
        return kKindNone;
    const std::u16string_view className(name, static_cast<std::size_t>(length));
    for (const KindEntry& entry : kKinds) {
        if (EqualNoCase(entry.className, className))
            return entry.kind;
    }
    return kKindNone;
}

bool IsCheckBoxStyle(DWORD style)
{
    const DWORD type = ButtonType(style);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsPushButtonStyle(DWORD style) { return ButtonType(style) == BS_PUSHBUTTON; }
bool IsDefaultPushButtonStyle(DWORD style) { return ButtonType(style) == BS_DEFPUSHBUTTON; }
bool IsAutoRadioButtonStyle(DWORD style) { return ButtonType(style) == BS_AUTORADIOBUTTON; }
bool IsAutoCheckBoxStyle(DWORD style) { return ButtonType(style) == BS_AUTOCHECKBOX; }

}  // namespace k7140
