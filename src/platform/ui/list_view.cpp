// The list view: items with texts, images and states. Every change of an item's state is
// asked for (LVN_ITEMCHANGING, which refuses with TRUE) and told (LVN_ITEMCHANGED), one item
// at a time; when a selection or the focus moves, the item that loses it is told first.
#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

struct ListViewItem {
    std::u16string text;
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
};

struct ListViewState : ControlState {
    std::vector<ListViewItem> items;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    DWORD extendedStyle = 0;
    COLORREF background = 0x00FFFFFF;
    bool shareImages = false;
    ~ListViewState() override
    {
        if (!shareImages)
            for (HIMAGELIST list : images)
                if (list != nullptr)
                    ImageList_Destroy(list);
    }
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
bool SingleSelection(HWND window) { return (StyleOf(window) & LVS_SINGLESEL) != 0; }

ListViewState* StateFor(HWND window)
{
    auto* state = StateOf<ListViewState>(window);
    if (state != nullptr)
        state->shareImages = (StyleOf(window) & LVS_SHAREIMAGELISTS) != 0;
    return state;
}

bool Valid(const ListViewState& state, int index) { return index >= 0 && index < static_cast<int>(state.items.size()); }

// The cell of an item: icons in rows across the view, the other forms one item per line.
RECT ItemRect(HWND window, const ListViewState& state, int index)
{
    RECT client{};
    GetClientRect(window, &client);
    if ((StyleOf(window) & LVS_TYPEMASK) == LVS_ICON) {
        int cx = 32, cy = 32;
        if (state.images[LVSIL_NORMAL] != nullptr)
            ImageList_GetIconSize(state.images[LVSIL_NORMAL], &cx, &cy);
        const int width = std::max(75, cx + 16);
        const int height = cy + 30;
        const int perRow = std::max(1, static_cast<int>(client.right) / width);
        const int column = index % perRow;
        const int row = index / perRow;
        return RECT{column * width, row * height, (column + 1) * width, (row + 1) * height};
    }
    constexpr int kLine = 17;
    return RECT{0, index * kLine, client.right, (index + 1) * kLine};
}

int HitTest(HWND window, const ListViewState& state, POINT point)
{
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
        const RECT rect = ItemRect(window, state, i);
        if (PtInRect(&rect, point))
            return i;
    }
    return -1;
}

// Changes one item's state bits under mask, asking and telling the parent; false when the
// parent refused or nothing changed.
bool ChangeItemState(HWND window, int index, UINT state, UINT mask)
{
    auto* list = StateFor(window);
    if (list == nullptr || !Valid(*list, index))
        return false;
    const UINT old = list->items[static_cast<std::size_t>(index)].state;
    const UINT updated = (old & ~mask) | (state & mask);
    if (updated == old)
        return false;
    NMLISTVIEW change{};
    change.iItem = index;
    change.uNewState = updated;
    change.uOldState = old;
    change.uChanged = LVIF_STATE;
    change.lParam = list->items[static_cast<std::size_t>(index)].param;
    if (NotifyParent(window, LVN_ITEMCHANGING, &change.hdr) != 0)
        return false;
    list = StateFor(window);
    if (list == nullptr || !Valid(*list, index))
        return false;
    list->items[static_cast<std::size_t>(index)].state = updated;
    InvalidateRect(window, nullptr, TRUE);
    NMLISTVIEW changed = change;
    NotifyParent(window, LVN_ITEMCHANGED, &changed.hdr);
    return true;
}

// LVM_SETITEMSTATE's rules: the focus is one item's, so is the selection of a
// single-selection view; the items that lose them go first.
void SetItemState(HWND window, int index, UINT state, UINT mask)
{
    auto* list = StateFor(window);
    if (list == nullptr)
        return;
    if (index == -1) {
        for (int i = 0; i < static_cast<int>(list->items.size()); ++i)
            ChangeItemState(window, i, state, mask & ~LVIS_FOCUSED);
        return;
    }
    if (!Valid(*list, index))
        return;
    UINT exclusive = 0;
    if ((mask & LVIS_FOCUSED) != 0 && (state & LVIS_FOCUSED) != 0)
        exclusive |= LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) != 0 && (state & LVIS_SELECTED) != 0 && SingleSelection(window))
        exclusive |= LVIS_SELECTED;
    if (exclusive != 0)
        for (int i = 0; i < static_cast<int>(StateFor(window)->items.size()); ++i)
            if (i != index && (StateFor(window)->items[static_cast<std::size_t>(i)].state & exclusive) != 0)
                ChangeItemState(window, i, 0, exclusive);
    ChangeItemState(window, index, state, mask);
}

