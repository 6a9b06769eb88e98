// The Static control: a label, a frame or a bitmap. Statics let the mouse through to their
// parent unless they have SS_NOTIFY.
#include <algorithm>
#include <utility>
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window_internal.h"

namespace platform_ui {

LRESULT ControlDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        if (const auto found = FindOwn(window)) {
            found->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(static_cast<DWORD>(lParam)) != 0)
                found->needsPaint = true;
        }
        return 0;
    case WM_GETFONT: {
        const auto found = Find(window);
        return found ? reinterpret_cast<LRESULT>(found->font) : 0;
    }
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

namespace {

struct StaticState : ControlState {
    HANDLE image = nullptr;
    bool ownsImage = false;  // loaded from the resource at creation: deleted with the static
    ~StaticState() override
    {
        if (ownsImage && image != nullptr)
            DeleteObject(reinterpret_cast<HGDIOBJ>(image));
    }
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

void FitToImage(HWND window, HANDLE image)
{
    BITMAP bitmap{};
    if ((StyleOf(window) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) == 0 &&
        GetObjectW(image, sizeof(bitmap), &bitmap) == sizeof(bitmap))
        SetWindowPos(window, nullptr, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A bitmap static names its bitmap resource in its text.
        if ((StyleOf(window) & SS_TYPEMASK) == SS_BITMAP && create != nullptr && create->lpszName != nullptr &&
            *create->lpszName != 0) {
            SetLastError(0);
            HANDLE image = LoadImageW(create->hInstance, create->lpszName, IMAGE_BITMAP, 0, 0, 0);
            // A bitmap that could not be made for want of memory fails the creation.
            if (image == nullptr && GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
                return -1;
            if (image != nullptr) {
                auto* state = StateOf<StaticState>(window);
                state->image = image;
                state->ownsImage = true;
                FitToImage(window, image);
            }
        }
        return 0;
    }
    case WM_NCHITTEST:
        return (StyleOf(window) & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        auto* state = StateOf<StaticState>(window);
        HANDLE old = std::exchange(state->image, reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam));
        state->ownsImage = false;  // the caller owns what it gets back and what it gave
        if (state->image != nullptr)
            FitToImage(window, state->image);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(StateOf<StaticState>(window)->image);
    case WM_LBUTTONUP:
        if ((StyleOf(window) & SS_NOTIFY) != 0)
            NotifyParent(window, STN_CLICKED);
        return 0;
    default:
        return ControlDefault(window, message, wParam, lParam);
    }
}

const bool g_registered = (RegisterSystemClass(WC_STATIC, &StaticProc), true);

}  // namespace
}  // namespace platform_ui
