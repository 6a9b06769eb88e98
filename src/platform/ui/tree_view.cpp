// The tree view: items under items. A change of the selection asks the parent
// (TVN_SELCHANGING, which refuses with TRUE) and tells it (TVN_SELCHANGED) at once, whether
// the user or TVM_SELECTITEM made it; deleting the selected item notifies no selection.
#include <algorithm>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/code_page.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

constexpr int kItemHeight = 16;
constexpr int kIndent = 19;

struct TreeItem {
    HTREEITEM parent = nullptr;
    std::vector<HTREEITEM> children;
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    int childrenFlag = 0;
    UINT state = 0;
    LPARAM param = 0;
};

struct TreeState : ControlState {
    std::map<HTREEITEM, TreeItem> items;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    std::uintptr_t next = 0x40000;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    int indent = kIndent;
};

TreeItem* ItemOf(TreeState& state, HTREEITEM item)
{
    const auto it = state.items.find(item);
    return it != state.items.end() ? &it->second : nullptr;
}

std::vector<HTREEITEM>& SiblingsOf(TreeState& state, HTREEITEM parent)
{
    return parent == nullptr ? state.roots : state.items[parent].children;
}

// The items shown, top to bottom: children only under expanded items.
void Visible(TreeState& state, const std::vector<HTREEITEM>& level, int depth,
             std::vector<std::pair<HTREEITEM, int>>& out)
{
    for (HTREEITEM item : level) {
        out.emplace_back(item, depth);
        const TreeItem& entry = state.items[item];
        if ((entry.state & TVIS_EXPANDED) != 0)
            Visible(state, entry.children, depth + 1, out);
    }
}

std::vector<std::pair<HTREEITEM, int>> VisibleItems(TreeState& state)
{
    std::vector<std::pair<HTREEITEM, int>> out;
    Visible(state, state.roots, 0, out);
    return out;
}

void FillItem(TreeState& state, HTREEITEM handle, TVITEMW& item)
{
    item = TVITEMW{};
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = handle;
    if (const TreeItem* entry = ItemOf(state, handle)) {
        item.state = entry->state;
        item.stateMask = 0xFFFF;
        item.iImage = entry->image;
        item.iSelectedImage = entry->selectedImage;
        item.lParam = entry->param;
    }
}

void ExpandParents(TreeState& state, HTREEITEM item)
{
    for (const TreeItem* entry = ItemOf(state, item); entry != nullptr && entry->parent != nullptr;
         entry = ItemOf(state, entry->parent))
        state.items[entry->parent].state |= TVIS_EXPANDED;
}

// Moves the selection to item (null: none), asking the parent first; false when refused.
bool Select(HWND window, HTREEITEM item, UINT action)
{
    auto* state = StateOf<TreeState>(window);
    if (item != nullptr && ItemOf(*state, item) == nullptr)
        return false;
    if (item == state->selected)
        return true;
    NMTREEVIEWW change{};
    change.action = action;
    FillItem(*state, state->selected, change.itemOld);
    FillItem(*state, item, change.itemNew);
    if (NotifyParent(window, TVN_SELCHANGINGW, &change.hdr) != 0)
        return false;
    state = StateOf<TreeState>(window);
    if (state == nullptr || (item != nullptr && ItemOf(*state, item) == nullptr))
        return false;
    if (TreeItem* old = ItemOf(*state, state->selected))
        old->state &= ~TVIS_SELECTED;
    state->selected = item;
    if (TreeItem* entry = ItemOf(*state, item)) {
        entry->state |= TVIS_SELECTED;
        ExpandParents(*state, item);
    }
    InvalidateRect(window, nullptr, TRUE);
    NMTREEVIEWW changed{};
    changed.action = action;
    changed.itemOld = change.itemOld;
    FillItem(*state, item, changed.itemNew);
    NotifyParent(window, TVN_SELCHANGEDW, &changed.hdr);
    return true;
}

