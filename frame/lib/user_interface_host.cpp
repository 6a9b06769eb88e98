#include "lib/user_interface_host.h"

#include <algorithm>

#include "interfaces/IDtmActiveXControl.h"
#include "lib/control_site.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/window.h"

namespace frame {

struct UserInterfaceHost::Hosted {
    UINT serial = 0;
    std::u16string invokeId;
    ComPtr<IUnknown> control;
    ComPtr<IOleClientSite> site;
    bool closing = false;
};

namespace {

constexpr char16_t kFrameClass[] = u"K7140FrameWindow";
constexpr char16_t kHostProperty[] = u"K7140UserInterfaceHost";
// Posted to the frame window: finish closing the user interface of this serial number.
constexpr UINT kFinishClose = WM_APP + 0x22;

std::string Answer(HRESULT hr, VARIANT_BOOL result)
{
    return std::string(SUCCEEDED(hr) ? (result != VARIANT_FALSE ? "TRUE" : "FALSE") : "failed");
}

}  // namespace

std::u16string NewInvokeId()
{
    GUID guid{};
    CoCreateGuid(&guid);
    OLECHAR text[39] = {};
    StringFromGUID2(guid, text, 39);
    return std::u16string(text + 1, 36);
}

UserInterfaceHost::UserInterfaceHost()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &UserInterfaceHost::FrameProc;
    windowClass.lpszClassName = kFrameClass;
    RegisterClassW(&windowClass);  // registered once per process; later calls find it there
    window_ = CreateWindowExW(0, kFrameClass, u"K71.40 stand-in frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                              600, nullptr, nullptr, nullptr, nullptr);
    SetPropW(window_, kHostProperty, this);
    ComPtr<IOleInPlaceFrame> frame = MakeInPlaceFrame(window_);
    frame.As(&frame_);
}

UserInterfaceHost::~UserInterfaceHost()
{
    CloseAll();
    frame_ = nullptr;
    if (IsWindow(window_)) {
        RemovePropW(window_, kHostProperty);
        DestroyWindow(window_);
    }
}

HRESULT UserInterfaceHost::Open(REFCLSID clsid, const std::u16string& invokeId, BSTR functionCall, IDtm* dtm,
                                VARIANT_BOOL* opened)
{
    if (opened == nullptr)
        return E_POINTER;
    *opened = VARIANT_FALSE;
    auto hosted = std::make_unique<Hosted>();
    hosted->serial = nextSerial_++;
    hosted->invokeId = invokeId;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(hosted->control.GetAddressOf()));
    steps_.push_back("CoCreateInstance -> " + std::string(SUCCEEDED(hr) ? "created" : "failed"));
    if (FAILED(hr))
        return hr;
    ComPtr<IOleInPlaceFrame> frame;
    frame_.As(&frame);
    hosted->site = MakeControlSite(window_, frame.Get());
    ComPtr<IOleObject> object;
    ComPtr<IDtmActiveXControl> view;
    if (FAILED(hosted->control.As(&object)) || FAILED(hosted->control.As(&view)))
        return E_NOINTERFACE;
    object->SetClientSite(hosted->site.Get());
    RECT client{};
    GetClientRect(window_, &client);
    hr = object->DoVerb(OLEIVERB_SHOW, nullptr, hosted->site.Get(), 0, window_, &client);
    steps_.push_back(std::string("DoVerb OLEIVERB_SHOW -> ") + (SUCCEEDED(hr) ? "shown" : "failed"));
    ScopedBstr id(invokeId.c_str());
    hr = view->Init(id.Get(), functionCall, dtm, opened);
    steps_.push_back("Init -> " + Answer(hr, *opened));
    if (FAILED(hr) || *opened == VARIANT_FALSE) {
        *opened = VARIANT_FALSE;
        Close(*hosted);
        return hr;
    }
    hosted_.push_back(std::move(hosted));
    return S_OK;
}

bool UserInterfaceHost::RequestClose(const std::u16string& invokeId)
{
    for (const auto& hosted : hosted_)
        if (hosted->invokeId == invokeId && !hosted->closing) {
            hosted->closing = true;
            PostMessageW(window_, kFinishClose, hosted->serial, 0);
            return true;
        }
    return false;
}

void UserInterfaceHost::FinishClose(UINT serial)
{
    const auto it = std::find_if(hosted_.begin(), hosted_.end(), [&](const auto& hosted) { return hosted->serial == serial; });
    if (it == hosted_.end())
        return;
    std::unique_ptr<Hosted> hosted = std::move(*it);
    hosted_.erase(it);
    Close(*hosted);
}

void UserInterfaceHost::Close(Hosted& hosted)
{
    ComPtr<IDtmActiveXControl> view;
    if (hosted.control && SUCCEEDED(hosted.control.As(&view))) {
        VARIANT_BOOL released = VARIANT_FALSE;
        const HRESULT hr = view->PrepareToRelease(&released);
        steps_.push_back("PrepareToRelease -> " + Answer(hr, released));
    }
    ComPtr<IOleObject> object;
    if (hosted.control && SUCCEEDED(hosted.control.As(&object))) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    view = nullptr;
    object = nullptr;
    hosted.control = nullptr;
    hosted.site = nullptr;
    steps_.push_back("released");
}

void UserInterfaceHost::CloseAll()
{
    while (!hosted_.empty()) {
        std::unique_ptr<Hosted> hosted = std::move(hosted_.back());
        hosted_.pop_back();
        Close(*hosted);
    }
}

std::size_t UserInterfaceHost::OpenCount() const { return hosted_.size(); }

IUnknown* UserInterfaceHost::UserInterface(const std::u16string& invokeId) const
{
    for (const auto& hosted : hosted_)
        if (hosted->invokeId == invokeId)
            return hosted->control.Get();
    return nullptr;
}

LRESULT CALLBACK UserInterfaceHost::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* host = static_cast<UserInterfaceHost*>(GetPropW(window, kHostProperty));
    if (host != nullptr && message == kFinishClose) {
        host->FinishClose(static_cast<UINT>(wParam));
        return 0;
    }
    if (host != nullptr && message == WM_SIZE) {
        // The user interfaces fill the frame's client area.
        RECT client{0, 0, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))};
        for (const auto& hosted : host->hosted_) {
            ComPtr<IOleInPlaceObject> inPlace;
            if (SUCCEEDED(hosted->control.As(&inPlace)))
                inPlace->SetObjectRects(&client, &client);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace frame
