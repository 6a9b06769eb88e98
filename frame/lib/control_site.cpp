#include "lib/control_site.h"

#include "platform/automation/dispatch.h"
#include "platform/com/com_object.h"
#include "platform/ui/active_object.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

class InPlaceFrame : public ComObjectRoot, public IOleInPlaceFrame {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<InPlaceFrame, IOleInPlaceFrame>(),
            InterfaceEntry<InPlaceFrame, IOleInPlaceUIWindow, IOleInPlaceFrame>(),
            InterfaceEntry<InPlaceFrame, IOleWindow, IOleInPlaceFrame>(),
        };
        return map;
    }
    explicit InPlaceFrame(HWND window) : window_(window) {}
    void FinalRelease() { SetThreadActiveObject(nullptr); }

    HRESULT GetWindow(HWND* window) override
    {
        if (window == nullptr)
            return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT GetBorder(LPRECT border) override { return border != nullptr && GetClientRect(window_, border) ? S_OK : E_FAIL; }
    HRESULT RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    // The object made active is the one the frame's loop offers the keys to.
    HRESULT SetActiveObject(IOleInPlaceActiveObject* activeObject, LPCOLESTR) override
    {
        SetThreadActiveObject(activeObject);
        return S_OK;
    }
    HRESULT InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return S_OK; }
    HRESULT SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT RemoveMenus(HMENU) override { return S_OK; }
    HRESULT SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    HWND window_;
};

class ControlSite : public ComObjectRoot,
                    public IOleClientSite,
                    public IOleInPlaceSiteEx,
                    public IOleControlSite,
                    public DispatchImpl<IDispatch> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<ControlSite, IOleClientSite>(),
            InterfaceEntry<ControlSite, IOleInPlaceSiteEx>(),
            InterfaceEntry<ControlSite, IOleInPlaceSite, IOleInPlaceSiteEx>(),
            InterfaceEntry<ControlSite, IOleWindow, IOleInPlaceSiteEx>(),
            InterfaceEntry<ControlSite, IOleControlSite>(),
            InterfaceEntry<ControlSite, IDispatch, DispatchImpl<IDispatch>>(),
        };
        return map;
    }
    ControlSite(HWND window, IOleInPlaceFrame* frame) : window_(window), frame_(frame) {}

    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IOleContainer** container) override
    {
        if (container == nullptr)
            return E_POINTER;
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    HRESULT GetWindow(HWND* window) override
    {
        if (window == nullptr)
            return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                             OLEINPLACEFRAMEINFO* frameInfo) override
    {
        if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr)
            return E_POINTER;
        frame_.CopyTo(frame);
        *document = nullptr;
        GetClientRect(window_, position);
        *clip = *position;
        if (frameInfo != nullptr) {
            frameInfo->fMDIApp = FALSE;
            frameInfo->hwndFrame = window_;
            frameInfo->haccel = nullptr;
            frameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(LPCRECT) override { return S_OK; }
    HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override
    {
        if (noRedraw != nullptr)
            *noRedraw = FALSE;
        return S_OK;
    }
    HRESULT OnInPlaceDeactivateEx(BOOL) override { return S_OK; }
    HRESULT RequestUIActivate() override { return S_OK; }

    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch**) override { return E_NOTIMPL; }
    HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    // The ambient properties a view reads.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        switch (member) {
        case DISPID_AMBIENT_BACKCOLOR:
            result->vt = VT_I4;
            result->lVal = static_cast<LONG>(0x80000000u | COLOR_BTNFACE);
            return S_OK;
        case DISPID_AMBIENT_USERMODE:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        case DISPID_AMBIENT_LOCALEID:
            result->vt = VT_I4;
            result->lVal = static_cast<LONG>(LOCALE_EN_US);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    HWND window_;
    ComPtr<IOleInPlaceFrame> frame_;
};

}  // namespace

ComPtr<IOleClientSite> MakeControlSite(HWND frameWindow, IOleInPlaceFrame* frame)
{
    ComPtr<IOleClientSite> site;
    ComObject<ControlSite>::CreateInstance(IID_PPV_ARGS(site.GetAddressOf()), frameWindow, frame);
    return site;
}

ComPtr<IOleInPlaceFrame> MakeInPlaceFrame(HWND frameWindow)
{
    ComPtr<IOleInPlaceFrame> frame;
    ComObject<InPlaceFrame>::CreateInstance(IID_PPV_ARGS(frame.GetAddressOf()), frameWindow);
    return frame;
}

}  // namespace frame
