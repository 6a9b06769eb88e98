#include "views/status_bar_panes.h"

#include <new>

#include "platform/automation/scoped_bstr.h"
#include "platform/system/function_boundary.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/window.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

constexpr LONG kStatePane = 1;
constexpr LONG kLockPane = 2;
constexpr LONG kTitlePane = 0x10000;
constexpr LONG kMakerPane = 0x20000;
constexpr LONG kMakerPaneWidth = 80;

// The DTM states the state pane tells apart.
constexpr LONG kGoingOnline = 10;
constexpr LONG kOnline = 12;
constexpr LONG kGoingOffline = 11;

LONG StatePicture(LONG state)
{
    switch (state) {
    case kGoingOnline: return 1;
    case kOnline: return 2;
    case kGoingOffline: return 3;
    default: return 4;
    }
}

LONG LockPicture(LONG state, bool locked)
{
    if (state == kOnline)
        return locked ? 4 : 3;
    return locked ? 2 : 1;
}

}  // namespace

void StatusBarPanes::Create(HWND parent, HINSTANCE module)
{
    Destroy();
    if (parent == nullptr)
        return;
    // A host the window layer could not make (it fails as a whole when the control could not
    // be made for memory) is the view's own failure; a control that is not installed leaves
    // an empty host and no panes.
    window_ = Made(CreateWindowExW(0, AXWIN_CLASS, kStatusBarProgId, WS_CHILD | WS_VISIBLE, 10, 10, 10,
                                   kStatusBarHeight, parent, nullptr, module, nullptr));
    try {
        ComPtr<IStatusBar> bar = Bar();
        if (!bar)
            return;
        ThrowOnMemoryFailure(bar->SetPanes(kStatePane | kLockPane | kTitlePane | kMakerPane));
        ThrowOnMemoryFailure(bar->SetPaneWidth(kMakerPane, 0, kMakerPaneWidth));
        ScopedBstr maker(u"Norvel");
        ThrowOnMemoryFailure(bar->SetPaneText(kMakerPane, Made(maker.Get())));
        ThrowOnMemoryFailure(bar->SetPaneState(kStatePane, 4));
        ThrowOnMemoryFailure(bar->SetPaneState(kLockPane, 1));
    } catch (const std::bad_alloc&) {
        // A bar without its panes is not left in the view.
        Destroy();
        throw;
    }
}

void StatusBarPanes::Destroy()
{
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
    window_ = nullptr;
}

ComPtr<IStatusBar> StatusBarPanes::Bar() const
{
    ComPtr<IStatusBar> bar;
    ComPtr<IUnknown> control;
    if (window_ != nullptr && SUCCEEDED(AtlAxGetControl(window_, control.GetAddressOf())))
        control.As(&bar);
    return bar;
}

// The panes' updates answer the control's failure for memory as the view's own (thrown, for
// the caller's boundary); its other refusals leave the pane as it was.
void StatusBarPanes::ShowState(LONG state, bool locked)
{
    if (ComPtr<IStatusBar> bar = Bar()) {
        ThrowOnMemoryFailure(bar->SetPaneState(kStatePane, StatePicture(state)));
        ThrowOnMemoryFailure(bar->SetPaneState(kLockPane, LockPicture(state, locked)));
    }
}

void StatusBarPanes::ShowLock(LONG state, bool locked)
{
    if (ComPtr<IStatusBar> bar = Bar())
        ThrowOnMemoryFailure(bar->SetPaneState(kLockPane, LockPicture(state, locked)));
}

void StatusBarPanes::ShowTitle(LPCOLESTR title)
{
    if (ComPtr<IStatusBar> bar = Bar()) {
        ScopedBstr text(title == nullptr ? u"" : title);
        ThrowOnMemoryFailure(bar->SetPaneText(kTitlePane, Made(text.Get())));
    }
}

}  // namespace k7140