// The user picks an item: it alone is selected and focused.
void UserPicks(HWND window, int index)
{
    auto* list = StateFor(window);
    if (list == nullptr || !Valid(*list, index))
        return;
    for (int i = 0; i < static_cast<int>(list->items.size()); ++i)
        if (i != index && (StateFor(window)->items[static_cast<std::size_t>(i)].state & (LVIS_SELECTED | LVIS_FOCUSED)) != 0)
            ChangeItemState(window, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ChangeItemState(window, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int NextItem(const ListViewState& state, int start, UINT flags)
{
    for (int i = start + 1; i < static_cast<int>(state.items.size()); ++i) {
        const UINT itemState = state.items[static_cast<std::size_t>(i)].state;
        if ((flags & LVNI_SELECTED) != 0 && (itemState & LVIS_SELECTED) == 0)
            continue;
        if ((flags & LVNI_FOCUSED) != 0 && (itemState & LVIS_FOCUSED) == 0)
            continue;
        return i;
    }
    return -1;
}

template <class Item, class Char>
void ReadItem(const Item& item, ListViewItem& target)
{
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr &&
        reinterpret_cast<LONG_PTR>(item.pszText) != -1) {
        if constexpr (std::is_same_v<Char, char>)
            target.text = WideOf(static_cast<LPCSTR>(item.pszText));
        else
            target.text = WideOf(static_cast<LPCWSTR>(item.pszText));
    }
    if ((item.mask & LVIF_IMAGE) != 0)
        target.image = item.iImage;
    if ((item.mask & LVIF_PARAM) != 0)
        target.param = item.lParam;
}

template <class Item, class Char>
LRESULT InsertItem(HWND window, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    auto* list = StateFor(window);
    if (item == nullptr || item->iSubItem != 0)
        return -1;
    ListViewItem entry;
    ReadItem<Item, Char>(*item, entry);
    if ((item->mask & LVIF_STATE) != 0)
        entry.state = item->state & item->stateMask;
    const int index = std::clamp(item->iItem, 0, static_cast<int>(list->items.size()));
    list->items.insert(list->items.begin() + index, std::move(entry));
    InvalidateRect(window, nullptr, TRUE);
    NMLISTVIEW inserted{};
    inserted.iItem = index;
    NotifyParent(window, LVN_INSERTITEM, &inserted.hdr);
    return index;
}

template <class Item, class Char>
LRESULT GetItem(HWND window, LPARAM lParam)
{
    auto* item = reinterpret_cast<Item*>(lParam);
    const auto* list = StateFor(window);
    if (item == nullptr || !Valid(*list, item->iItem))
        return FALSE;
    const ListViewItem& entry = list->items[static_cast<std::size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) != 0) {
        if constexpr (std::is_same_v<Char, char>)
            CopyOut(WideToAnsi(entry.text), item->pszText, item->cchTextMax);
        else
            CopyOut(entry.text, item->pszText, item->cchTextMax);
    }
    if ((item->mask & LVIF_IMAGE) != 0)
        item->iImage = entry.image;
    if ((item->mask & LVIF_PARAM) != 0)
        item->lParam = entry.param;
    if ((item->mask & LVIF_STATE) != 0)
        item->state = entry.state & item->stateMask;
    return TRUE;
}

template <class Item, class Char>
LRESULT SetItem(HWND window, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    auto* list = StateFor(window);
    if (item == nullptr || !Valid(*list, item->iItem))
        return FALSE;
    ReadItem<Item, Char>(*item, list->items[static_cast<std::size_t>(item->iItem)]);
    InvalidateRect(window, nullptr, TRUE);
    if ((item->mask & LVIF_STATE) != 0)
        SetItemState(window, item->iItem, item->state, item->stateMask);
    return TRUE;
}

void DeleteItem(HWND window, int index)
{
    NMLISTVIEW deleted{};
    deleted.iItem = index;
    NotifyParent(window, LVN_DELETEITEM, &deleted.hdr);
    auto* list = StateFor(window);
    if (list != nullptr && Valid(*list, index))
        list->items.erase(list->items.begin() + index);
}

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_INSERTITEMA: return InsertItem<LVITEMA, char>(window, lParam);
    case LVM_INSERTITEMW: return InsertItem<LVITEMW, char16_t>(window, lParam);
    case LVM_GETITEMA: return GetItem<LVITEMA, char>(window, lParam);
    case LVM_GETITEMW: return GetItem<LVITEMW, char16_t>(window, lParam);
    case LVM_SETITEMA: return SetItem<LVITEMA, char>(window, lParam);
    case LVM_SETITEMW: return SetItem<LVITEMW, char16_t>(window, lParam);
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        const auto* list = StateFor(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (item == nullptr || !Valid(*list, index))
            return 0;
        const std::u16string& text = list->items[static_cast<std::size_t>(index)].text;
        if (message == LVM_GETITEMTEXTA)
            return CopyOut(WideToAnsi(text), reinterpret_cast<LVITEMA*>(item)->pszText, item->cchTextMax);
        return CopyOut(text, item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXTA:
    case LVM_SETITEMTEXTW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        auto* list = StateFor(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (item == nullptr || !Valid(*list, index))
            return FALSE;
        list->items[static_cast<std::size_t>(index)].text =
            message == LVM_SETITEMTEXTA ? WideOf(reinterpret_cast<const LVITEMA*>(item)->pszText) : WideOf(item->pszText);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case LVM_DELETEITEM: {
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (!Valid(*StateFor(window), index))
            return FALSE;
        DeleteItem(window, index);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW all{};
        all.iItem = -1;
        // A parent that answers TRUE wants no LVN_DELETEITEM for each item.
        const bool quiet = NotifyParent(window, LVN_DELETEALLITEMS, &all.hdr) != 0;
        auto* list = StateFor(window);
        while (list != nullptr && !list->items.empty()) {
            if (quiet)
                list->items.pop_back();
            else
                DeleteItem(window, static_cast<int>(list->items.size()) - 1);
            list = StateFor(window);
        }
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(StateFor(window)->items.size());
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr)
            return FALSE;
        SetItemState(window, static_cast<int>(static_cast<INT_PTR>(wParam)), item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        const auto* list = StateFor(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        return Valid(*list, index) ? static_cast<LRESULT>(list->items[static_cast<std::size_t>(index)].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETNEXTITEM:
        return NextItem(*StateFor(window), static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT: {
        const auto* list = StateFor(window);
        return std::count_if(list->items.begin(), list->items.end(),
                             [](const ListViewItem& item) { return (item.state & LVIS_SELECTED) != 0; });
    }
    case LVM_SETIMAGELIST: {
        const int which = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (which < 0 || which > 2)
            return 0;
        return reinterpret_cast<LRESULT>(std::exchange(StateFor(window)->images[which], reinterpret_cast<HIMAGELIST>(lParam)));
    }
    case LVM_GETIMAGELIST: {
        const int which = static_cast<int>(static_cast<INT_PTR>(wParam));
        return which < 0 || which > 2 ? 0 : reinterpret_cast<LRESULT>(StateFor(window)->images[which]);
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        const auto* list = StateFor(window);
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (rect == nullptr || !Valid(*list, index))
            return FALSE;
        *rect = ItemRect(window, *list, index);
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        info->iItem = HitTest(window, *StateFor(window), info->pt);
        info->iSubItem = 0;
        info->flags = info->iItem == -1 ? LVHT_NOWHERE : LVHT_ONITEM;
        return info->iItem;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        auto* list = StateFor(window);
        const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        const DWORD old = list->extendedStyle;
        list->extendedStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(StateFor(window)->extendedStyle);
    case LVM_SETBKCOLOR:
        StateFor(window)->background = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(StateFor(window)->background);
    case LVM_ENSUREVISIBLE:
    case LVM_REDRAWITEMS:
    case LVM_ARRANGE:
    case LVM_SETCOLUMNWIDTH:
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_INSERTCOLUMNW:
        return static_cast<LRESULT>(static_cast<INT_PTR>(wParam));
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        auto* list = StateFor(window);
        if (list == nullptr)
            return 0;
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int index = HitTest(window, *list, point);
        if (index != -1)
            UserPicks(window, index);
        else if (!SingleSelection(window) || (StyleOf(window) & LVS_SHOWSELALWAYS) == 0)
            SetItemState(window, -1, 0, LVIS_SELECTED);
        return 0;
    }
    case WM_LBUTTONUP:
        NotifyParentCode(window, NM_CLICK);
        return 0;
    case WM_KEYDOWN: {
        NMLVKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        NotifyParent(window, LVN_KEYDOWN, &key.hdr);
        auto* list = StateFor(window);
        if (list == nullptr || list->items.empty())
            return 0;
        const int focus = NextItem(*list, -1, LVNI_FOCUSED);
        const int last = static_cast<int>(list->items.size()) - 1;
        switch (wParam) {
        case VK_DOWN:
        case VK_RIGHT: UserPicks(window, std::min(focus + 1, last)); break;
        case VK_UP:
        case VK_LEFT: UserPicks(window, std::max(focus - 1, 0)); break;
        case VK_HOME: UserPicks(window, 0); break;
        case VK_END: UserPicks(window, last); break;
        default: break;
        }
        return 0;
    }
    case WM_SETFOCUS:
        NotifyParentCode(window, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParentCode(window, NM_KILLFOCUS);
        return 0;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_LISTVIEW, &ListViewProc), true);

}  // namespace
}  // namespace platform_ui
