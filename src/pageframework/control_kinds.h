// Control kinds: the number the framework derives from a bound control's window class.
#pragma once

#include "platform/ui/window_types.h"

namespace k7140 {

enum ControlKind : int {
    kKindNone = 0,
    kKindStatic = 1,
    kKindEdit = 2,
    kKindRichEdit = 3,
    kKindComboBox = 4,
    kKindListBox = 5,
    kKindButton = 6,
    kKindScrollBar = 7,
    kKindListView = 8,
    kKindTreeView = 9,
    kKindAnimate = 10,
    kKindHeader = 11,
    kKindTabControl = 12,
    kKindMonthCalendar = 13,
    kKindDateTimePicker = 14,
    kKindIpAddress = 15,
    kKindComboBoxEx = 16,
    kKindUpDown = 17,
    kKindProgress = 18,
    kKindHotKey = 19,
    kKindTrackBar = 20,
};

// The class name is read with at most this many characters.
inline constexpr int kClassNameChars = 98;

// The kind of the window's class (compared without regard to case); kKindNone for a null
// window, an unreadable class name or a class not in the table.
int ControlKindOfWindow(HWND window);

// Button types, by the style's type bits.
bool IsCheckBoxStyle(DWORD style);
bool IsPushButtonStyle(DWORD style);         // BS_PUSHBUTTON
bool IsDefaultPushButtonStyle(DWORD style);  // BS_DEFPUSHBUTTON
bool IsAutoRadioButtonStyle(DWORD style);
bool IsAutoCheckBoxStyle(DWORD style);

}  // namespace k7140
