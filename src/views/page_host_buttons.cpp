// The page host's buttons and tabs: OK applies and closes, Close closes, Apply applies,
// Help shows nothing; the tab control switches the page shown.
#include "views/page_host.h"

#include <algorithm>
#include <vector>

#include "pageframework/information_page.h"
#include "pageframework/parameter_page.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace k7140 {

bool PageHost::ProcessViewMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_HELP:
        result = TRUE;  // consumed; help shows nothing
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(static_cast<DWORD>(wParam));
        if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED || id == 0)
            return false;
        const Buttons& buttons = ViewButtons();
        if (id == buttons.ok)
            OnOk();
        else if (id == buttons.close)
            OnClose();
        else if (id == buttons.apply)
            OnApply();
        else if (id == buttons.help)
            OnHelp();
        else
            return false;
        result = 0;
        return true;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr || tabControlId_ == 0 || static_cast<int>(header->idFrom) != tabControlId_)
            return false;
        if (header->code == TCN_SELCHANGING) {
            result = OnTabChanging() ? TRUE : FALSE;
            return true;
        }
        if (header->code == TCN_SELCHANGE) {
            OnTabChanged();
            result = 0;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

PageHost::PagesApplied PageHost::ApplyDirtyPages(PageRun run)
{
    // A run that throws has failed at the first page still dirty (none when every page was
    // stored before it threw).
    PagesApplied applied;
    const bool ran = CallbackBoundary(false, [&]() -> bool {
        applied = ApplyEachDirtyPage(run);
        return true;
    });
    if (!ran)
        applied.failed = FirstDirtyPage();
    return applied;
}

PageHost::PagesApplied PageHost::ApplyEachDirtyPage(PageRun run)
{
    PagesApplied applied;
    std::vector<LONG> failed;
    // The page list is emptied only when the view goes, which the busy guard of every caller
    // holds off, so page stays valid across its Apply.
    for (LONG index = 0; index < PageCount(); ++index)
        if (ComPtr<IWaitingChoices> choices = WaitingChoicesOf(index))
            choices->NoteWaitingChoices();
    bool stopped = false;
    for (LONG index = 0; index < PageCount() && !stopped; ++index) {
        IPropertyPage* page = Page(index);
        if (page == nullptr || page->IsPageDirty() != S_OK)
            continue;
        ComPtr<IWaitingChoices> choices;
        if (run == PageRun::LettingGo)
            choices = WaitingChoicesOf(index);
        const HRESULT answer = choices ? choices->StoreWhatCanBeStored() : page->Apply();
        if (answer == S_OK)
            continue;
        // S_FALSE: the user edited the page while it was written; it keeps the edit, dirty.
        if (answer == S_FALSE) {
            if (applied.edited < 0)
                applied.edited = index;
        } else {
            failed.push_back(index);
            if (applied.failed < 0)
                applied.failed = index;
        }
        stopped = run == PageRun::StopAtFailure;
    }
    // A page stored earlier in the run is dirty again when the user edited it while a later
    // one was written. A view that goes cannot show a failed page: what the user edited there
    // meanwhile is stored by the next run.
    for (LONG index = 0; index < PageCount() && applied.edited < 0 && !stopped; ++index)
        if (IPropertyPage* page = Page(index); page != nullptr && page->IsPageDirty() == S_OK &&
                                               (std::ranges::find(failed, index) == failed.end() ||
                                                (run == PageRun::LettingGo && EditedSinceNoted(index))))
            applied.edited = index;
    for (LONG index = 0; index < PageCount(); ++index)
        if (ComPtr<IWaitingChoices> choices = WaitingChoicesOf(index);
            choices && choices->RefuseLockedChoices() == S_OK && applied.refused < 0)
            applied.refused = index;
    return applied;
}

ComPtr<IWaitingChoices> PageHost::WaitingChoicesOf(LONG index) const
{
    ComPtr<IWaitingChoices> choices;
    if (IPropertyPage* page = Page(index))
        page->QueryInterface(IID_PPV_ARGS(choices.GetAddressOf()));
    return choices;
}

bool PageHost::EditedSinceNoted(LONG index) const
{
    const ComPtr<IWaitingChoices> choices = WaitingChoicesOf(index);
    return choices && choices->EditedSinceNoted() == S_OK;
}

LONG PageHost::FirstDirtyPage() const
{
    for (LONG index = 0; index < PageCount(); ++index)
        if (IPropertyPage* page = Page(index); page != nullptr && page->IsPageDirty() == S_OK)
            return index;
    return -1;
}

bool PageHost::ApplyChanges(PagesApplied* applied)
{
    *applied = PagesApplied{};
    BusyScope busy(*this);
    const unsigned since = EditCount();
    if (FAILED(ValidateAll()))
        return false;
    // The map's rows keep their place; each row's flags are read as the writes before it left them.
    for (const ParameterMapRow& row : map_.Rows())
        if (row.stateFlags & kRowModified)
            ApplyParameterById(row.parameterId);
    if (EditPendingSince(since))
        return false;
    EnableApplyButton(FALSE);
    // Let go by the frame (its detach's question answered Yes), the view cannot stay open over
    // what is left: every page that can be is stored, and once more an edit made meanwhile,
    // whether or not another page failed.
    const bool lettingGo = noCloseRequest_;
    *applied = ApplyDirtyPages(lettingGo ? PageRun::LettingGo : PageRun::StopAtFailure);
    if (lettingGo && applied->edited >= 0) {
        const LONG refused = applied->refused;
        *applied = ApplyDirtyPages(PageRun::LettingGo);
        if (applied->refused < 0)
            applied->refused = refused;
    }
    // A page edited while it was written was dirty already and told the view nothing new:
    // Apply goes back on for the edit.
    if (applied->failed < 0 && applied->edited >= 0)
        AfterFailedApply(ButtonWindow(ViewButtons().apply));
    return applied->Stored();
}

void PageHost::OnOk()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy())
        return;
    RunOk();
}

