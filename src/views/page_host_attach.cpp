// The page host's attach and detach of the DTM, its page site and the settings a container
// gives it.
#include "views/page_host.h"

#include "interfaces/IXmlHandler.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/connection_point.h"
#include "platform/ui/locale.h"
#include "platform/ui/window.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

enum ButtonIndex : LONG { kOkButton = 0, kCloseButton = 1, kApplyButton = 2, kHelpButton = 3 };

ComPtr<IConnectionPoint> HookConnectionPoint(IKeyboardHook* hook)
{
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (hook != nullptr && SUCCEEDED(hook->QueryInterface(IID_PPV_ARGS(container.GetAddressOf()))))
        container->FindConnectionPoint(IID_IKeyboardHookEvents, point.GetAddressOf());
    return point;
}

}  // namespace

HRESULT PageHost::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        if (attached == nullptr)
            return E_INVALIDARG;
        *attached = VARIANT_FALSE;
        if (dtm == nullptr)
            return E_POINTER;
        SetViewAttached(true);
        const HRESULT hr = ViewAttachDtm(dtm, attached);
        if (FAILED(hr))
            return hr;
        if (*attached != VARIANT_FALSE)
            AttachPages(attached);
        return S_OK;
    }, attached);
}

void PageHost::AttachPages(VARIANT_BOOL* attached)
{
    // A page's InitPage and Show, and the language the view takes, call the DTM, whose sends to
    // its worker let the frame's loop run: the frame may let the view go meanwhile. The attach
    // then stops; the release has closed every page, and a page started after it would stay
    // registered with the DTM.
    if (ReleasedWhileStarting(attached))
        return;
    // The view works without the outside keyboard hook where it is not installed; one that could
    // not be made or started for memory fails the attach (the detach takes back what was made).
    ThrowOnMemoryFailure(CoCreateInstance(CLSID_KeyboardHook, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_PPV_ARGS(hook_.ReleaseAndGetAddressOf())));

    HRESULT last = E_FAIL;
    HRESULT made = E_FAIL;
    if (IUnknown* dtm = DtmObject(); dtm != nullptr &&
                                     SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(hostObject_.ReleaseAndGetAddressOf())))) {
        made = CreatePages();
        if (made == S_OK || (goOnPastMissingPages_ && made == S_FALSE)) {
            LayoutPages();
            bool shown = false;
            // The page list is emptied only when the view goes, so page outlives InitPage.
            for (LONG index = 0; index < PageCount(); ++index) {
                ComPtr<IXmlHandler> handler;
                IPropertyPage* page = Page(index);
                if (page == nullptr || FAILED(page->QueryInterface(IID_PPV_ARGS(handler.GetAddressOf()))))
                    continue;
                VARIANT_BOOL ok = VARIANT_FALSE;
                last = handler->InitPage(FunctionCallText(), DtmObject(), &ok);
                if (ReleasedWhileStarting(attached))
                    return;
                if (ok != VARIANT_FALSE && !shown) {
                    page->Show(SW_SHOWNORMAL);
                    shown = true;
                    if (ReleasedWhileStarting(attached))
                        return;
                }
            }
        }
    }
    if ((made == S_OK || (goOnPastMissingPages_ && made == S_FALSE)) && hook_) {
        last = E_FAIL;
        if (ComPtr<IConnectionPoint> point = HookConnectionPoint(hook_.Get())) {
            last = point->Advise(static_cast<IKeyboardHookEvents*>(this), &adviseCookie_);
            if (SUCCEEDED(last))
                ThrowOnMemoryFailure(hook_->Start());
        }
    }
    ScopedVariant language(Language());
    OnHostNotification(kNotifyLanguage, language.Get());
    if (ReleasedWhileStarting(attached))
        return;
    *attached = made == S_OK && last == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
    ApplyDefaultButtonRule();
    FocusFirstButton();
    if (HWND apply = ButtonWindow(ViewButtons().apply)) {
        EnableWindow(apply, FALSE);
    }
    if (Window() != nullptr)
        RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HRESULT PageHost::DetachDtm(VARIANT_BOOL* detached)
{
    return ComBoundary([&]() -> HRESULT {
        if (detached == nullptr)
            return E_INVALIDARG;
        DetachPages();
        return PageFramework::DetachDtm(detached);
    }, detached);
}

void PageHost::DetachPages()
{
    noCloseRequest_ = true;
    // The view's detach calls the DTM before it comes here, and the user may edit a page
    // meanwhile: after a close that stored every page, that edit is asked about as the
    // frame's own close asks.
    if (closeInProgress_ && closeStoredPages_ && FirstDirtyPage() >= 0)
        closeInProgress_ = false;
    if (!closeInProgress_) {
        // A close whose question or store throws has failed as any other: the detach goes on.
        CallbackBoundary([&] { OnClose(); });
        // The frame's close goes ahead whatever became of Close: after a Cancel to its
        // question too, or with the Close button hidden.
        closeInProgress_ = true;
    }
    // Whatever Close could do, no page keeps the view as its site (they would keep each
    // other alive).
    ReleasePages();
    StopKeyboardHook();
    for (LONG index = 0; index < PageCount(); ++index) {
        ComPtr<IXmlHandler> handler;
        if (IPropertyPage* page = Page(index); page != nullptr &&
                                               SUCCEEDED(page->QueryInterface(IID_PPV_ARGS(handler.GetAddressOf())))) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            handler->ClosePage(&ok);
        }
    }
    hook_.Reset();
}

