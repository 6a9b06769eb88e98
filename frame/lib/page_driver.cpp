#include "lib/page_driver.h"

#include <algorithm>

#include "interfaces/IServiceCommand.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_object.h"
#include "platform/system/messages.h"
#include "platform/ui/window.h"

namespace frame {

class RecordingPageSite : public ComObjectRoot, public IPropertyPageSite {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<RecordingPageSite, IPropertyPageSite>()};
        return map;
    }

    HRESULT OnStatusChange(DWORD flags) override
    {
        calls.push_back("OnStatusChange " + std::to_string(flags));
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* locale) override
    {
        if (locale == nullptr)
            return E_POINTER;
        *locale = 1033;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG* msg) override
    {
        calls.push_back("TranslateAccelerator " + std::to_string(msg == nullptr ? 0 : msg->message));
        return keyAnswer;
    }

    std::vector<std::string> calls;
    HRESULT keyAnswer = S_FALSE;
};

namespace {

std::u16string TakeTaskString(LPOLESTR text)
{
    std::u16string copy(text == nullptr ? u"" : text);
    CoTaskMemFree(text);
    return copy;
}

}  // namespace

PageDriver::PageDriver()
{
    ComObject<RecordingPageSite>* site = nullptr;
    ComObject<RecordingPageSite>::CreateInstance(&site);
    recorder_ = site;
    site_.Attach(site);
}

PageDriver::~PageDriver() { Release(); }

HRESULT PageDriver::Create(REFCLSID clsid)
{
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(page_.ReleaseAndGetAddressOf()));
    if (FAILED(hr))
        return hr;
    return page_->SetPageSite(site_.Get());
}

HRESULT PageDriver::SetObjects(IUnknown* object)
{
    IUnknown* objects[] = {object};
    return page_->SetObjects(1, objects);
}

HRESULT PageDriver::GetPageInfo()
{
    PROPPAGEINFO info{};
    info.cb = sizeof(info);
    const HRESULT hr = page_->GetPageInfo(&info);
    if (FAILED(hr))
        return hr;
    title_ = TakeTaskString(info.pszTitle);
    helpFile_ = TakeTaskString(info.pszHelpFile);
    TakeTaskString(info.pszDocString);
    size_ = info.size;
    return S_OK;
}

HRESULT PageDriver::Activate(HWND parent)
{
    std::vector<HWND> before;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        before.push_back(child);
    const RECT rect{0, 0, size_.cx, size_.cy};
    const HRESULT hr = page_->Activate(parent, &rect, FALSE);
    if (FAILED(hr))
        return hr;
    // The page's window is the child it added.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (std::find(before.begin(), before.end(), child) == before.end())
            window_ = child;
    }
    return S_OK;
}

HRESULT PageDriver::InitPage(const std::u16string& functionCall, IUnknown* dtm, VARIANT_BOOL* ok)
{
    BSTR text = functionCall.empty() ? nullptr : SysAllocString(functionCall.c_str());
    const HRESULT hr = InitPage(text, dtm, ok);
    SysFreeString(text);
    return hr;
}

HRESULT PageDriver::InitPage(BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* ok)
{
    ComPtr<IXmlHandler> handler = As<IXmlHandler>();
    if (!handler)
        return E_NOINTERFACE;
    return handler->InitPage(functionCall, dtm, ok);
}

HRESULT PageDriver::Show(bool shown) { return page_->Show(shown ? SW_SHOWNORMAL : SW_HIDE); }

HRESULT PageDriver::Apply() { return page_->Apply(); }

HRESULT PageDriver::ClosePage(VARIANT_BOOL* ok)
{
    ComPtr<IXmlHandler> handler = As<IXmlHandler>();
    if (!handler)
        return E_NOINTERFACE;
    return handler->ClosePage(ok);
}

HRESULT PageDriver::Deactivate()
{
    window_ = nullptr;
    return page_->Deactivate();
}

void PageDriver::Release()
{
    if (!page_)
        return;
    page_->SetObjects(0, nullptr);
    page_->SetPageSite(nullptr);
    page_.Reset();
    window_ = nullptr;
}

HRESULT PageDriver::Open(REFCLSID clsid, HWND parent, IUnknown* dtm, const std::u16string& functionCall)
{
    HRESULT hr = Create(clsid);
    if (SUCCEEDED(hr))
        hr = SetObjects(dtm);
    if (SUCCEEDED(hr))
        hr = GetPageInfo();
    if (SUCCEEDED(hr))
        hr = Activate(parent);
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = InitPage(functionCall, dtm, &ok);
    if (FAILED(hr) || ok == VARIANT_FALSE)
        return FAILED(hr) ? hr : S_FALSE;
    return Show(true);
}

const std::vector<std::string>& PageDriver::SiteCalls() const { return recorder_->calls; }

void PageDriver::SetSiteKeyAnswer(HRESULT answer) { recorder_->keyAnswer = answer; }

bool DtmRenewsCyclicReads(IUnknown* dtm)
{
    constexpr LONG kRenewCyclicReads = 3;
    ComPtr<IServiceCommand> service;
    return dtm != nullptr && SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(service.GetAddressOf()))) &&
           service->ExecuteCommand(ScopedVariant(kRenewCyclicReads).Get(),
                                   ScopedVariant(u"{00000000-0000-0000-0000-000000000000}").Get()) != E_NOTIMPL;
}

}  // namespace frame
