// The item list that ComboBox and ListBox share: texts with item data, sorted or in order.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/window_types.h"

namespace platform_ui {

struct ListItem {
    std::u16string text;
    LPARAM data = 0;
    bool selected = false;  // multiple-selection list boxes
};

class ListItems {
public:
    // Answers the item's index; sorted lists place it by text, ignoring case.
    int Add(std::u16string text, bool sorted);
    // -1 appends; an index beyond the end is refused (-1).
    int Insert(int index, std::u16string text);
    // The number of items left, or -1 for a bad index.
    int Remove(int index);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    ListItem& At(int index) { return items_[static_cast<std::size_t>(index)]; }
    const ListItem& At(int index) const { return items_[static_cast<std::size_t>(index)]; }
    // The first item after start (wrapping; -1 searches from the top) whose text begins with
    // text (or equals it, exact), ignoring case; -1 when none.
    int Find(int start, std::u16string_view text, bool exact) const;

private:
    std::vector<ListItem> items_;
};

}  // namespace platform_ui
