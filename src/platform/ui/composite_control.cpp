#include "platform/ui/composite_control.h"

#include <algorithm>

#include "platform/automation/scoped_variant.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"

namespace {

constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;

LONG PixelsToHimetric(LONG pixels) { return (kHimetricPerInch * pixels + kPixelsPerInch / 2) / kPixelsPerInch; }

}  // namespace

CompositeControlBase::CompositeControlBase(const DialogTemplate& dialogTemplate, HINSTANCE resources)
    : template_(dialogTemplate), resources_(resources)
{
    const SIZE pixels = DialogTemplateSize(dialogTemplate);
    extent_ = SIZEL{PixelsToHimetric(pixels.cx), PixelsToHimetric(pixels.cy)};
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
}

CompositeControlBase::~CompositeControlBase()
{
    if (background_ != nullptr)
        DeleteObject(background_);
}

void CompositeControlBase::FinalRelease()
{
    InPlaceDeactivate();
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
    window_ = nullptr;
    site_ = nullptr;
    adviseSink_ = nullptr;
}

const CLSID& CompositeControlBase::ClassId() const { return GUID_NULL; }

bool CompositeControlBase::ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }

HRESULT CompositeControlBase::SetClientSite(IOleClientSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT CompositeControlBase::GetClientSite(IOleClientSite** site)
{
    if (site == nullptr)
        return E_POINTER;
    return site_.CopyTo(site);
}

HRESULT CompositeControlBase::Close(DWORD)
{
    InPlaceDeactivate();
    return S_OK;
}

HRESULT CompositeControlBase::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND, LPCRECT)
{
    if (!site_ && activeSite != nullptr)
        site_ = activeSite;
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(true);
    case OLEIVERB_INPLACEACTIVATE:
        return InPlaceActivate(false);
    case OLEIVERB_HIDE:
        UIDeactivate();
        if (window_ != nullptr)
            ShowWindow(window_, SW_HIDE);
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}

HRESULT CompositeControlBase::InPlaceActivate(bool uiActivate)
{
    if (!site_)
        return E_UNEXPECTED;
    if (!inPlaceActive_) {
        ComPtr<IOleInPlaceSite> inPlaceSite;
        if (FAILED(site_.As(&inPlaceSite)) || inPlaceSite->CanInPlaceActivate() != S_OK)
            return E_FAIL;
        inPlaceSite_ = inPlaceSite;
        inPlaceSite_->OnInPlaceActivate();
        inPlaceActive_ = true;
        HWND parent = nullptr;
        if (FAILED(inPlaceSite_->GetWindow(&parent)) || parent == nullptr) {
            InPlaceDeactivate();
            return E_FAIL;
        }
        RECT position{}, clip{};
        OLEINPLACEFRAMEINFO frameInfo{sizeof(OLEINPLACEFRAMEINFO), FALSE, nullptr, nullptr, 0};
        frame_ = nullptr;
        document_ = nullptr;
        inPlaceSite_->GetWindowContext(frame_.GetAddressOf(), document_.GetAddressOf(), &position, &clip, &frameInfo);
        SetLastError(0);
        window_ = CreateDialogIndirectParamW(resources_, &template_, parent, &CompositeControlBase::DialogProc,
                                             reinterpret_cast<LPARAM>(this));
        if (window_ == nullptr) {
            const bool outOfMemory = GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
            InPlaceDeactivate();
            return outOfMemory ? E_OUTOFMEMORY : E_FAIL;
        }
        SetWindowPos(window_, nullptr, position.left, position.top, position.right - position.left,
                     position.bottom - position.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(window_, SW_SHOW);
    }
    if (uiActivate && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
        HWND focus = GetFocus();
        if (focus != window_ && !IsChild(window_, focus))
            SetFocus(window_);
        if (frame_)
            frame_->SetActiveObject(this, nullptr);
        if (document_)
            document_->SetActiveObject(this, nullptr);
        if (frame_)
            frame_->SetBorderSpace(nullptr);
    }
    return S_OK;
}

HRESULT CompositeControlBase::UIDeactivate()
{
    if (!uiActive_)
        return S_OK;
    uiActive_ = false;
    if (frame_)
        frame_->SetActiveObject(nullptr, nullptr);
    if (document_)
        document_->SetActiveObject(nullptr, nullptr);
    if (inPlaceSite_)
        inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT CompositeControlBase::InPlaceDeactivate()
{
    if (!inPlaceActive_)
        return S_OK;
    UIDeactivate();
    inPlaceActive_ = false;
    if (window_ != nullptr) {
        HWND window = std::exchange(window_, nullptr);
        DestroyWindow(window);
    }
    ComPtr<IOleInPlaceSite> site = std::move(inPlaceSite_);
    if (site)
        site->OnInPlaceDeactivate();
    frame_ = nullptr;
    document_ = nullptr;
    return S_OK;
}

HRESULT CompositeControlBase::GetUserClassID(CLSID* classId)
{
    if (classId == nullptr)
        return E_POINTER;
    *classId = ClassId();
    return S_OK;
}

HRESULT CompositeControlBase::GetClassID(CLSID* classId) { return GetUserClassID(classId); }

HRESULT CompositeControlBase::SetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    if (size == nullptr)
        return E_POINTER;
    extent_ = *size;
    return S_OK;
}

HRESULT CompositeControlBase::GetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    if (size == nullptr)
        return E_POINTER;
    *size = extent_;
    return S_OK;
}

