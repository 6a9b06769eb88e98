#include "views/tree_paths.h"

#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace k7140 {
namespace {

HTREEITEM NextItem(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM FirstChild(HWND tree, HTREEITEM parent)
{
    return parent == TVI_ROOT ? NextItem(tree, TVGN_ROOT, nullptr) : NextItem(tree, TVGN_CHILD, parent);
}

std::u16string ItemText(HWND tree, HTREEITEM item, int textChars)
{
    std::vector<char16_t> text(static_cast<std::size_t>(textChars), u'\0');
    TVITEMW read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = text.data();
    read.cchTextMax = textChars;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    return text.data();
}

HTREEITEM AppendItem(HWND tree, HTREEITEM parent, std::u16string text, LPARAM value)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.state = TVIS_EXPANDED;
    insert.item.stateMask = TVIS_EXPANDED;
    insert.item.pszText = text.data();
    insert.item.lParam = value;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

}  // namespace

void InsertTreePath(HWND tree, HTREEITEM parent, std::u16string_view path, LPARAM value, int textChars)
{
    const std::size_t slash = path.find(u'\\');
    const std::u16string component(path.substr(0, slash));
    HTREEITEM found = nullptr;
    for (HTREEITEM child = FirstChild(tree, parent); child != nullptr; child = NextItem(tree, TVGN_NEXT, child))
        if (ItemText(tree, child, textChars) == component) {
            found = child;
            break;
        }
    if (slash == std::u16string_view::npos) {
        if (found == nullptr) {
            AppendItem(tree, parent, component, value);
            return;
        }
        std::u16string text = component;
        TVITEMW change{};
        change.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
        change.hItem = found;
        change.pszText = text.data();
        change.lParam = value;
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
        return;
    }
    if (found == nullptr)
        found = AppendItem(tree, parent, component, kFolderItem);
    InsertTreePath(tree, found, path.substr(slash + 1), value, textChars);
}

HTREEITEM FirstTopLevelItem(HWND tree) { return tree != nullptr ? NextItem(tree, TVGN_ROOT, nullptr) : nullptr; }

HTREEITEM SelectedTreeItem(HWND tree) { return tree != nullptr ? NextItem(tree, TVGN_CARET, nullptr) : nullptr; }

LPARAM TreeItemValue(HWND tree, HTREEITEM item)
{
    TVITEMW read{};
    read.mask = TVIF_PARAM | TVIF_HANDLE;
    read.hItem = item;
    read.lParam = kFolderItem;
    if (item == nullptr || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)))
        return kFolderItem;
    return read.lParam;
}

HTREEITEM FindTreeItem(HWND tree, HTREEITEM from, LPARAM value)
{
    for (HTREEITEM item = from; item != nullptr; item = NextItem(tree, TVGN_NEXT, item)) {
        if (TreeItemValue(tree, item) == value)
            return item;
        if (HTREEITEM below = FindTreeItem(tree, NextItem(tree, TVGN_CHILD, item), value))
            return below;
    }
    return nullptr;
}

HTREEITEM FirstValuedItem(HWND tree, HTREEITEM item)
{
    for (; item != nullptr; item = NextItem(tree, TVGN_CHILD, item))
        if (TreeItemValue(tree, item) != kFolderItem)
            return item;
    return nullptr;
}

void SetTreeItemBold(HWND tree, HTREEITEM item, bool bold)
{
    if (item == nullptr)
        return;
    TVITEMW change{};
    change.mask = TVIF_STATE | TVIF_HANDLE;
    change.hItem = item;
    change.state = bold ? TVIS_BOLD : 0;
    change.stateMask = TVIS_BOLD;
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
}

void DeleteTreeItems(HWND tree)
{
    if (tree != nullptr)
        SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

}  // namespace k7140
