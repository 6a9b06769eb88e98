// The pieces the pages' dialog templates are written with: the standard controls of a page
// line, group boxes, the outside controls, and their initialisation data. Positions and sizes
// are in dialog units; the templates use the font "MS Sans Serif" 8 point.
#pragma once

#include <array>
#include <span>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_styles.h"

namespace k7140::page_dialog {

// The outside controls that page dialogs host, by class id.
inline constexpr char16_t kInformationGridClass[] = u"{5231CC7E-9011-43D0-9A7D-530B3564A164}";
inline constexpr char16_t kTrendChartClass[] = u"{710FA9D4-58A3-11D8-9142-00105AD83182}";
inline constexpr char16_t kBarDisplayClass[] = u"{85F11F12-41E8-11D8-912A-00105AD83182}";
inline constexpr char16_t kBitListClass[] = u"{3761A95A-14C4-4295-AF93-5F64C80A30B0}";

inline constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT;
inline constexpr WORD kPagePointSize = 8;
inline constexpr char16_t kPageFont[] = u"MS Sans Serif";

// A page line: label at x 10, value control at x 120, unit static at x 232; the first line
// at y 10 and each further one 20 units lower.
inline constexpr short kLabelX = 10;
inline constexpr short kValueX = 120;
inline constexpr short kUnitX = 232;
inline constexpr short kLineHeight = 12;
inline constexpr short kLabelWidth = 100;
inline constexpr short kValueWidth = 100;
inline constexpr short kUnitWidth = 40;
inline constexpr short kDropDownHeight = 120;  // a combo box's height in a template is its list's

constexpr short LineY(int line)
{
    return static_cast<short>(10 + 20 * line);
}

constexpr DialogItemTemplate Label(WORD id, const char16_t* text, short x, short y, short cx = kLabelWidth)
{
    return {id, WC_STATIC, text, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, x, y, cx, kLineHeight};
}

constexpr DialogItemTemplate Unit(WORD id, short x, short y)
{
    return {id, WC_STATIC, u"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, x, y, kUnitWidth, kLineHeight};
}

constexpr DialogItemTemplate EditField(WORD id, short x, short y)
{
    return {id, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, x, y, kValueWidth,
            kLineHeight};
}

constexpr DialogItemTemplate ComboBox(WORD id, short x, short y)
{
    return {id, WC_COMBOBOX, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, x, y,
            kValueWidth, kDropDownHeight};
}

constexpr DialogItemTemplate GroupBox(WORD id, const char16_t* text, short x, short y, short cx, short cy)
{
    return {id, WC_BUTTON, text, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, x, y, cx, cy};
}

// An outside ActiveX control; its class id stands in the class name.
constexpr DialogItemTemplate OutsideControl(WORD id, const char16_t* classId, short x, short y, short cx, short cy)
{
    return {id, classId, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, x, y, cx, cy};
}

// The standard line's three controls.
constexpr DialogItemTemplate LineLabel(WORD id, const char16_t* text, int line)
{
    return Label(id, text, kLabelX, LineY(line));
}
constexpr DialogItemTemplate LineEdit(WORD id, int line)
{
    return EditField(id, kValueX, LineY(line));
}
constexpr DialogItemTemplate LineCombo(WORD id, int line)
{
    return ComboBox(id, kValueX, LineY(line));
}
constexpr DialogItemTemplate LineUnit(WORD id, int line)
{
    return Unit(id, kUnitX, LineY(line));
}
// A standard line numbered from its value control: label value + 1, unit static value + 2.
constexpr DialogItemTemplate StandardLabel(WORD valueId, const char16_t* text, int line)
{
    return LineLabel(static_cast<WORD>(valueId + 1), text, line);
}
constexpr DialogItemTemplate StandardUnit(WORD valueId, int line)
{
    return LineUnit(static_cast<WORD>(valueId + 2), line);
}

// The initialisation data of the grids, the bar and the bit list: a 32-bit 0, the version
// 0x0710 and the extent in HIMETRIC, little-endian. The bit list adds one VT_I4 property 0.
inline constexpr DWORD kOutsideControlVersion = 0x0710;

constexpr void PutDword(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

// A template's width and height in HIMETRIC: dialog units to pixels by the font's base units
// (6 x 13 for "MS Sans Serif" 8 point), then pixels at 96 per inch to 0.01 mm, each step
// rounded to the nearest.
constexpr LONG RoundedRatio(LONG number, LONG numerator, LONG denominator)
{
    return (number * numerator * 2 + denominator) / (denominator * 2);
}
constexpr LONG HimetricWidth(short units)
{
    return RoundedRatio(RoundedRatio(units, 6, 4), 2540, 96);
}
constexpr LONG HimetricHeight(short units)
{
    return RoundedRatio(RoundedRatio(units, 13, 8), 2540, 96);
}

static_assert(HimetricWidth(150) == 5953 && HimetricHeight(60) == 2593);
static_assert(HimetricWidth(340) == 13494 && HimetricHeight(175) == 7514);

constexpr std::array<BYTE, 16> ExtentData(LONG cx, LONG cy)
{
    std::array<BYTE, 16> data{};
    PutDword(&data[4], kOutsideControlVersion);
    PutDword(&data[8], static_cast<DWORD>(cx));
    PutDword(&data[12], static_cast<DWORD>(cy));
    return data;
}

constexpr std::array<BYTE, 22> BitListData(LONG cx, LONG cy)
{
    std::array<BYTE, 22> data{};
    const std::array<BYTE, 16> header = ExtentData(cx, cy);
    for (std::size_t i = 0; i < header.size(); ++i)
        data[i] = header[i];
    data[16] = 3;  // VT_I4, then the value 0
    return data;
}

constexpr DialogInitEntry InitEntry(WORD controlId, std::span<const BYTE> data)
{
    return {controlId, WM_OCC_LOADFROMSTREAM, data};
}

constexpr DialogTemplate PageTemplate(short cx, short cy, std::span<const DialogItemTemplate> items,
                                      std::span<const DialogInitEntry> initData = {})
{
    return {kPageStyle, 0, 0, 0, cx, cy, nullptr, kPagePointSize, kPageFont, items, initData};
}

}  // namespace k7140::page_dialog