void Expand(HWND window, HTREEITEM item, UINT how, bool notify)
{
    auto* state = StateOf<TreeState>(window);
    TreeItem* entry = ItemOf(*state, item);
    if (entry == nullptr)
        return;
    const bool expanded = (entry->state & TVIS_EXPANDED) != 0;
    const bool expand = how == TVE_TOGGLE ? !expanded : how == TVE_EXPAND;
    if (expand == expanded)
        return;
    NMTREEVIEWW change{};
    change.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    FillItem(*state, item, change.itemNew);
    if (notify && NotifyParent(window, TVN_ITEMEXPANDINGW, &change.hdr) != 0)
        return;
    state = StateOf<TreeState>(window);
    if (state == nullptr || (entry = ItemOf(*state, item)) == nullptr)
        return;
    if (expand)
        entry->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        entry->state &= ~TVIS_EXPANDED;
    InvalidateRect(window, nullptr, TRUE);
    if (notify)
        NotifyParent(window, TVN_ITEMEXPANDEDW, &change.hdr);
}

void DeleteSubtree(HWND window, HTREEITEM item)
{
    auto* state = StateOf<TreeState>(window);
    TreeItem* entry = ItemOf(*state, item);
    if (entry == nullptr)
        return;
    const std::vector<HTREEITEM> children = entry->children;
    for (HTREEITEM child : children)
        DeleteSubtree(window, child);
    state = StateOf<TreeState>(window);
    if (state == nullptr || (entry = ItemOf(*state, item)) == nullptr)
        return;
    NMTREEVIEWW deleted{};
    FillItem(*state, item, deleted.itemOld);
    NotifyParent(window, TVN_DELETEITEMW, &deleted.hdr);
    state = StateOf<TreeState>(window);
    if (state == nullptr || (entry = ItemOf(*state, item)) == nullptr)
        return;
    std::erase(SiblingsOf(*state, entry->parent), item);
    if (state->selected == item)
        state->selected = nullptr;
    state->items.erase(item);
}

int Compare(const std::u16string& a, const std::u16string& b)
{
    return WideToAnsi(a) < WideToAnsi(b) ? -1 : (a == b ? 0 : 1);
}

template <class Insert, class Char>
LRESULT InsertItem(HWND window, LPARAM lParam)
{
    const auto* insert = reinterpret_cast<const Insert*>(lParam);
    auto* state = StateOf<TreeState>(window);
    if (insert == nullptr)
        return 0;
    HTREEITEM parent = insert->hParent == TVI_ROOT ? nullptr : insert->hParent;
    if (parent != nullptr && ItemOf(*state, parent) == nullptr)
        return 0;
    TreeItem entry;
    entry.parent = parent;
    const auto& item = insert->item;
    if ((item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr && reinterpret_cast<LONG_PTR>(item.pszText) != -1) {
        if constexpr (std::is_same_v<Char, char>)
            entry.text = WideOf(static_cast<LPCSTR>(item.pszText));
        else
            entry.text = WideOf(static_cast<LPCWSTR>(item.pszText));
    }
    if ((item.mask & TVIF_IMAGE) != 0)
        entry.image = item.iImage;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        entry.selectedImage = item.iSelectedImage;
    if ((item.mask & TVIF_CHILDREN) != 0)
        entry.childrenFlag = item.cChildren;
    if ((item.mask & TVIF_PARAM) != 0)
        entry.param = item.lParam;
    if ((item.mask & TVIF_STATE) != 0)
        entry.state = item.state & item.stateMask & ~TVIS_SELECTED;
    const auto handle = reinterpret_cast<HTREEITEM>(state->next);
    state->next += 4;
    std::vector<HTREEITEM>& siblings = SiblingsOf(*state, parent);
    auto at = siblings.end();
    if (insert->hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert->hInsertAfter == TVI_SORT) {
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](HTREEITEM other) { return Compare(entry.text, state->items[other].text) < 0; });
    } else if (insert->hInsertAfter != TVI_LAST && insert->hInsertAfter != nullptr) {
        const auto after = std::find(siblings.begin(), siblings.end(), insert->hInsertAfter);
        if (after != siblings.end())
            at = after + 1;
    }
    siblings.insert(at, handle);
    state->items.emplace(handle, std::move(entry));
    InvalidateRect(window, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(handle);
}

