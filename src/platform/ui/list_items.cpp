#include "platform/ui/list_items.h"

#include <algorithm>
#include <utility>

namespace platform_ui {
namespace {

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int ListItems::Add(std::u16string text, bool sorted)
{
    auto at = items_.end();
    if (sorted)
        at = std::upper_bound(items_.begin(), items_.end(), text, [](const std::u16string& value, const ListItem& item) {
            return CompareIgnoringCase(value, item.text) < 0;
        });
    const auto index = at - items_.begin();
    items_.insert(at, ListItem{std::move(text), 0, false});
    return static_cast<int>(index);
}

int ListItems::Insert(int index, std::u16string text)
{
    if (index == -1)
        index = Count();
    if (index < 0 || index > Count())
        return -1;
    items_.insert(items_.begin() + index, ListItem{std::move(text), 0, false});
    return index;
}

int ListItems::Remove(int index)
{
    if (!Valid(index))
        return -1;
    items_.erase(items_.begin() + index);
    return Count();
}

int ListItems::Find(int start, std::u16string_view text, bool exact) const
{
    const int count = Count();
    if (count == 0)
        return -1;
    if (start < -1 || start >= count)
        start = -1;
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const std::u16string_view item = items_[static_cast<std::size_t>(index)].text;
        if (exact ? CompareIgnoringCase(item, text) == 0
                  : item.size() >= text.size() && CompareIgnoringCase(item.substr(0, text.size()), text) == 0)
            return index;
    }
    return -1;
}

}  // namespace platform_ui
