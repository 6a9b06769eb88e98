#include "lib/control_site.h"

#include "platform/automation/dispatch.h"
#include "platform/com/com_object.h"
#include "platform/ui/active_object.h"
#include "platform/ui/composite_control.h"
#include "platform/ui/control_site.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

class InPlaceFrame : public ComObjectRoot, public PlainInPlaceFrame {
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
    // The object made active is the one the frame's loop offers the keys to.
    HRESULT SetActiveObject(IOleInPlaceActiveObject* activeObject, LPCOLESTR) override
    {
        SetThreadActiveObject(activeObject);
        return S_OK;
    }

private:
    HWND window_;
};

class ControlSite : public ControlSiteBase, public DispatchImpl<IDispatch> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static const auto map = JoinInterfaceMaps(ControlSiteEntries<ControlSite>(),
                                                  std::array{InterfaceEntry<ControlSite, IDispatch, DispatchImpl<IDispatch>>()});
        return map;
    }
    ControlSite(HWND window, IOleInPlaceFrame* frame) : window_(window), frame_(frame) {}

    // The ambient properties a view reads.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if ((flags & DISPATCH_PROPERTYGET) == 0)
            return DISP_E_MEMBERNOTFOUND;
        return GetAmbientProperty(member, result);
    }

protected:
    HWND SiteWindow() const override { return window_; }
    HRESULT GetInPlaceFrame(IOleInPlaceFrame** frame) override { return frame_.CopyTo(frame); }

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