void PageHost::RunOk()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    closeInProgress_ = true;
    if (applyAllowed_) {
        PagesApplied applied;
        bool stored = false;
        {
            // A release the frame asks for meanwhile is carried out as this scope ends: by then
            // an OK that keeps the view open is no close in progress, so that the frame's close
            // asks about what the pages still hold.
            BusyScope busy(*this);
            stored = ApplyChanges(&applied);
            if (!stored && !noCloseRequest_)
                closeInProgress_ = false;
        }
        if (!stored) {
            if (applied.Shown() >= 0 && !Released())
                ShowStoppedPage(applied.Shown());
            return;  // the view stays open, its pages attached
        }
        closeStoredPages_ = true;
    }
    ReleasePages();
    if (!noCloseRequest_)
        PostCloseRequest();
}

void PageHost::ShowStoppedPage(LONG index)
{
    BusyScope showing(*this);
    ShowFailedPage(index);
}

void PageHost::OnClose()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy())
        return;
    // Only a close that goes ahead is a close in progress: a Close, Escape or Enter on a
    // button the user cannot use (hidden by the frame or the layout, disabled) does nothing,
    // and the frame's later close still asks about the pages.
    if (!Usable(ButtonWindow(ViewButtons().close)))
        return;
    if (BeforeClose())
        CloseNow();
}

void PageHost::CloseNow()
{
    closeInProgress_ = true;
    SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ButtonWindow(ViewButtons().close)), TRUE);
    ReleasePages();
    if (!noCloseRequest_)
        PostCloseRequest();
}

void PageHost::OnApply()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy())
        return;
    HWND button = ButtonWindow(ViewButtons().apply);
    if (!Usable(button))
        return;
    SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
    if (GetFocus() != button)
        return;
    PagesApplied applied;
    if (applyAllowed_ && !ApplyChanges(&applied)) {
        // A choice that one of the writes made read-only is shown, with its page.
        if (applied.refused >= 0 && !Released())
            ShowStoppedPage(applied.refused);
        AfterFailedApply(button);
        return;
    }
    if (GetKeyState(VK_RETURN) >= 0)
        RestorePageFocus();
    if (GetFocus() == nullptr && FocusRestoreParent() != nullptr)
        SetFocus(FocusRestoreParent());
    EnableWindow(button, FALSE);
    DropDefaultStyle(button);
}

void PageHost::OnHelp()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy())
        return;
    HWND button = ButtonWindow(ViewButtons().help);
    if (!Usable(button))
        return;
    // Help shows nothing: the current page's help information is not used.
    RestorePageFocus();
}

void PageHost::RestorePageFocus()
{
    HWND parent = FocusRestoreParent();
    if (parent == nullptr)
        return;
    const WPARAM command = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(parent)), kRestoreFocusNotification);
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_COMMAND, command, 0);
}

}  // namespace k7140