HRESULT CompositeControlBase::GetMiscStatus(DWORD, DWORD* status)
{
    if (status == nullptr)
        return E_POINTER;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
              OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
}

HRESULT CompositeControlBase::GetWindow(HWND* window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = window_;
    return window_ != nullptr ? S_OK : E_FAIL;
}

HRESULT CompositeControlBase::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (position == nullptr)
        return E_POINTER;
    if (window_ != nullptr)
        SetWindowPos(window_, nullptr, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

HRESULT CompositeControlBase::TranslateAccelerator(LPMSG msg)
{
    return window_ != nullptr && IsDialogMessageW(window_, msg) ? S_OK : S_FALSE;
}

HRESULT CompositeControlBase::OnAmbientPropertyChange(DISPID id)
{
    if (id == DISPID_AMBIENT_BACKCOLOR || id == DISPID_UNKNOWN) {
        ScopedVariant color;
        COLORREF translated = GetSysColor(COLOR_BTNFACE);
        if (SUCCEEDED(GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, color.Receive())) &&
            (color.type() == VT_I4 || color.type() == VT_UI4))
            OleTranslateColor(static_cast<OLE_COLOR>(color.Get().ulVal), nullptr, &translated);
        SetBackgroundColor(translated);
        FireViewChange();
    }
    return S_OK;
}

HRESULT CompositeControlBase::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink)
{
    adviseSink_ = sink;
    adviseAspects_ = aspects;
    adviseFlags_ = flags;
    return S_OK;
}

HRESULT CompositeControlBase::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink)
{
    if (aspects != nullptr)
        *aspects = adviseAspects_;
    if (flags != nullptr)
        *flags = adviseFlags_;
    if (sink != nullptr)
        return adviseSink_.CopyTo(sink);
    return S_OK;
}

HRESULT CompositeControlBase::GetPages(CAUUID* pages)
{
    if (pages == nullptr)
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}

HRESULT CompositeControlBase::GetAmbientProperty(DISPID id, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    ComPtr<IDispatch> ambient;
    if (!site_ || FAILED(site_.As(&ambient)))
        return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return ambient->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
}

bool CompositeControlBase::GetAmbientUserMode(bool* userMode)
{
    ScopedVariant value;
    if (userMode == nullptr || FAILED(GetAmbientProperty(DISPID_AMBIENT_USERMODE, value.Receive())) ||
        value.type() != VT_BOOL)
        return false;
    *userMode = value.Get().boolVal != VARIANT_FALSE;
    return true;
}

void CompositeControlBase::FireViewChange()
{
    if (inPlaceActive_ && window_ != nullptr)
        InvalidateRect(window_, nullptr, TRUE);
    else if (adviseSink_)
        adviseSink_->OnViewChange(DVASPECT_CONTENT, -1);
}

void CompositeControlBase::SetBackgroundColor(COLORREF color)
{
    if (background_ != nullptr)
        DeleteObject(background_);
    background_ = CreateSolidBrush(color);
    backgroundColor_ = color;
}

INT_PTR CALLBACK CompositeControlBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CompositeControlBase*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr)
        return FALSE;
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, DWLP_USER, 0);
    return self->OnDialogMessage(window, message, wParam, lParam);
}

INT_PTR CompositeControlBase::OnDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (ProcessWindowMessage(window, message, wParam, lParam, result)) {
        if (IsDialogProcResultMessage(message))
            return static_cast<INT_PTR>(result);
        if (IsWindow(window))
            SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    switch (message) {
    case WM_INITDIALOG:
        return FALSE;  // the control decides where the focus goes when it is UI-activated
    case WM_SETFOCUS:
        // The focus coming into an in-place control makes it the UI-active one.
        if (inPlaceActive_ && !uiActive_)
            InPlaceActivate(true);
        return FALSE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), backgroundColor_);
        return reinterpret_cast<INT_PTR>(background_);
    default:
        return FALSE;
    }
}
