// The ActiveX host window and the host object behind it: the control's client site,
// in-place site, control site, ambient properties and a frame of its own.
#include "platform/ui/ax_host.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_object.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/ui/composite_control.h"
#include "platform/ui/control_site.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {
namespace {

class AxHost : public ControlSiteBase, public DispatchImpl<IAxWinAmbientDispatch>, public PlainInPlaceFrame {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        using T = AxHost;
        static const auto map = JoinInterfaceMaps(ControlSiteEntries<T>(),
                                                  std::array{InterfaceEntry<T, IAxWinAmbientDispatch>(),
                                                             InterfaceEntry<T, IDispatch, IAxWinAmbientDispatch>()});
        return map;
    }

    void Attach(HWND window) { window_ = window; }

    // Creates the named control and activates it in the host window; an empty host when it
    // cannot be made or refuses its data. A step that ran out of memory throws instead: the
    // window's creation fails as a whole, so that nobody mistakes the empty host for a control
    // that is not installed.
    void CreateControl(const std::u16string& name, std::span<const BYTE> data)
    {
        CLSID clsid{};
        const HRESULT parsed = !name.empty() && name.front() == u'{' ? CLSIDFromString(name.c_str(), &clsid)
                                                                     : CLSIDFromProgID(name.c_str(), &clsid);
        ThrowOnOutOfMemory(parsed);
        if (FAILED(parsed))
            return;
        ComPtr<IUnknown> control;
        const HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                 reinterpret_cast<void**>(control.GetAddressOf()));
        ThrowOnOutOfMemory(created);
        if (FAILED(created) || !control)
            return;
        control.As(&oleObject_);
        if (oleObject_)
            oleObject_->SetClientSite(this);
        ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(control.As(&persist))) {
            const HRESULT initialised = Initialise(persist.Get(), data);
            if (FAILED(initialised)) {
                ReleaseControl();
                ThrowOnOutOfMemory(initialised);
                return;
            }
        }
        control_ = control;
        if (oleObject_) {
            RECT client{};
            GetClientRect(window_, &client);
            SIZEL extent{MulDiv(client.right, 2540, 96), MulDiv(client.bottom, 2540, 96)};
            oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
            const HRESULT activated = oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, window_, &client);
            if (activated == E_OUTOFMEMORY) {
                ReleaseControl();
                throw std::bad_alloc();
            }
        }
    }

    void ReleaseControl()
    {
        ComPtr<IOleObject> object = std::move(oleObject_);
        ComPtr<IOleInPlaceObject> inPlace = std::move(inPlaceObject_);
        if (inPlace)
            inPlace->InPlaceDeactivate();
        if (object) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        control_ = nullptr;
    }

    IUnknown* Control() const { return control_.Get(); }

    void Resize()
    {
        if (!inPlaceObject_)
            return;
        RECT client{};
        GetClientRect(window_, &client);
        inPlaceObject_->SetObjectRects(&client, &client);
    }

    LRESULT Forward(MSG* msg)
    {
        ComPtr<IOleInPlaceActiveObject> active;
        if (!control_ || msg == nullptr || FAILED(control_.As(&active)))
            return 0;
        return active->TranslateAccelerator(msg) == S_OK ? 1 : 0;
    }

    void FocusControl()
    {
        HWND controlWindow = nullptr;
        if (inPlaceObject_ && SUCCEEDED(inPlaceObject_->GetWindow(&controlWindow)) && controlWindow != nullptr)
            SetFocus(controlWindow);
    }

    // The in-place site, keeping the control's in-place object while it is active.
    HRESULT GetWindow(HWND* window) override { return ControlSiteBase::GetWindow(window); }
    HRESULT ContextSensitiveHelp(BOOL help) override { return ControlSiteBase::ContextSensitiveHelp(help); }
    HRESULT OnInPlaceActivate() override
    {
        if (oleObject_)
            oleObject_.As(&inPlaceObject_);
        return S_OK;
    }
    HRESULT OnInPlaceDeactivate() override
    {
        inPlaceObject_ = nullptr;
        return S_OK;
    }
    HRESULT TranslateAccelerator(MSG* msg, DWORD modifiers) override
    {
        return ControlSiteBase::TranslateAccelerator(msg, modifiers);
    }
    // The in-place frame's form of the same name stays visible beside the site's.
    using PlainInPlaceFrame::TranslateAccelerator;

    // The ambient properties, read by the control through IDispatch.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        if ((flags & DISPATCH_PROPERTYGET) == 0)
            return DISP_E_MEMBERNOTFOUND;
        return GetAmbientProperty(member, result);
    }

    // IAxWinAmbientDispatch
    HRESULT put_AllowWindowlessActivation(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_AllowWindowlessActivation(VARIANT_BOOL* allow) override { return Give(allow, VARIANT_FALSE); }
    HRESULT put_BackColor(DWORD color) override
    {
        backColor_ = color;
        return Tell(DISPID_AMBIENT_BACKCOLOR);
    }
    HRESULT get_BackColor(DWORD* color) override { return Give(color, backColor_); }
    HRESULT put_ForeColor(DWORD color) override
    {
        foreColor_ = color;
        return Tell(DISPID_AMBIENT_FORECOLOR);
    }
    HRESULT get_ForeColor(DWORD* color) override { return Give(color, foreColor_); }
    HRESULT put_LocaleID(LCID locale) override
    {
        locale_ = locale;
        return Tell(DISPID_AMBIENT_LOCALEID);
    }
    HRESULT get_LocaleID(LCID* locale) override { return Give(locale, locale_); }
    HRESULT put_UserMode(VARIANT_BOOL userMode) override
    {
        userMode_ = userMode;
        return Tell(DISPID_AMBIENT_USERMODE);
    }
    HRESULT get_UserMode(VARIANT_BOOL* userMode) override { return Give(userMode, userMode_); }
    HRESULT put_DisplayAsDefault(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_DisplayAsDefault(VARIANT_BOOL* value) override { return Give(value, VARIANT_FALSE); }
    HRESULT put_Font(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_Font(IDispatch** font) override
    {
        if (font != nullptr)
            *font = nullptr;
        return E_NOTIMPL;
    }
    HRESULT put_MessageReflect(VARIANT_BOOL) override { return S_OK; }
    HRESULT get_MessageReflect(VARIANT_BOOL* value) override { return Give(value, VARIANT_FALSE); }
    HRESULT get_ShowGrabHandles(VARIANT_BOOL* value) override { return Give(value, VARIANT_FALSE); }
    HRESULT get_ShowHatching(VARIANT_BOOL* value) override { return Give(value, VARIANT_FALSE); }
    HRESULT put_DocHostFlags(DWORD) override { return E_NOTIMPL; }
    HRESULT get_DocHostFlags(DWORD*) override { return E_NOTIMPL; }
    HRESULT put_DocHostDoubleClickFlags(DWORD) override { return E_NOTIMPL; }
    HRESULT get_DocHostDoubleClickFlags(DWORD*) override { return E_NOTIMPL; }
    HRESULT put_AllowContextMenu(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_AllowContextMenu(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_AllowShowUI(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_AllowShowUI(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_OptionKeyPath(BSTR) override { return E_NOTIMPL; }
    HRESULT get_OptionKeyPath(BSTR*) override { return E_NOTIMPL; }

    // IOleInPlaceFrame: the frame the host offers its control; it has no menus, borders or
    // accelerators of its own.
    HRESULT GetBorder(LPRECT) override { return E_NOTIMPL; }
    HRESULT RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }

protected:
    HWND SiteWindow() const override { return window_; }
    HRESULT GetInPlaceFrame(IOleInPlaceFrame** frame) override
    {
        *frame = this;
        (*frame)->AddRef();
        return S_OK;
    }

private:
    template <class T>
    static HRESULT Give(T* out, T value)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return S_OK;
    }

    static void ThrowOnOutOfMemory(HRESULT hr)
    {
        if (hr == E_OUTOFMEMORY)
            throw std::bad_alloc();
    }

    // The control's data (InitNew without).
    static HRESULT Initialise(IPersistStreamInit* persist, std::span<const BYTE> data)
    {
        if (data.empty())
            return persist->InitNew();
        ComPtr<IStream> stream;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        ULONG written = 0;
        if (SUCCEEDED(hr))
            hr = stream->Write(data.data(), static_cast<ULONG>(data.size()), &written);
        const LARGE_INTEGER start{0};
        if (SUCCEEDED(hr))
            hr = stream->Seek(start, 0, nullptr);
        return SUCCEEDED(hr) ? persist->Load(stream.Get()) : hr;
    }

    HRESULT Tell(DISPID changed)
    {
        ComPtr<IOleControl> control;
        if (control_ && SUCCEEDED(control_.As(&control)))
            control->OnAmbientPropertyChange(changed);
        return S_OK;
    }

    HWND window_ = nullptr;
    ComPtr<IUnknown> control_;
    ComPtr<IOleObject> oleObject_;
    ComPtr<IOleInPlaceObject> inPlaceObject_;
};

struct HostState : ControlState {
    ComPtr<IOleClientSite> reference;  // keeps the host alive with its window
    AxHost* host = nullptr;
};

UINT GetControlMessage()
{
    static const UINT message = RegisterWindowMessageW(WM_ATLGETCONTROL_NAME);
    return message;
}

UINT GetHostMessage()
{
    static const UINT message = RegisterWindowMessageW(WM_ATLGETHOST_NAME);
    return message;
}

AxHost* HostOf(HWND window)
{
    const auto found = FindOwn(window);
    if (!found || !found->control)
        return nullptr;
    auto* state = dynamic_cast<HostState*>(found->control.get());
    return state != nullptr ? state->host : nullptr;
}

LRESULT AxHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == GetControlMessage()) {
        AxHost* host = HostOf(window);
        return host != nullptr ? reinterpret_cast<LRESULT>(host->Control()) : 0;
    }
    if (message == GetHostMessage()) {
        AxHost* host = HostOf(window);
        return host != nullptr ? reinterpret_cast<LRESULT>(static_cast<IOleClientSite*>(host)) : 0;
    }
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* state = StateOf<HostState>(window);
        ComObject<AxHost>* host = nullptr;
        const HRESULT made = ComObject<AxHost>::CreateInstance(&host);
        if (made == E_OUTOFMEMORY)
            throw std::bad_alloc();  // the window's creation fails for memory
        if (FAILED(made))
            return -1;
        state->host = host;
        state->reference.Attach(host);
        host->Attach(window);
        std::span<const BYTE> data;
        if (create != nullptr && create->lpCreateParams != nullptr)
            data = static_cast<const ActiveXCreationData*>(create->lpCreateParams)->data;
        // A reference of its own keeps the host alive while the control is made.
        ComPtr<IOleClientSite> keep(host);
        host->CreateControl(TextOf(window), data);
        return 0;
    }
    case WM_SIZE:
        if (AxHost* host = HostOf(window))
            host->Resize();
        return 0;
    case WM_FORWARDMSG:
        if (AxHost* host = HostOf(window))
            return host->Forward(reinterpret_cast<MSG*>(lParam));
        return 0;
    case WM_SETFOCUS:
        if (AxHost* host = HostOf(window))
            host->FocusControl();
        return 0;
    case WM_DESTROY:
        if (AxHost* host = HostOf(window)) {
            ComPtr<IOleClientSite> keep(host);
            host->ReleaseControl();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(AXWIN_CLASS, &AxHostProc), true);

}  // namespace
}  // namespace platform_ui

