// The views' window, buttons, colours and busy guard.
#include "views/view_base.h"

#include <utility>

#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IUserInterfaceServices.h"
#include "pageframework/control_kinds.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

void SetButtonType(HWND button, DWORD type)
{
    SendMessageW(button, BM_SETSTYLE, (StyleOf(button) & ~BS_TYPEMASK) | type, TRUE);
}

}  // namespace

ViewBase::ViewBase(const DialogTemplate& dialog, HINSTANCE resources, std::span<const ParameterMapRow> rows,
                   std::span<const ControlName> controlNames)
    : CompositeControlBase(dialog, resources), PageFramework(rows), resources_(resources), controlNames_(controlNames)
{
}

ViewBase::~ViewBase() = default;

void ViewBase::FinalRelease() { CompositeControlBase::FinalRelease(); }

bool ViewBase::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    return CallbackBoundary(false, [&]() -> bool {
        if (message == kCloseRequest) {
            OnCloseRequest();
            result = 1;
            return true;
        }
        if (ProcessViewMessage(window, message, wParam, lParam, result))
            return true;
        switch (message) {
        case WM_MOUSEACTIVATE:
            result = OnMouseActivate(window);
            return true;
        case WM_HELP:
            result = TRUE;  // help shows nothing
            return true;
        case WM_CTLCOLORDLG:
            return false;  // the view's background brush
        case WM_CTLCOLORSTATIC:
            // The framework colours its rows' statics; every other static takes the background.
            return ProcessFrameworkMessage(window, message, wParam, lParam, result) && result != 0;
        default:
            return ProcessFrameworkMessage(window, message, wParam, lParam, result);
        }
    });
}

bool ViewBase::ProcessViewMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT ViewBase::OnMouseActivate(HWND window)
{
    bool userMode = false;
    if (!GetAmbientUserMode(&userMode) || userMode) {
        HWND parent = GetParent(window);
        RECT position{};
        GetWindowRect(window, &position);
        MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&position), 2);
        DoVerb(OLEIVERB_UIACTIVATE, nullptr, ClientSite(), 0, parent, &position);
    }
    HWND top = GetParent(GetParent(window));
    if (top != nullptr)
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return MA_ACTIVATE;
}

HRESULT ViewBase::OnAmbientPropertyChange(DISPID id)
{
    return ComBoundary([&]() -> HRESULT {
        if (id != DISPID_AMBIENT_BACKCOLOR)
            return S_OK;
        COLORREF color = GetSysColor(COLOR_BTNFACE);
        OleTranslateColor(0x80000000u | COLOR_BTNFACE, nullptr, &color);
        const HRESULT hr = SetBackgroundColor(color);
        if (FAILED(hr))
            return hr;
        SetHostedBackground(color);
        FireViewChange();
        return S_OK;
    });
}

void ViewBase::SetHostedBackground(COLORREF color)
{
    HWND window = Window();
    if (window == nullptr)
        return;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lParam) -> BOOL {
            return CallbackBoundary(TRUE, [&]() -> BOOL {
                ComPtr<IUnknown> host;
                ComPtr<IAxWinAmbientDispatch> ambient;
                if (SUCCEEDED(AtlAxGetHost(child, host.GetAddressOf())) && SUCCEEDED(host.As(&ambient)))
                    ambient->put_BackColor(static_cast<DWORD>(lParam));
                return TRUE;
            });
        },
        static_cast<LPARAM>(color));
}

HRESULT ViewBase::Translate(LONG languageId)
{
    return ComBoundary([&]() -> HRESULT { return TranslateControls(languageId, controlNames_); });
}

HRESULT ViewBase::SetDirty(BOOL dirty)
{
    dirty_ = dirty != FALSE;
    return S_OK;
}

LRESULT ViewBase::OnControlChange(WORD code, WORD controlId, HWND control, BOOL& handled)
{
    if (refreshingAll_ || fillingControls_)
        return 0;
    const LRESULT result = PageFramework::OnControlChange(code, controlId, control, handled);
    EnableApplyButton(TRUE);
    return result;
}

void ViewBase::EnableApplyButton(BOOL enable)
{
    if (ApplyButtonId() == 0)
        return;
    HWND button = DialogItem(ApplyButtonId());
    if (button == nullptr)
        return;
    EnableWindow(button, enable);
    if (enable)
        return;
    DropDefaultStyle(button);
    HWND next = GetNextDlgTabItem(Window(), button, FALSE);
    if (next != nullptr && GetFocus() == button)
        SetFocus(next);
}

bool ViewBase::Usable(HWND button) { return button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button); }

