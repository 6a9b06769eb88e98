// A container's site for one control: the client site, the in-place site (the control is
// activated in the site's window and fills its client area), the control site, and the
// ambient properties a container reports (background and text colour, user mode, locale).
// The ActiveX host window and the frame's container derive their sites from it.
#pragma once

#include <array>

#include "platform/automation/dispatch.h"
#include "platform/com/com_object.h"
#include "platform/ui/ole_control.h"

class ControlSiteBase : public ComObjectRoot, public IOleClientSite, public IOleInPlaceSiteEx, public IOleControlSite {
public:
    template <class T>
    static constexpr std::array<InterfaceMapEntry, 5> ControlSiteEntries()
    {
        return {
            InterfaceEntry<T, IOleClientSite>(),
            InterfaceEntry<T, IOleInPlaceSiteEx>(),
            InterfaceEntry<T, IOleInPlaceSite, IOleInPlaceSiteEx>(),
            InterfaceEntry<T, IOleWindow, IOleInPlaceSiteEx>(),
            InterfaceEntry<T, IOleControlSite>(),
        };
    }

    // IOleClientSite
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT GetContainer(IOleContainer** container) override;
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite(Ex)
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                             OLEINPLACEFRAMEINFO* frameInfo) override;
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(LPCRECT) override { return S_OK; }
    HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    HRESULT OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
    HRESULT RequestUIActivate() override { return S_OK; }

    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch** control) override;
    HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

protected:
    ControlSiteBase() = default;

    // The window the control is activated in.
    virtual HWND SiteWindow() const = 0;
    // The in-place frame the site hands out (a reference is added for the caller).
    virtual HRESULT GetInPlaceFrame(IOleInPlaceFrame** frame) = 0;
    // An ambient property's value, as IDispatch::Invoke with DISPATCH_PROPERTYGET answers it.
    HRESULT GetAmbientProperty(DISPID id, VARIANT* value) const;

    OLE_COLOR backColor_ = 0x80000000u | 15;  // COLOR_BTNFACE
    OLE_COLOR foreColor_ = 0x80000000u | 18;  // COLOR_BTNTEXT
    LCID locale_ = LOCALE_EN_US;
    VARIANT_BOOL userMode_ = VARIANT_TRUE;
};

// An in-place frame without menus, status line or accelerators of its own: what a container
// answers for them. The window, the borders and the active object are the container's.
class PlainInPlaceFrame : public IOleInPlaceFrame {
public:
    HRESULT SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return S_OK; }
    HRESULT SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT RemoveMenus(HMENU) override { return S_OK; }
    HRESULT SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
};
