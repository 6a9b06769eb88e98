// The Parametrization view's page tree: the pages' titles as paths of folders, and the page
// a selected item shows.
#include "views/parametrization.h"
#include "views/tree_paths.h"
#include "pageframework/task_memory.h"
#include "platform/ui/window.h"

namespace k7140 {
namespace {

// Item texts are read into a buffer of this many characters.
constexpr int kItemTextChars = 1000;

}  // namespace

void Parametrization::InsertPagePath(HWND tree, HTREEITEM parent, std::u16string_view path, LONG index)
{
    InsertTreePath(tree, parent, path, index, kItemTextChars);
}

void Parametrization::ClearTree()
{
    DeleteTreeItems(Tree());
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
        const PageInfoTexts texts(&info);
        if (SUCCEEDED(page->GetPageInfo(&info)) && IsPageApplicable(index))
            InsertPagePath(tree, TVI_ROOT, info.pszTitle == nullptr ? u"" : info.pszTitle, index);
    }
    remembered_ = FirstTopLevelItem();
    SelectTreeItem(remembered_);
}

HTREEITEM Parametrization::FirstTopLevelItem() const { return k7140::FirstTopLevelItem(Tree()); }

void Parametrization::SelectTreeItem(HTREEITEM item)
{
    if (HWND tree = Tree(); tree != nullptr && item != nullptr)
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

HTREEITEM Parametrization::FindPageItem(HTREEITEM from, LONG index) const { return FindTreeItem(Tree(), from, index); }

void Parametrization::OnTreeSelectionChanging(const NMTREEVIEWW&)
{
    SetTreeItemBold(Tree(), SelectedTreeItem(Tree()), false);
}

void Parametrization::OnTreeSelectionChanged(const NMTREEVIEWW& change)
{
    // The pages hidden and shown call the DTM, during which the frame may let the view go,
    // and the user may select another item: that selection has done all of what follows.
    const ComPtr<IUnknown> keep = KeepAlive();
    HWND tree = Tree();
    const HTREEITEM item = change.itemNew.hItem;
    const LPARAM value = TreeItemValue(tree, item);  // no item counts as a folder
    PROPPAGEINFO info{};
    info.cb = sizeof(info);
    const PageInfoTexts texts(&info);
    if (value == kFolderItem) {
        const unsigned showing = BeginShowing(-1);
        ShowForShowing(CurrentPage(), SW_HIDE, showing);
        if (!StillShowing(showing))
            return;
    } else {
        if (!ShowPage(static_cast<LONG>(value)))
            return;
        if (IPropertyPage* page = Page(CurrentPage()); page != nullptr && SUCCEEDED(page->GetPageInfo(&info)))
            currentSize_ = info.size;
        LayoutView();
    }
    SetTreeItemBold(tree, item, true);
    const Buttons& buttons = ViewButtons();
    for (int id : {buttons.ok, buttons.close, buttons.apply, buttons.help})
        DropDefaultStyle(ButtonWindow(id));
    // A folder leaves the status text with the last page's title. Last, since a title the bar
    // could not take for memory ends the handler.
    if (value != kFolderItem)
        statusBar_.ShowTitle(info.pszTitle);
}

}  // namespace k7140
