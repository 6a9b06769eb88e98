// The Parameter Maps of the page classes as constant tables: each row holds the thirteen
// values a map row is constructed from, in their order. A class builds its static map from
// its table once per process (page_class.h).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "pageframework/page_framework.h"
#include "platform/com/wintypes.h"
#include "platform/ui/window_types.h"

namespace k7140 {

struct PageRowValues {
    LONG parameterId;
    const char* label;
    UINT labelStringId;
    LONG controlId;  // 0: the row has no control
    const char* format;
    LONG stateFlags;
    DWORD colourWord;
    HWND controlWindow;
    HWND indicatorWindow;
    LONG indicatorFlag;
    LONG settableMask;
    ULONG cyclicPeriod;
    LONG unitLabelControlId;
};

namespace page_rows {

inline constexpr DWORD kNoColour = 0x80000000;  // the page leaves the row's control uncoloured
inline constexpr LONG kAllBits = -1;             // the DTM may change every state bit
inline constexpr LONG kAllButEditable = -2;      // display only: never editable
inline constexpr ULONG kDynamicPeriod = 2000;    // ms between the cyclic reads of a shown page
inline constexpr LONG kTitleFlags = 0x71;        // a group title line of an information page
inline constexpr LONG kInformationGrid = 6005;
inline constexpr char kDynamicLabel[] = "dynamic parameter";

// A read record the DTM re-reads while the page is shown; it has no control. Its label is
// "dynamic parameter" except on the trend pages, which name the record.
constexpr PageRowValues Dynamic(LONG recordId, const char* label = kDynamicLabel)
{
    return {recordId, label, 0, 0, "", 0, kNoColour, nullptr, nullptr, 0, kAllButEditable, kDynamicPeriod, 0};
}

// A row that only shows its value.
constexpr PageRowValues Display(LONG id, const char* label, LONG control, const char* format)
{
    return {id, label, 0, control, format, 0, kNoColour, nullptr, nullptr, 0, kAllButEditable, 0, 0};
}

// A row the user may edit when the page is editable and the DTM marks the parameter writable;
// it has a state indicator.
constexpr PageRowValues Editor(LONG id, const char* label, LONG control, const char* format, DWORD colourWord = 0)
{
    return {id, label, 0, control, format, 0, colourWord, nullptr, nullptr, 1, kAllBits, 0, 0};
}

// A line of an information page's grid.
constexpr PageRowValues GridLine(LONG id, const char* label, const char* format, LONG stateFlags, DWORD colourWord,
                                 LONG settableMask)
{
    return {id, label, 0, kInformationGrid, format, stateFlags, colourWord, nullptr, nullptr, 0, settableMask, 0, 0};
}

// A control name table (ControlName pairs ending with {0, null}) from its entries and a
// tail: the standard {1100, "IDC_STATIC_HINT"}, {1, "IDOK"}, {2, "IDCANCEL"}, the hint alone,
// or none.
inline constexpr std::array<ControlName, 3> kStandardTail{{{1100, "IDC_STATIC_HINT"}, {1, "IDOK"}, {2, "IDCANCEL"}}};
inline constexpr std::array<ControlName, 1> kHintTail{{{1100, "IDC_STATIC_HINT"}}};
inline constexpr std::array<ControlName, 0> kNoTail{};

template <std::size_t N, std::size_t T>
constexpr std::array<ControlName, N + T + 1> NamesWith(const ControlName (&entries)[N],
                                                       const std::array<ControlName, T>& tail)
{
    std::array<ControlName, N + T + 1> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = entries[i];
    for (std::size_t i = 0; i < T; ++i)
        table[N + i] = tail[i];
    table[N + T] = {0, nullptr};
    return table;
}

template <std::size_t N>
constexpr auto Names(const ControlName (&entries)[N])
{
    return NamesWith(entries, kStandardTail);
}
template <std::size_t N>
constexpr auto NamesEndingWithHint(const ControlName (&entries)[N])
{
    return NamesWith(entries, kHintTail);
}
template <std::size_t N>
constexpr auto NamesWithoutTail(const ControlName (&entries)[N])
{
    return NamesWith(entries, kNoTail);
}

}  // namespace page_rows

}  // namespace k7140
