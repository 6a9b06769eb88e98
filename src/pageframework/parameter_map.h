// The Parameter Map: the table of rows that binds a page's or view's dialog controls to the
// DTM's parameters. A class builds its static table once per process; every page object owns
// an instance copy of it (the rows and one terminator row after them), which the framework
// changes at run time (state flags, windows, value kind, enumeration texts).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/ui/window_types.h"

namespace k7140 {

// Row state flags: the DTM's parameter state flags, plus the parked editable bit.
inline constexpr LONG kRowEditable = 0x01;
inline constexpr LONG kRowModified = 0x02;
inline constexpr LONG kRowInvalid = 0x04;
inline constexpr LONG kRowUnavailable = 0x08;
// Stands in for kRowEditable while the page does not allow editing.
inline constexpr LONG kRowEditableParked = 0x80;

// Settable masks: every bit, or every bit but the editable one (display-only rows).
inline constexpr LONG kSettableAll = -1;
inline constexpr LONG kSettableAllButEditable = -2;

// Colour word: the page leaves the row's controls in their default colours.
inline constexpr DWORD kColourWordUncoloured = 0x80000000;

// Value kinds.
inline constexpr USHORT kValuePlain = 0;
inline constexpr USHORT kValueEnumeration = 1;
inline constexpr USHORT kValueBitEnumeration = 2;

// Label texts loaded from a string resource take at most this many characters with the
// terminator.
inline constexpr int kRowLabelChars = 256;

class ParameterMapRow {
public:
    // The terminator row.
    ParameterMapRow();
    // A row of a static table. A non-zero labelStringId replaces label by that string of
    // resources when it loads; the row then owns the loaded text.
    ParameterMapRow(LONG parameterId, const char* label, UINT labelStringId, LONG controlId, const char* format,
                    LONG stateFlags, DWORD colourWord, HWND controlWindow, HWND indicatorWindow,
                    LONG indicatorFlag, LONG settableMask, ULONG cyclicPeriod, LONG unitLabelControlId,
                    HINSTANCE resources = nullptr);
    ParameterMapRow(const ParameterMapRow& other);
    ParameterMapRow& operator=(const ParameterMapRow& other);
    ~ParameterMapRow();

    // The masked state update: new = (mask AND update) OR (NOT mask AND old).
    void UpdateState(LONG update) { stateFlags = (settableMask & update) | (~settableMask & stateFlags); }
    bool IsTerminator() const { return label == nullptr; }
    bool OwnsLabel() const { return ownedLabel_ != nullptr; }

    LONG parameterId = -1;
    const char* label = nullptr;
    UINT labelStringId = 0;
    LONG controlId = 0;
    const char* format = nullptr;
    LONG stateFlags = 0x71;
    LONG indicatorFlag = 0;
    HWND controlWindow = nullptr;
    HWND indicatorWindow = nullptr;
    DWORD colourWord = kColourWordUncoloured;
    USHORT valueKind = kValuePlain;
    VARIANT enumerationTexts;
    LONG settableMask = kSettableAll;
    ULONG cyclicPeriod = 0;
    LONG unitLabelControlId = 0;

private:
    void CopyFrom(const ParameterMapRow& other);
    void TakeLabelCopy(const char* text);

    std::unique_ptr<char[]> ownedLabel_;
};

// The rows of a table: those before its first row without a label.
LONG CountParameterMapRows(std::span<const ParameterMapRow> table);

// A page object's own copy of its class's table: the rows, then a terminator row.
class ParameterMapCopy {
public:
    ParameterMapCopy() : rows_(1) {}

    // Copies the rows of table (up to its terminator); E_OUTOFMEMORY leaves *copy as it was.
    static HRESULT Make(std::span<const ParameterMapRow> table, ParameterMapCopy* copy);

    LONG Count() const { return static_cast<LONG>(rows_.size()) - 1; }
    bool ValidRow(LONG row) const { return row >= 0 && row < Count(); }
    ParameterMapRow& operator[](LONG row) { return rows_[static_cast<std::size_t>(row)]; }
    const ParameterMapRow& operator[](LONG row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The rows without the terminator.
    std::span<ParameterMapRow> Rows() { return {rows_.data(), rows_.size() - 1}; }
    std::span<const ParameterMapRow> Rows() const { return {rows_.data(), rows_.size() - 1}; }
    // Including the terminator.
    const ParameterMapRow* Data() const { return rows_.data(); }

private:
    std::vector<ParameterMapRow> rows_;
};

// The index of the first row with the id; -1 for the id -1, an empty map or no such row.
LONG FindParameterMapRow(std::span<const ParameterMapRow> rows, LONG parameterId);

// What a page class gives the framework: GetParameterMap reports the row count and answers
// the class's static table, built once per process at the first call.
using GetParameterMapFunction = std::span<const ParameterMapRow> (*)();

}  // namespace k7140