template <class Item, class Char>
LRESULT GetItem(HWND window, LPARAM lParam)
{
    auto* item = reinterpret_cast<Item*>(lParam);
    auto* state = StateOf<TreeState>(window);
    const TreeItem* entry = item != nullptr ? ItemOf(*state, item->hItem) : nullptr;
    if (entry == nullptr)
        return FALSE;
    if ((item->mask & TVIF_TEXT) != 0) {
        if constexpr (std::is_same_v<Char, char>)
            CopyOut(WideToAnsi(entry->text), item->pszText, item->cchTextMax);
        else
            CopyOut(entry->text, item->pszText, item->cchTextMax);
    }
    if ((item->mask & TVIF_IMAGE) != 0)
        item->iImage = entry->image;
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0)
        item->iSelectedImage = entry->selectedImage;
    if ((item->mask & TVIF_PARAM) != 0)
        item->lParam = entry->param;
    if ((item->mask & TVIF_STATE) != 0)
        item->state = entry->state & item->stateMask;
    if ((item->mask & TVIF_CHILDREN) != 0)
        item->cChildren = entry->childrenFlag != 0 ? entry->childrenFlag : (entry->children.empty() ? 0 : 1);
    return TRUE;
}

template <class Item, class Char>
LRESULT SetItem(HWND window, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const Item*>(lParam);
    auto* state = StateOf<TreeState>(window);
    TreeItem* entry = item != nullptr ? ItemOf(*state, item->hItem) : nullptr;
    if (entry == nullptr)
        return FALSE;
    if ((item->mask & TVIF_TEXT) != 0 && item->pszText != nullptr && reinterpret_cast<LONG_PTR>(item->pszText) != -1) {
        if constexpr (std::is_same_v<Char, char>)
            entry->text = WideOf(static_cast<LPCSTR>(item->pszText));
        else
            entry->text = WideOf(static_cast<LPCWSTR>(item->pszText));
    }
    if ((item->mask & TVIF_IMAGE) != 0)
        entry->image = item->iImage;
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0)
        entry->selectedImage = item->iSelectedImage;
    if ((item->mask & TVIF_PARAM) != 0)
        entry->param = item->lParam;
    if ((item->mask & TVIF_CHILDREN) != 0)
        entry->childrenFlag = item->cChildren;
    if ((item->mask & TVIF_STATE) != 0) {
        // The selection is the tree's to keep: TVM_SELECTITEM moves it.
        const UINT mask = item->stateMask & ~TVIS_SELECTED;
        entry->state = (entry->state & ~mask) | (item->state & mask);
    }
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

HTREEITEM NextItem(HWND window, UINT code, HTREEITEM item)
{
    auto* state = StateOf<TreeState>(window);
    auto sibling = [&](int step) -> HTREEITEM {
        TreeItem* entry = ItemOf(*state, item);
        if (entry == nullptr)
            return nullptr;
        const auto& siblings = SiblingsOf(*state, entry->parent);
        const auto at = std::find(siblings.begin(), siblings.end(), item);
        const auto index = (at - siblings.begin()) + step;
        return index >= 0 && index < static_cast<long>(siblings.size()) ? siblings[static_cast<std::size_t>(index)] : nullptr;
    };
    auto visibleStep = [&](int step) -> HTREEITEM {
        const auto visible = VisibleItems(*state);
        for (std::size_t i = 0; i < visible.size(); ++i)
            if (visible[i].first == item) {
                const long index = static_cast<long>(i) + step;
                return index >= 0 && index < static_cast<long>(visible.size()) ? visible[static_cast<std::size_t>(index)].first
                                                                              : nullptr;
            }
        return nullptr;
    };
    switch (code) {
    case TVGN_ROOT: return state->roots.empty() ? nullptr : state->roots.front();
    case TVGN_NEXT: return sibling(1);
    case TVGN_PREVIOUS: return sibling(-1);
    case TVGN_PARENT: {
        TreeItem* entry = ItemOf(*state, item);
        return entry != nullptr ? entry->parent : nullptr;
    }
    case TVGN_CHILD: {
        if (item == nullptr || item == TVI_ROOT)
            return state->roots.empty() ? nullptr : state->roots.front();
        TreeItem* entry = ItemOf(*state, item);
        return entry != nullptr && !entry->children.empty() ? entry->children.front() : nullptr;
    }
    case TVGN_CARET: return state->selected;
    case TVGN_FIRSTVISIBLE: return state->roots.empty() ? nullptr : state->roots.front();
    case TVGN_NEXTVISIBLE: return visibleStep(1);
    case TVGN_PREVIOUSVISIBLE: return visibleStep(-1);
    case TVGN_LASTVISIBLE: {
        const auto visible = VisibleItems(*state);
        return visible.empty() ? nullptr : visible.back().first;
    }
    default: return nullptr;
    }
}

