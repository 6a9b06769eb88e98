// The TableView's group tree, buttons and keys.
#include "interfaces/ITranslationSource.h"
#include "platform/automation/format.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "views/table_view.h"
#include "views/tree_paths.h"

namespace k7140 {
namespace {

constexpr int kItemTextChars = 10000;

bool InRange(UINT value, UINT first, UINT last) { return value >= first && value <= last; }

DWORD HeldModifiers()
{
    DWORD modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        modifiers |= KEYMOD_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        modifiers |= KEYMOD_CONTROL;
    if (GetKeyState(VK_MENU) < 0)
        modifiers |= KEYMOD_ALT;
    return modifiers;
}

}  // namespace

void TableView::TranslateGroupTitle(TableGroup& group)
{
    ComPtr<ITranslationSource> translation = DtmInterface<ITranslationSource>();
    if (!translation)
        return;
    const std::string digits = std::to_string(static_cast<ULONG>(group.index));
    ScopedBstr path(u"localization/StringList/TreeGroup_" + std::u16string(digits.begin(), digits.end()));
    ScopedBstr text;
    VARIANT_BOOL found = VARIANT_FALSE;
    if (SUCCEEDED(translation->GetLocaleText(path.Get(), text.Receive(), &found)) && found != VARIANT_FALSE)
        group.title = std::u16string(text.View());
}

void TableView::BuildTree()
{
    HWND tree = Tree();
    DeleteTreeItems(tree);
    remembered_ = nullptr;
    for (TableGroup& group : groups_)
        TranslateGroupTitle(group);
    if (!treeBuilt_ || tree == nullptr)
        return;
    for (const TableGroup& group : groups_)
        InsertTreePath(tree, TVI_ROOT, group.title, group.index, kItemTextChars);
    remembered_ = FirstTopLevelItem(tree);
    if (remembered_ != nullptr)
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(remembered_));
}

LONG TableView::FindSelectedGroup()
{
    HWND tree = Tree();
    const HTREEITEM selected = SelectedTreeItem(tree);
    const HTREEITEM found = FirstValuedItem(tree, selected);
    if (found == nullptr)
        return -1;
    // A folder shows the group of its first group item, which the tree then selects.
    if (found != selected)
        Done(PostMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found)));
    return static_cast<LONG>(TreeItemValue(tree, found));
}

void TableView::OnSelectionChanged(HTREEITEM item)
{
    // Filling the grid calls the DTM and the grid, during which the frame may let the view go,
    // and the user may select another item: that selection has done all of what follows.
    const ComPtr<IUnknown> keep = KeepAlive();
    const LONG group = FindSelectedGroup();
    if (group >= 0)
        FillGrid(group);
    if (SelectedTreeItem(Tree()) != item)
        return;
    SetTreeItemBold(Tree(), item, true);
    const Buttons& buttons = ViewButtons();
    for (int id : {buttons.ok, buttons.close, buttons.apply, buttons.help})
        DropDefaultStyle(ButtonWindow(id));
}

bool TableView::ProcessViewMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (change == nullptr || static_cast<int>(change->hdr.idFrom) != kTreeId)
            return false;
        if (change->hdr.code == TVN_SELCHANGING) {
            SetTreeItemBold(Tree(), SelectedTreeItem(Tree()), false);
            result = FALSE;
            return true;
        }
        if (change->hdr.code == TVN_SELCHANGED) {
            if (treeBuilt_)
                OnSelectionChanged(change->itemNew.hItem);
            result = 0;
            return true;
        }
        return false;
    }
    case WM_COMMAND: {
        // The buttons act on a click only, not on their other notifications.
        if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED)
            return false;
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case kViewOkId: OnOk(); break;
        case kViewCancelId: OnCancel(); break;
        case kViewApplyId: OnApply(); break;
        default: return false;
        }
        result = 0;
        return true;
    }
    case WM_HELP:
        result = TRUE;  // each group has its help key; no help is shown
        return true;
    default:
        return false;
    }
}

void TableView::OnOk()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy())
        return;
    if (ApplyTableChanges() == S_OK)
        PostCloseRequest();
}

void TableView::OnCancel()
{
    if (Busy())
        return;
    PostCloseRequest();
}

void TableView::OnApply()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy())
        return;
    ApplyTableChanges();
}

HRESULT TableView::TranslateAccelerator(MSG* msg)
{
    return ComBoundary([&]() -> HRESULT {
        if (msg == nullptr)
            return S_FALSE;
        if (!InRange(msg->message, WM_KEYFIRST, WM_KEYLAST) && !InRange(msg->message, WM_MOUSEMOVE, WM_MOUSEWHEEL))
            return S_FALSE;
        HWND view = Window();
        HWND focus = GetFocus();
        if (view == nullptr || focus == nullptr || (focus != view && !IsChild(view, focus)))
            return S_FALSE;
        const ComPtr<IUnknown> keep = KeepAlive();
        HWND child = focus;
        while (child != view && GetParent(child) != view)
            child = GetParent(child);
        if (child != view && SendMessageW(child, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg)) == 1)
            return S_OK;
        bool navigation = true;
        if (msg->message == WM_KEYDOWN) {
            if (msg->wParam == VK_ESCAPE) {
                if (!Busy())
                    PostCloseRequest();
                return S_OK;
            }
            navigation = msg->wParam != VK_CANCEL && msg->wParam != VK_EXECUTE;
        }
        if (navigation && msg->message == WM_CHAR &&
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) == 0)
            navigation = false;
        if (navigation && IsDialogMessageW(view, msg))
            return S_OK;
        ComPtr<IOleControlSite> site;
        if (ClientSite() == nullptr || FAILED(ClientSite()->QueryInterface(IID_PPV_ARGS(site.GetAddressOf()))))
            return S_FALSE;
        return site->TranslateAccelerator(msg, HeldModifiers()) == S_OK ? S_OK : S_FALSE;
    });
}

}  // namespace k7140