HRESULT AtlAxGetControl(HWND host, IUnknown** control)
{
    if (control == nullptr)
        return E_POINTER;
    *control = reinterpret_cast<IUnknown*>(SendMessageW(host, platform_ui::GetControlMessage(), 0, 0));
    if (*control == nullptr)
        return E_FAIL;
    (*control)->AddRef();
    return S_OK;
}

HRESULT AtlAxGetHost(HWND host, IUnknown** hostObject)
{
    if (hostObject == nullptr)
        return E_POINTER;
    *hostObject = reinterpret_cast<IUnknown*>(SendMessageW(host, platform_ui::GetHostMessage(), 0, 0));
    if (*hostObject == nullptr)
        return E_FAIL;
    (*hostObject)->AddRef();
    return S_OK;
}

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* out)
{
    const BYTE kind = static_cast<BYTE>(color >> 24);
    COLORREF result = 0;
    switch (kind) {
    case 0x00:
    case 0x01:
    case 0x02:
        result = color & 0x00FFFFFF;
        break;
    case 0x80: {
        const int index = static_cast<int>(color & 0xFFFF);
        if (index > 30)
            return E_INVALIDARG;
        result = GetSysColor(index);
        break;
    }
    default:
        return E_INVALIDARG;
    }
    if (out != nullptr)
        *out = result;
    return S_OK;
}