void PageHost::StopKeyboardHook()
{
    if (!hook_)
        return;
    hook_->Stop();
    if (adviseCookie_ != 0) {
        if (ComPtr<IConnectionPoint> point = HookConnectionPoint(hook_.Get()))
            point->Unadvise(adviseCookie_);
        adviseCookie_ = 0;
    }
}

void PageHost::ReleasePages()
{
    for (HostedPage& hosted : pages_) {
        if (!hosted.page)
            continue;
        if (hosted.siteGiven) {
            hosted.page->SetPageSite(nullptr);
            hosted.siteGiven = false;
        }
        if (hosted.objectsGiven) {
            hosted.page->SetObjects(0, nullptr);
            hosted.objectsGiven = false;
        }
    }
}

HRESULT PageHost::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (code == kNotifyLanguage)
            RefreshTabTitles();
        return PageFramework::OnHostNotification(code, data);
    });
}

HRESULT PageHost::OnStatusChange(DWORD flags)
{
    return ComBoundary([&]() -> HRESULT {
        if (applyAllowed_ && (flags & PROPPAGESTATUS_DIRTY) != 0)
            EnableWindow(ButtonWindow(ViewButtons().apply), TRUE);
        return S_OK;
    });
}

HRESULT PageHost::GetLocaleID(LCID* locale)
{
    return ComBoundary([&]() -> HRESULT {
        if (locale == nullptr)
            return E_POINTER;
        *locale = GetUserDefaultLCID();
        return *locale != 0 ? S_OK : E_FAIL;
    }, locale);
}

HRESULT PageHost::GetPageContainer(IUnknown** container)
{
    return ComBoundaryAnswering(E_NOTIMPL, [&]() -> HRESULT {
        if (container != nullptr)
            *container = nullptr;
        return E_NOTIMPL;
    }, container);
}

HRESULT PageHost::SetHostObject(IUnknown* hostObject)
{
    return ComBoundary([&]() -> HRESULT {
        hostObject_.Reset();
        if (hostObject != nullptr)
            hostObject->QueryInterface(IID_PPV_ARGS(hostObject_.GetAddressOf()));
        return S_OK;
    });
}

HRESULT PageHost::SetApplyAllowed(LONG allowed)
{
    return ComBoundary([&]() -> HRESULT {
        applyAllowed_ = allowed != 0;
        return S_OK;
    });
}

HRESULT PageHost::SetCaption(BSTR caption)
{
    return ComBoundary([&]() -> HRESULT {
        caption_.Reset(SysAllocStringLen(caption, SysStringLen(caption)));
        if (Window() != nullptr)
            SetWindowTextA(Window(), WideToAnsi(caption_.View()).c_str());
        return S_OK;
    });
}

HRESULT PageHost::SetHelp(LONG context, BSTR file)
{
    return ComBoundary([&]() -> HRESULT {
        helpFile_.Reset(SysAllocStringLen(file, SysStringLen(file)));
        helpContext_ = context;
        return S_OK;
    });
}

HRESULT PageHost::GetButtonWindow(LONG index, HWND* window)
{
    return ComBoundary([&]() -> HRESULT {
        if (window == nullptr || index < kOkButton || index > kHelpButton)
            return E_INVALIDARG;
        const Buttons& buttons = ViewButtons();
        const int ids[] = {buttons.ok, buttons.close, buttons.apply, buttons.help};
        *window = ButtonWindow(ids[index]);
        return S_OK;
    }, window);
}

HRESULT PageHost::EnableButton(LONG index, BOOL enable)
{
    return ComBoundary([&]() -> HRESULT {
        HWND button = nullptr;
        const HRESULT hr = GetButtonWindow(index, &button);
        if (SUCCEEDED(hr))
            EnableWindow(button, enable);
        return hr;
    });
}

HRESULT PageHost::ShowButton(LONG index, BOOL show)
{
    return ComBoundary([&]() -> HRESULT {
        HWND button = nullptr;
        const HRESULT hr = GetButtonWindow(index, &button);
        if (SUCCEEDED(hr))
            ShowWindow(button, show ? SW_SHOW : SW_HIDE);
        return hr;
    });
}

HRESULT PageHost::SetButtonText(LONG index, BSTR text)
{
    return ComBoundary([&]() -> HRESULT {
        HWND button = nullptr;
        const HRESULT hr = GetButtonWindow(index, &button);
        if (SUCCEEDED(hr))
            SetWindowTextA(button,
                           WideToAnsi(std::u16string_view(text == nullptr ? u"" : text, SysStringLen(text))).c_str());
        return hr;
    });
}

}  // namespace k7140
