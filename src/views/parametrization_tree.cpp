// The Parametrization view's page tree: the pages' titles as paths of folders, and the page
// a selected item shows.
#include <string>

#include "views/parametrization.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// Item texts are read into a buffer of this many characters.
constexpr int kItemTextChars = 1000;
// The item value of a folder.
constexpr LPARAM kFolder = -1;

HTREEITEM NextItem(HWND tree, UINT relation, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The first child of parent; the first top-level item for the root.
HTREEITEM FirstChild(HWND tree, HTREEITEM parent)
{
    return parent == TVI_ROOT ? NextItem(tree, TVGN_ROOT, nullptr) : NextItem(tree, TVGN_CHILD, parent);
}

std::u16string ItemText(HWND tree, HTREEITEM item)
{
    char16_t text[kItemTextChars] = {};
    TVITEMW read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = kItemTextChars;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    return text;
}

LPARAM ItemValue(HWND tree, HTREEITEM item)
{
    TVITEMW read{};
    read.mask = TVIF_PARAM | TVIF_HANDLE;
    read.hItem = item;
    read.lParam = kFolder;
    if (item == nullptr || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)))
        return kFolder;
    return read.lParam;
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

void SetBold(HWND tree, HTREEITEM item, bool bold)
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

}  // namespace

void Parametrization::InsertPagePath(HWND tree, HTREEITEM parent, std::u16string_view path, LONG index)
{
    const std::size_t slash = path.find(u'\\');
    const std::u16string component(path.substr(0, slash));
    HTREEITEM found = nullptr;
    for (HTREEITEM child = FirstChild(tree, parent); child != nullptr; child = NextItem(tree, TVGN_NEXT, child))
        if (ItemText(tree, child) == component) {
            found = child;
            break;
        }
    if (slash == std::u16string_view::npos) {
        if (found == nullptr) {
            AppendItem(tree, parent, component, index);
            return;
        }
        // A folder of the same path becomes the page's item.
        std::u16string text = component;
        TVITEMW change{};
        change.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
        change.hItem = found;
        change.pszText = text.data();
        change.lParam = index;
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
        return;
    }
    if (found == nullptr)
        found = AppendItem(tree, parent, component, kFolder);
    InsertPagePath(tree, found, path.substr(slash + 1), index);
}

void Parametrization::ClearTree()
{
    if (HWND tree = Tree())
        SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    remembered_ = nullptr;
}

void Parametrization::BuildPageTree()
{
    HWND tree = Tree();
    if (tree == nullptr || !DtmInterface<IParameterAccess2>())
        return;
    for (LONG index = 0; index < PageCount(); ++index) {
        IPropertyPage* page = Page(index);
        if (page == nullptr)
            continue;
        PROPPAGEINFO info{};
        info.cb = sizeof(info);
        if (SUCCEEDED(page->GetPageInfo(&info)) && IsPageApplicable(index))
            InsertPagePath(tree, TVI_ROOT, info.pszTitle == nullptr ? u"" : info.pszTitle, index);
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
    remembered_ = FirstTopLevelItem();
    SelectTreeItem(remembered_);
}

HTREEITEM Parametrization::FirstTopLevelItem() const
{
    HWND tree = Tree();
    return tree != nullptr ? NextItem(tree, TVGN_ROOT, nullptr) : nullptr;
}

void Parametrization::SelectTreeItem(HTREEITEM item)
{
    if (HWND tree = Tree(); tree != nullptr && item != nullptr)
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

HTREEITEM Parametrization::FindPageItem(HTREEITEM from, LONG index) const
{
    HWND tree = Tree();
    for (HTREEITEM item = from; item != nullptr; item = NextItem(tree, TVGN_NEXT, item)) {
        if (ItemValue(tree, item) == index)
            return item;
        if (HTREEITEM below = FindPageItem(NextItem(tree, TVGN_CHILD, item), index))
            return below;
    }
    return nullptr;
}

void Parametrization::OnTreeSelectionChanging(const NMTREEVIEWW&)
{
    HWND tree = Tree();
    SetBold(tree, NextItem(tree, TVGN_CARET, nullptr), false);
}

void Parametrization::OnTreeSelectionChanged(const NMTREEVIEWW& change)
{
    HWND tree = Tree();
    const HTREEITEM item = change.itemNew.hItem;
    const LPARAM value = ItemValue(tree, item);  // no item counts as a folder
    if (value == kFolder) {
        if (IPropertyPage* shown = Page(CurrentPage()))
            shown->Show(SW_HIDE);
    } else {
        ShowPage(static_cast<LONG>(value));
        PROPPAGEINFO info{};
        info.cb = sizeof(info);
        if (IPropertyPage* page = Page(CurrentPage()); page != nullptr && SUCCEEDED(page->GetPageInfo(&info)))
            currentSize_ = info.size;
        LayoutView();
        // A folder leaves the status text with the last page's title.
        statusBar_.ShowTitle(info.pszTitle);
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
    SetBold(tree, item, true);
    const Buttons& buttons = ViewButtons();
    for (int id : {buttons.ok, buttons.close, buttons.apply, buttons.help})
        DropDefaultStyle(ButtonWindow(id));
}

}  // namespace k7140