void ViewBase::DropDefaultStyle(HWND button)
{
    if (button == nullptr)
        return;
    if (IsDefaultPushButtonStyle(StyleOf(button)))
        SetButtonType(button, BS_PUSHBUTTON);
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE);
}

void ViewBase::ApplyDefaultButtonRule()
{
    for (int id : {buttons_.ok, buttons_.close, buttons_.apply, buttons_.help}) {
        HWND button = ButtonWindow(id);
        if (!Usable(button))
            continue;
        SetButtonType(button, BS_DEFPUSHBUTTON);
        RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE);
        return;
    }
}

void ViewBase::FocusFirstButton()
{
    for (int id : {buttons_.ok, buttons_.close, buttons_.apply, buttons_.help}) {
        HWND button = ButtonWindow(id);
        if (Usable(button)) {
            SetFocus(button);
            return;
        }
    }
}

void ViewBase::PostCloseRequest()
{
    if (Busy()) {
        closeRequestHeld_ = true;
        return;
    }
    // A request that could not be posted fails its handler, as running out of memory there would.
    if (Window() != nullptr)
        Done(PostMessageW(Window(), kCloseRequest, 0, reinterpret_cast<LPARAM>(this)));
}

void ViewBase::OnCloseRequest()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    if (Busy()) {
        closeRequestHeld_ = true;  // carried out when the apply has ended
        return;
    }
    ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>();
    if (!services)
        return;
    VARIANT_BOOL closed = VARIANT_FALSE;
    ScopedBstr id(invokeId_);
    services->CloseUserInterface(id.Get(), &closed);
}

bool ViewBase::DataSetLocked() const
{
    ComPtr<IQuortex_6620_Revision_2> dtm = DtmObjectInterface<IQuortex_6620_Revision_2>();
    LONG locked = 0;
    if (!dtm)
        return false;
    const HRESULT hr = dtm->GetLockState(&locked);
    ThrowOnMemoryFailure(hr);  // the lock shown would be a guess
    return SUCCEEDED(hr) && locked != 0;
}

void ViewBase::EnableDtmFunction(LONG functionId, BOOL enable)
{
    if (ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>())
        services->EnableFunction(functionId, enable);
}

void ViewBase::HoldDtmFunctionOff(LONG functionId)
{
    ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>();
    if (!services)
        return;
    ULONG views = 0;
    if (heldFunction_ == 0) {
        const HRESULT counted = services->CountFunctionViews(functionId, 1, &views);
        ThrowOnMemoryFailure(counted);
        if (counted == S_OK)
            heldFunction_ = functionId;
    }
    // A function left on for want of memory fails the attach; its detach gives the count back.
    ThrowOnMemoryFailure(services->EnableFunction(functionId, FALSE));
}

bool ViewBase::ReleaseDtmFunction()
{
    const LONG functionId = std::exchange(heldFunction_, 0);
    ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>();
    ULONG views = 0;
    return functionId != 0 && services && services->CountFunctionViews(functionId, -1, &views) == S_OK && views == 0;
}

bool ViewBase::DtmFunctionHeldByOthers(LONG functionId) const
{
    ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>();
    ULONG views = 0;
    return services && SUCCEEDED(services->CountFunctionViews(functionId, 0, &views)) && views > 0;
}

ViewBase::BusyScope::BusyScope(ViewBase& view) : view_(view), keep_(view.KeepAlive()) { ++view_.busy_; }

// What waited for the end (a release, a close) goes as far as it can: the scope's end cannot
// throw.
ViewBase::BusyScope::~BusyScope()
{
    CallbackBoundary([&] { view_.EndBusy(); });
}

void ViewBase::EndBusy()
{
    if (--busy_ > 0)
        return;
    const bool close = std::exchange(closePending_, false);
    if (releasePending_) {
        // The frame let the view go during the apply; it ends its work now, before the
        // handler's reference goes.
        releasePending_ = false;
        closeRequestHeld_ = false;
        // A release that throws has failed as any other: the close below still goes ahead.
        ComBoundary([&]() -> HRESULT { return ReleaseFromDtm(); });
    } else if (closeRequestHeld_) {
        closeRequestHeld_ = false;
        PostCloseRequest();
    }
    if (close)
        CompositeControlBase::Close(OLECLOSE_NOSAVE);
}

HRESULT ViewBase::Close(DWORD saveOption)
{
    return ComBoundary([&]() -> HRESULT {
        if (Busy()) {
            closePending_ = true;
            return S_OK;
        }
        return CompositeControlBase::Close(saveOption);
    });
}

}  // namespace k7140
