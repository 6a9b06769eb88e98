#include "lib/frame_window.h"

#include <algorithm>
#include <new>

#include "lib/control_site.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/window.h"

namespace frame {

struct FrameWindow::Shown {
    ComPtr<IUnknown> control;
    ComPtr<IOleClientSite> site;
};

namespace {

constexpr char16_t kFrameClass[] = u"K7140FrameWindow";
constexpr char16_t kFrameProperty[] = u"K7140FrameWindow";
// Posted to the frame window: run the work queued by Later.
constexpr UINT kRunLater = WM_APP + 0x22;

}  // namespace

FrameWindow::FrameWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &FrameWindow::FrameProc;
    windowClass.lpszClassName = kFrameClass;
    RegisterClassW(&windowClass);  // registered once per process; later calls find it there
    window_ = CreateWindowExW(0, kFrameClass, u"K71.40 stand-in frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                              600, nullptr, nullptr, nullptr, nullptr);
    SetPropW(window_, kFrameProperty, this);
    ComPtr<IOleInPlaceFrame> frame = MakeInPlaceFrame(window_);
    frame.As(&frame_);
}

FrameWindow::~FrameWindow()
{
    while (!shown_.empty())
        Remove(shown_.back()->control.Get());
    later_.clear();
    frame_ = nullptr;
    if (IsWindow(window_)) {
        RemovePropW(window_, kFrameProperty);
        DestroyWindow(window_);
    }
}

HRESULT FrameWindow::Show(IUnknown* control)
{
    ComPtr<IOleObject> object;
    if (control == nullptr || FAILED(control->QueryInterface(IID_PPV_ARGS(object.GetAddressOf()))))
        return E_NOINTERFACE;
    auto shown = std::make_unique<Shown>();
    shown->control = control;
    ComPtr<IOleInPlaceFrame> frame;
    frame_.As(&frame);
    shown->site = MakeControlSite(window_, frame.Get());
    object->SetClientSite(shown->site.Get());
    RECT client{};
    GetClientRect(window_, &client);
    const HRESULT hr = object->DoVerb(OLEIVERB_SHOW, nullptr, shown->site.Get(), 0, window_, &client);
    shown_.push_back(std::move(shown));
    return hr;
}

void FrameWindow::Remove(IUnknown* control)
{
    const auto it = std::find_if(shown_.begin(), shown_.end(), [&](const auto& shown) { return shown->control.Get() == control; });
    if (it == shown_.end())
        return;
    // Out of the list before it is told: its close may reach the frame again.
    std::unique_ptr<Shown> shown = std::move(*it);
    shown_.erase(it);
    ComPtr<IOleObject> object;
    if (SUCCEEDED(shown->control.As(&object))) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
}

void FrameWindow::Later(std::function<void()> work)
{
    later_.push_back(std::move(work));
    // Work that nothing would run is not kept: a later call would post nothing for it.
    if (later_.size() == 1 && PostMessageW(window_, kRunLater, 0, 0) == FALSE &&
        GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) {
        later_.pop_back();
        throw std::bad_alloc();
    }
}

LRESULT CALLBACK FrameWindow::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* frame = static_cast<FrameWindow*>(GetPropW(window, kFrameProperty));
    if (frame != nullptr && message == kRunLater) {
        std::vector<std::function<void()>> work;
        work.swap(frame->later_);
        for (auto& step : work)
            step();
        return 0;
    }
    if (frame != nullptr && message == WM_SIZE) {
        // The user interfaces fill the frame's client area.
        RECT client{0, 0, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))};
        for (const auto& shown : frame->shown_) {
            ComPtr<IOleInPlaceObject> inPlace;
            if (SUCCEEDED(shown->control.As(&inPlace)))
                inPlace->SetObjectRects(&client, &client);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace frame
