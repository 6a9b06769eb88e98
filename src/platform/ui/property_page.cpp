#include "platform/ui/property_page.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/automation/string_resources.h"
#include "platform/com/com_boundary.h"

LPOLESTR LoadTaskString(HINSTANCE module, UINT id)
{
    if (id == 0)
        return nullptr;
    const WCHAR* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr)
        return nullptr;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((static_cast<SIZE_T>(length) + 1) * sizeof(OLECHAR)));
    if (copy == nullptr)
        return nullptr;
    std::copy_n(text, length, copy);
    copy[length] = 0;
    return copy;
}

PropertyPageBase::PropertyPageBase(const DialogTemplate& dialogTemplate, HINSTANCE resources, UINT titleId,
                                   UINT helpFileId, UINT docStringId)
    : template_(dialogTemplate), resources_(resources), titleId_(titleId), helpFileId_(helpFileId),
      docStringId_(docStringId)
{
}

void PropertyPageBase::FinalRelease()
{
    if (window_ != nullptr && IsWindow(window_)) {
        DestroyWindow(window_);
        // A window whose destruction is already under way (its parent's) outlives the page:
        // its last messages must not reach the page any more.
        if (IsWindow(window_))
            SetWindowLongPtrW(window_, DWLP_USER, 0);
    }
    window_ = nullptr;
    site_ = nullptr;
    objects_.clear();
}

bool PropertyPageBase::ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }

HRESULT PropertyPageBase::SetPageSite(IPropertyPageSite* site)
{
    site_ = site;
    return S_OK;
}

HRESULT PropertyPageBase::Activate(HWND parent, LPCRECT rect, BOOL)
{
    if (window_ != nullptr && IsWindow(window_))
        return E_UNEXPECTED;
    SetLastError(0);
    window_ = CreateDialogIndirectParamW(resources_, &template_, parent, &PropertyPageBase::DialogProc,
                                         reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr)
        return GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY) ? E_OUTOFMEMORY : E_FAIL;
    if (rect != nullptr)
        MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT PropertyPageBase::Deactivate()
{
    if (window_ != nullptr) {
        HWND window = std::exchange(window_, nullptr);
        DestroyWindow(window);
    }
    return S_OK;
}

namespace {

struct TaskTextFree {
    void operator()(LPOLESTR text) const { CoTaskMemFree(text); }
};
using TaskText = std::unique_ptr<OLECHAR, TaskTextFree>;

// A string resource copied for the caller: null where the page has none, E_OUTOFMEMORY where
// it has one that could not be copied.
HRESULT LoadPageText(HINSTANCE module, UINT id, TaskText& text)
{
    text.reset(LoadTaskString(module, id));
    if (text == nullptr && id != 0) {
        const WCHAR* found = nullptr;
        if (LoadStringW(module, id, reinterpret_cast<LPWSTR>(&found), 0) > 0)
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace

HRESULT PropertyPageBase::GetPageInfo(PROPPAGEINFO* info)
{
    return ComBoundary(
        [&]() -> HRESULT {
            if (info == nullptr)
                return E_POINTER;
            // The texts are held until the information is whole, and are the caller's only then.
            *info = PROPPAGEINFO{};
            TaskText title;
            TaskText docString;
            TaskText helpFile;
            HRESULT hr = LoadPageText(resources_, titleId_, title);
            const SIZE size = DialogTemplateSize(template_);
            if (SUCCEEDED(hr))
                hr = LoadPageText(resources_, docStringId_, docString);
            if (SUCCEEDED(hr))
                hr = LoadPageText(resources_, helpFileId_, helpFile);
            if (FAILED(hr))
                return hr;
            info->cb = sizeof(PROPPAGEINFO);
            info->size = size;
            info->pszTitle = title.release();
            info->pszDocString = docString.release();
            info->pszHelpFile = helpFile.release();
            info->dwHelpContext = 0;
            return S_OK;
        },
        info);
}

HRESULT PropertyPageBase::SetObjects(ULONG count, IUnknown** objects)
{
    if (count > 0 && objects == nullptr)
        return E_POINTER;
    objects_.clear();
    for (ULONG i = 0; i < count; ++i)
        objects_.emplace_back(objects[i]);
    return S_OK;
}

HRESULT PropertyPageBase::Show(UINT command)
{
    if (window_ == nullptr)
        return E_UNEXPECTED;
    ShowWindow(window_, static_cast<int>(command));
    return S_OK;
}

HRESULT PropertyPageBase::Move(LPCRECT rect)
{
    if (window_ == nullptr)
        return E_UNEXPECTED;
    if (rect == nullptr)
        return E_POINTER;
    MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT PropertyPageBase::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT PropertyPageBase::Apply()
{
    SetDirty(false);
    return S_OK;
}

HRESULT PropertyPageBase::TranslateAccelerator(MSG* msg)
{
    return window_ != nullptr && IsDialogMessageW(window_, msg) ? S_OK : S_FALSE;
}

void PropertyPageBase::SetDirty(bool dirty)
{
    if (dirty == dirty_)
        return;
    dirty_ = dirty;
    if (site_)
        site_->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE : 0);
}

INT_PTR CALLBACK PropertyPageBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* self = reinterpret_cast<PropertyPageBase*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr)
        return FALSE;
    LRESULT result = 0;
    if (!self->ProcessWindowMessage(window, message, wParam, lParam, result))
        return FALSE;
    if (IsDialogProcResultMessage(message))
        return static_cast<INT_PTR>(result);
    if (IsWindow(window))
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}
