// Tree-view items made from paths ("A\B\C": folder A, folder B under it, item C under B),
// as the Parametrization view's page tree and the TableView's group tree hold them. Every
// item carries a value: a page or group index, -1 for a folder.
#pragma once

#include <string_view>

#include "platform/ui/commctrl.h"

namespace k7140 {

inline constexpr LPARAM kFolderItem = -1;

// Inserts path under parent (TVI_ROOT for the top level): components are matched with the
// children's whole texts, case-sensitive, read into textChars characters; folders are made
// as needed (expanded); the last component's item takes value, and a folder of that path
// becomes that item.
void InsertTreePath(HWND tree, HTREEITEM parent, std::u16string_view path, LPARAM value, int textChars);

HTREEITEM FirstTopLevelItem(HWND tree);
HTREEITEM SelectedTreeItem(HWND tree);
// The value of an item; kFolderItem for none.
LPARAM TreeItemValue(HWND tree, HTREEITEM item);
// The first item below and after from (depth first) whose value is value.
HTREEITEM FindTreeItem(HWND tree, HTREEITEM from, LPARAM value);
// The first item from item down through first children whose value is not a folder's.
HTREEITEM FirstValuedItem(HWND tree, HTREEITEM item);
void SetTreeItemBold(HWND tree, HTREEITEM item, bool bold);
void DeleteTreeItems(HWND tree);

}  // namespace k7140
