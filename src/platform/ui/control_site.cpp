#include "platform/ui/control_site.h"

#include "platform/ui/window.h"

HRESULT ControlSiteBase::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker != nullptr)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSiteBase::GetContainer(IOleContainer** container)
{
    if (container == nullptr)
        return E_POINTER;
    *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT ControlSiteBase::GetWindow(HWND* window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = SiteWindow();
    return *window != nullptr ? S_OK : E_FAIL;
}

HRESULT ControlSiteBase::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                          LPRECT clip, OLEINPLACEFRAMEINFO* frameInfo)
{
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr)
        return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    GetInPlaceFrame(frame);
    GetClientRect(SiteWindow(), position);
    *clip = *position;
    if (frameInfo != nullptr) {
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = GetAncestor(SiteWindow(), GA_ROOT);
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT ControlSiteBase::OnInPlaceActivateEx(BOOL* noRedraw, DWORD)
{
    if (noRedraw != nullptr)
        *noRedraw = FALSE;
    return OnInPlaceActivate();
}

HRESULT ControlSiteBase::GetExtendedControl(IDispatch** control)
{
    if (control != nullptr)
        *control = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSiteBase::GetAmbientProperty(DISPID id, VARIANT* value) const
{
    if (value == nullptr)
        return E_POINTER;
    VariantInit(value);
    switch (id) {
    case DISPID_AMBIENT_BACKCOLOR:
    case DISPID_AMBIENT_FORECOLOR:
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(id == DISPID_AMBIENT_BACKCOLOR ? backColor_ : foreColor_);
        return S_OK;
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_UIDEAD:
        value->vt = VT_BOOL;
        value->boolVal = id == DISPID_AMBIENT_USERMODE ? userMode_ : VARIANT_FALSE;
        return S_OK;
    case DISPID_AMBIENT_LOCALEID:
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(locale_);
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