struct Hit {
    HTREEITEM item = nullptr;
    bool onButton = false;
};

Hit HitTest(HWND window, POINT point)
{
    auto* state = StateOf<TreeState>(window);
    const auto visible = VisibleItems(*state);
    const int row = point.y / kItemHeight;
    if (point.y < 0 || row >= static_cast<int>(visible.size()))
        return {};
    const auto [item, depth] = visible[static_cast<std::size_t>(row)];
    const int buttonLeft = depth * state->indent;
    const TreeItem* entry = ItemOf(*state, item);
    const bool hasChildren = entry != nullptr && (!entry->children.empty() || entry->childrenFlag != 0);
    return Hit{item, hasChildren && point.x >= buttonLeft && point.x < buttonLeft + state->indent};
}

LRESULT TreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEMA: return InsertItem<TVINSERTSTRUCTA, char>(window, lParam);
    case TVM_INSERTITEMW: return InsertItem<TVINSERTSTRUCTW, char16_t>(window, lParam);
    case TVM_GETITEMA: return GetItem<TVITEMA, char>(window, lParam);
    case TVM_GETITEMW: return GetItem<TVITEMW, char16_t>(window, lParam);
    case TVM_SETITEMA: return SetItem<TVITEMA, char>(window, lParam);
    case TVM_SETITEMW: return SetItem<TVITEMW, char16_t>(window, lParam);
    case TVM_DELETEITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == nullptr || item == TVI_ROOT) {
            const std::vector<HTREEITEM> roots = StateOf<TreeState>(window)->roots;
            for (HTREEITEM root : roots)
                DeleteSubtree(window, root);
        } else if (ItemOf(*StateOf<TreeState>(window), item) != nullptr) {
            DeleteSubtree(window, item);
        } else {
            return FALSE;
        }
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case TVM_EXPAND:
        Expand(window, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam) & TVE_TOGGLE, false);
        return TRUE;
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(NextItem(window, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM:
        if (static_cast<UINT>(wParam) == TVGN_CARET)
            return Select(window, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN) ? TRUE : FALSE;
        return TRUE;
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(StateOf<TreeState>(window)->items.size());
    case TVM_GETINDENT:
        return StateOf<TreeState>(window)->indent;
    case TVM_SETINDENT:
        StateOf<TreeState>(window)->indent = std::max(1, static_cast<int>(static_cast<INT_PTR>(wParam)));
        return 0;
    case TVM_GETITEMHEIGHT:
        return kItemHeight;
    case TVM_GETVISIBLECOUNT: {
        RECT client{};
        GetClientRect(window, &client);
        return client.bottom / kItemHeight;
    }
    case TVM_SETIMAGELIST: {
        const UINT which = static_cast<UINT>(wParam);
        if (which > 2)
            return 0;
        return reinterpret_cast<LRESULT>(std::exchange(StateOf<TreeState>(window)->images[which], reinterpret_cast<HIMAGELIST>(lParam)));
    }
    case TVM_GETIMAGELIST: {
        const UINT which = static_cast<UINT>(wParam);
        return which > 2 ? 0 : reinterpret_cast<LRESULT>(StateOf<TreeState>(window)->images[which]);
    }
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr)
            return FALSE;
        HTREEITEM item = *reinterpret_cast<HTREEITEM*>(rect);
        auto* state = StateOf<TreeState>(window);
        const auto visible = VisibleItems(*state);
        RECT client{};
        GetClientRect(window, &client);
        for (std::size_t row = 0; row < visible.size(); ++row)
            if (visible[row].first == item) {
                const int top = static_cast<int>(row) * kItemHeight;
                const int left = wParam != 0 ? (visible[row].second + 1) * state->indent : 0;
                *rect = RECT{left, top, client.right, top + kItemHeight};
                return TRUE;
            }
        return FALSE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return 0;
        const Hit hit = HitTest(window, info->pt);
        info->hItem = hit.item;
        info->flags = hit.item == nullptr ? TVHT_NOWHERE : (hit.onButton ? TVHT_ONITEMBUTTON : TVHT_ONITEMLABEL);
        return reinterpret_cast<LRESULT>(hit.item);
    }
    case TVM_ENSUREVISIBLE:
        ExpandParents(*StateOf<TreeState>(window), reinterpret_cast<HTREEITEM>(lParam));
        return TRUE;
    case TVM_SORTCHILDREN: {
        auto* state = StateOf<TreeState>(window);
        HTREEITEM parent = reinterpret_cast<HTREEITEM>(lParam);
        if (parent == TVI_ROOT)
            parent = nullptr;
        auto& siblings = SiblingsOf(*state, parent);
        std::stable_sort(siblings.begin(), siblings.end(),
                         [&](HTREEITEM a, HTREEITEM b) { return Compare(state->items[a].text, state->items[b].text) < 0; });
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(window);
        if (!IsWindow(window))
            return 0;
        const Hit hit = HitTest(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit.item == nullptr)
            return 0;
        if (hit.onButton)
            Expand(window, hit.item, TVE_TOGGLE, true);
        else
            Select(window, hit.item, TVC_BYMOUSE);
        return 0;
    }
    case WM_LBUTTONUP:
        NotifyParentCode(window, NM_CLICK);
        return 0;
    case WM_KEYDOWN: {
        NMTVKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        NotifyParent(window, TVN_KEYDOWN, &key.hdr);
        auto* state = StateOf<TreeState>(window);
        if (state == nullptr)
            return 0;
        HTREEITEM current = state->selected;
        switch (wParam) {
        case VK_DOWN:
            Select(window, current == nullptr ? NextItem(window, TVGN_ROOT, nullptr) : NextItem(window, TVGN_NEXTVISIBLE, current),
                   TVC_BYKEYBOARD);
            break;
        case VK_UP:
            if (HTREEITEM previous = NextItem(window, TVGN_PREVIOUSVISIBLE, current))
                Select(window, previous, TVC_BYKEYBOARD);
            break;
        case VK_HOME:
            Select(window, NextItem(window, TVGN_ROOT, nullptr), TVC_BYKEYBOARD);
            break;
        case VK_END:
            Select(window, NextItem(window, TVGN_LASTVISIBLE, nullptr), TVC_BYKEYBOARD);
            break;
        case VK_RIGHT:
            if (TreeItem* entry = ItemOf(*state, current); entry != nullptr && !entry->children.empty()) {
                if ((entry->state & TVIS_EXPANDED) == 0)
                    Expand(window, current, TVE_EXPAND, true);
                else
                    Select(window, entry->children.front(), TVC_BYKEYBOARD);
            }
            break;
        case VK_LEFT:
            if (TreeItem* entry = ItemOf(*state, current)) {
                if ((entry->state & TVIS_EXPANDED) != 0)
                    Expand(window, current, TVE_COLLAPSE, true);
                else if (entry->parent != nullptr)
                    Select(window, entry->parent, TVC_BYKEYBOARD);
            }
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_SETFOCUS:
        NotifyParentCode(window, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParentCode(window, NM_KILLFOCUS);
        return 0;
    case WM_DESTROY: {
        // Every item is told gone as the tree goes.
        const std::vector<HTREEITEM> roots = StateOf<TreeState>(window)->roots;
        for (HTREEITEM root : roots)
            DeleteSubtree(window, root);
        return 0;
    }
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_TREEVIEW, &TreeProc), true);

}  // namespace
}  // namespace platform_ui
