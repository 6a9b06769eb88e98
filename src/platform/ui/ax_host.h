// The ActiveX host window: a child window whose text names a control (a ProgID or a braced
// CLSID). At creation it creates the control in-process, gives it its client site, hands it
// its initialisation data through IPersistStreamInit::Load (InitNew without data) and
// activates it in place inside itself. A control that cannot be created, or refuses its
// data, leaves the host empty.
//
// The host answers the registered message WM_ATLGETCONTROL with the control's IUnknown (no
// reference added: the host keeps it alive) and WM_ATLGETHOST with its own IUnknown, whose
// IAxWinAmbientDispatch sets the ambient background colour it reports to the control. It
// passes WM_FORWARDMSG (lParam a MSG*) to the control's
// IOleInPlaceActiveObject::TranslateAccelerator and answers 1 when that answers S_OK. At
// WM_DESTROY it deactivates the control, closes it, takes its site back and releases it.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/ui/window.h"

inline constexpr char16_t AXWIN_CLASS[] = u"AtlAxWin";
inline constexpr char16_t WM_ATLGETCONTROL_NAME[] = u"WM_ATLGETCONTROL";
inline constexpr char16_t WM_ATLGETHOST_NAME[] = u"WM_ATLGETHOST";

// The ambient properties the host reports to its control, settable through the host.
struct IAxWinAmbientDispatch : IDispatch {
    static constexpr IID kIid = MakeGuid("{B6EA2051-048A-11D1-82B9-00C04FB9942E}");

    virtual HRESULT put_AllowWindowlessActivation(VARIANT_BOOL allow) = 0;
    virtual HRESULT get_AllowWindowlessActivation(VARIANT_BOOL* allow) = 0;
    virtual HRESULT put_BackColor(DWORD color) = 0;
    virtual HRESULT get_BackColor(DWORD* color) = 0;
    virtual HRESULT put_ForeColor(DWORD color) = 0;
    virtual HRESULT get_ForeColor(DWORD* color) = 0;
    virtual HRESULT put_LocaleID(LCID locale) = 0;
    virtual HRESULT get_LocaleID(LCID* locale) = 0;
    virtual HRESULT put_UserMode(VARIANT_BOOL userMode) = 0;
    virtual HRESULT get_UserMode(VARIANT_BOOL* userMode) = 0;
    virtual HRESULT put_DisplayAsDefault(VARIANT_BOOL asDefault) = 0;
    virtual HRESULT get_DisplayAsDefault(VARIANT_BOOL* asDefault) = 0;
    virtual HRESULT put_Font(IDispatch* font) = 0;
    virtual HRESULT get_Font(IDispatch** font) = 0;
    virtual HRESULT put_MessageReflect(VARIANT_BOOL reflect) = 0;
    virtual HRESULT get_MessageReflect(VARIANT_BOOL* reflect) = 0;
    virtual HRESULT get_ShowGrabHandles(VARIANT_BOOL* show) = 0;
    virtual HRESULT get_ShowHatching(VARIANT_BOOL* show) = 0;
    virtual HRESULT put_DocHostFlags(DWORD flags) = 0;
    virtual HRESULT get_DocHostFlags(DWORD* flags) = 0;
    virtual HRESULT put_DocHostDoubleClickFlags(DWORD flags) = 0;
    virtual HRESULT get_DocHostDoubleClickFlags(DWORD* flags) = 0;
    virtual HRESULT put_AllowContextMenu(VARIANT_BOOL allow) = 0;
    virtual HRESULT get_AllowContextMenu(VARIANT_BOOL* allow) = 0;
    virtual HRESULT put_AllowShowUI(VARIANT_BOOL allow) = 0;
    virtual HRESULT get_AllowShowUI(VARIANT_BOOL* allow) = 0;
    virtual HRESULT put_OptionKeyPath(BSTR path) = 0;
    virtual HRESULT get_OptionKeyPath(BSTR* path) = 0;
};

// The control a host window holds (through WM_ATLGETCONTROL), with a reference added;
// E_FAIL for a window that is no host or an empty one.
HRESULT AtlAxGetControl(HWND host, IUnknown** control);
// The host object of a host window (through WM_ATLGETHOST), with a reference added.
HRESULT AtlAxGetHost(HWND host, IUnknown** hostObject);
