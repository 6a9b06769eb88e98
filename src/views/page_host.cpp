// The page host's pages: created once, laid out as tabs of the current page set, shown one
// at a time in the page area.
#include "views/page_host.h"

#include "interfaces/IHostedPage.h"
#include "pageframework/task_memory.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

void FreeInfoTexts(PROPPAGEINFO& info)
{
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    info.pszTitle = info.pszDocString = info.pszHelpFile = nullptr;
}

PROPPAGEINFO EmptyInfo()
{
    PROPPAGEINFO info{};
    info.cb = sizeof(PROPPAGEINFO);
    return info;
}

std::string AnsiTitle(LPOLESTR title)
{
    return title == nullptr ? std::string() : WideToAnsi(std::u16string_view(title));
}

LONG PixelsToHimetric(LONG pixels, int perInch) { return (perInch / 2 + pixels * 2540) / perInch; }

}  // namespace

PageHost::PageHost(const DialogTemplate& dialog, HINSTANCE resources, std::vector<CLSID> pageClasses,
                   std::span<const ParameterMapRow> rows, std::span<const ControlName> controlNames)
    : ViewBase(dialog, resources, rows, controlNames), pageClasses_(std::move(pageClasses))
{
    RebuildSetIndexes();
}

PageHost::~PageHost() = default;

void PageHost::FinalRelease()
{
    FreePages();
    hostObject_.Reset();
    ViewBase::FinalRelease();
}

void PageHost::FreePages()
{
    // Pages still marked (a view released without its detach) let go of the view first.
    ReleasePages();
    for (HostedPage& hosted : pages_) {
        FreeInfoTexts(hosted.info);
        hosted.page.Reset();
    }
    pages_.clear();
    current_ = -1;
}

IPropertyPage* PageHost::Page(LONG index) const
{
    return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)].page.Get() : nullptr;
}

const PROPPAGEINFO* PageHost::PageInfo(LONG index) const
{
    return index >= 0 && index < PageCount() ? &pages_[static_cast<std::size_t>(index)].info : nullptr;
}

bool PageHost::SiteGiven(LONG index) const
{
    return index >= 0 && index < PageCount() && pages_[static_cast<std::size_t>(index)].siteGiven;
}

bool PageHost::ObjectsGiven(LONG index) const
{
    return index >= 0 && index < PageCount() && pages_[static_cast<std::size_t>(index)].objectsGiven;
}

HRESULT PageHost::GetPages(CAUUID* pages)
{
    return ComBoundary([&]() -> HRESULT {
        if (pages == nullptr)
            return E_POINTER;
        pages->cElems = 0;
        pages->pElems = nullptr;
        if (pageClasses_.empty())
            return S_OK;
        auto* elements = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * pageClasses_.size()));
        if (elements == nullptr)
            return E_OUTOFMEMORY;
        std::copy(pageClasses_.begin(), pageClasses_.end(), elements);
        pages->cElems = static_cast<ULONG>(pageClasses_.size());
        pages->pElems = elements;
        return S_OK;
    }, pages);
}

void PageHost::RebuildSetIndexes()
{
    setIndexes_.clear();
    const LONG count = pagesMade_ ? PageCount() : static_cast<LONG>(pageClasses_.size());
    for (LONG index = 0; index < count && index < 64; ++index)
        if (pageSet_ & (1ull << index))
            setIndexes_.push_back(index);
}

HRESULT PageHost::CreatePages()
{
    if (pagesMade_ && !pages_.empty())
        return S_OK;
    if (!hostObject_)
        return E_POINTER;
    CAUUID list{0, nullptr};
    HRESULT hr = GetPages(&list);
    if (FAILED(hr))
        return hr;
    const TaskMemory<GUID> classes(list.pElems);
    if (list.cElems == 0)
        return S_FALSE;
    pages_.assign(list.cElems, HostedPage{});
    for (HostedPage& hosted : pages_)
        hosted.info = EmptyInfo();
    pagesMade_ = true;
    RebuildSetIndexes();
    hr = S_OK;
    for (ULONG index = 0; index < list.cElems; ++index) {
        if (!MakePage(list.pElems[index], pages_[index]))
            hr = S_FALSE;  // the page keeps what it got; the others are made as usual
    }
    return hr;
}

bool PageHost::MakePage(REFCLSID clsid, HostedPage& hosted)
{
    // A page that is missing or refuses stops nothing (the view goes on without it where it may);
    // one that ran out of memory fails the attach, so that no view opens short of a page.
    const auto failed = [](HRESULT hr) {
        ThrowOnMemoryFailure(hr);
        return FAILED(hr);
    };
    if (failed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(hosted.page.GetAddressOf()))) ||
        !hosted.page)
        return false;
    if (failed(hosted.page->SetPageSite(static_cast<IPropertyPageSite*>(this))))
        return false;
    hosted.siteGiven = true;
    IUnknown* objects[] = {hostObject_.Get()};
    if (failed(hosted.page->SetObjects(1, objects)))
        return false;
    hosted.objectsGiven = true;
    return !failed(hosted.page->GetPageInfo(&hosted.info));
}

void PageHost::InsertTab(int at, LPOLESTR title)
{
    std::string text = AnsiTitle(title);
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageA(TabControl(), TCM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
}

void PageHost::LayoutPages()
{
    HWND tabs = TabControl();
    if (!pagesMade_ || pages_.empty() || !pages_[0].page || tabs == nullptr)
        return;
    largest_ = {0, 0};
    int tab = 0;
    const std::vector<LONG> indexes = setIndexes_;
    for (LONG index : indexes) {
        RenewStoredTitle(index);  // a page attached since the last layout has translated its title
        if (static_cast<std::size_t>(index) >= pages_.size())
            continue;
        const HostedPage& hosted = pages_[static_cast<std::size_t>(index)];
        if (!hosted.page)
            continue;
        InsertTab(tab++, hosted.info.pszTitle);
        largest_.cx = std::max(largest_.cx, hosted.info.size.cx);
        largest_.cy = std::max(largest_.cy, hosted.info.size.cy);
    }
    if (resizeToPages_) {
        // The tab control holds the largest page with its tab row; the view and its parent
        // take the tab control and the button row under it.
        RECT area{0, 0, largest_.cx, largest_.cy};
        SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
        SetWindowPos(tabs, nullptr, 0, 0, area.right - area.left, area.bottom - area.top, SWP_NOMOVE | SWP_NOZORDER);
        const SIZE view{area.right - area.left + extraWidth_, area.bottom - area.top + extraHeight_};
        SetWindowPos(Window(), nullptr, 0, 0, view.cx, view.cy, SWP_NOMOVE | SWP_NOZORDER);
        if (HWND parent = GetParent(Window()))
            SetWindowPos(parent, nullptr, 0, 0, view.cx, view.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
    current_ = -1;
    for (LONG index : setIndexes_)
        if (pages_[static_cast<std::size_t>(index)].page) {
            current_ = index;
            break;
        }
    if (current_ < 0)
        return;
    RECT client{};
    GetClientRect(Window(), &client);
    SetWindowPos(Window(), nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    if (!activationPending_)
        return;
    const RECT rect{0, 0, largest_.cx, largest_.cy};
    for (LONG index : setIndexes_)
        if (IPropertyPage* page = Page(index))
            page->Activate(PageArea(), &rect, TRUE);
    activationPending_ = false;
}

HRESULT PageHost::ShowPageSet(ULONGLONG mask)
{
    if (refreshingAll_)
        return E_FAIL;  // the page set does not change during a refresh
    ShowSetNow(mask);
    return S_OK;
}

unsigned PageHost::BeginShowing(LONG chosen)
{
    chosenPage_ = chosen;
    return ++showings_;
}

void PageHost::ShowForShowing(LONG index, UINT command, unsigned showing)
{
    const ComPtr<IPropertyPage> page = Page(index);
    if (!page)
        return;
    page->Show(command);
    // A page changes its visibility only once its show or hide has renewed its reads: a choice
    // made meanwhile found it as it was (one being shown still hidden, one being hidden still
    // visible) and left it so. It then takes what the newest choice gives it, which may come
    // while it does.
    for (unsigned seen = showing; seen != showings_ && !Released();) {
        seen = showings_;
        page->Show(chosenPage_ == index ? SW_SHOWNORMAL : SW_HIDE);
    }
}

bool PageHost::StillShowing(unsigned showing) const { return showing == showings_ && !Released(); }

void PageHost::ShowSetNow(ULONGLONG mask)
{
    // A page hidden or shown renews its cyclic reads, which sends to the DTM's worker, and the
    // frame's loop runs meanwhile: the user may choose another page or set then, and that
    // choice shows itself, hiding what this one left visible. The set, its tabs and the current
    // page are stored before any page is hidden, so that a choice made meanwhile is made among
    // them; this showing stops as soon as it is not the newest.
    const unsigned showing = BeginShowing(-1);
    if (HWND tabs = TabControl())
        SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    pageSet_ = mask;
    RebuildSetIndexes();
    LayoutPages();
    chosenPage_ = current_;
    for (LONG index = 0; index < PageCount(); ++index) {
        ShowForShowing(index, SW_HIDE, showing);
        if (!StillShowing(showing))
            return;
    }
    for (LONG index : setIndexes_) {
        ComPtr<IHostedPage> hosted;
        if (IPropertyPage* page = Page(index); page != nullptr &&
                                               SUCCEEDED(page->QueryInterface(IID_PPV_ARGS(hosted.GetAddressOf()))))
            hosted->SetFirstShowPending();
    }
    ShowForShowing(current_, SW_SHOWNORMAL, showing);
}

bool PageHost::ShowPage(LONG index)
{
    // As for a set: a page chosen while the current one is hidden or the chosen one shown is
    // the one shown.
    const unsigned showing = BeginShowing(index);
    if (current_ != index) {
        ShowForShowing(current_, SW_HIDE, showing);
        if (!StillShowing(showing))
            return false;
    }
    current_ = index;
    ShowForShowing(index, SW_SHOWNORMAL, showing);
    return StillShowing(showing);
}

bool PageHost::OnTabChanging()
{
    HWND tabs = TabControl();
    SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
    return GetFocus() != tabs;  // a page control that keeps the focus keeps its tab
}

void PageHost::OnTabChanged()
{
    // The pages hidden and shown call the DTM, during which the frame may let the view go.
    const ComPtr<IUnknown> keep = KeepAlive();
    const LRESULT selected = SendMessageW(TabControl(), TCM_GETCURSEL, 0, 0);
    if (selected >= 0 && selected < static_cast<LRESULT>(setIndexes_.size()))
        ShowPage(setIndexes_[static_cast<std::size_t>(selected)]);
    ApplyDefaultButtonRule();
}

bool PageHost::RenewStoredTitle(LONG index)
{
    ComPtr<IPropertyPage> page = Page(index);
    if (!page)
        return false;
    PROPPAGEINFO info = EmptyInfo();
    const bool read = SUCCEEDED(page->GetPageInfo(&info));
    // Looked up again: the page was called in between.
    if (read && static_cast<std::size_t>(index) < pages_.size() && pages_[static_cast<std::size_t>(index)].page == page) {
        HostedPage& hosted = pages_[static_cast<std::size_t>(index)];
        std::swap(hosted.info.pszTitle, info.pszTitle);
    }
    FreeInfoTexts(info);
    return read;
}

void PageHost::RefreshTabTitles()
{
    int tab = 0;
    const std::vector<LONG> indexes = setIndexes_;
    for (LONG index : indexes) {
        if (Page(index) == nullptr)
            continue;
        // The title the page gives now is kept, so that the next layout of the tabs shows it too.
        HWND tabs = TabControl();
        if (RenewStoredTitle(index) && tabs != nullptr) {
            std::string text = AnsiTitle(pages_[static_cast<std::size_t>(index)].info.pszTitle);
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            SendMessageA(tabs, TCM_SETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
        }
        ++tab;
    }
    if (Window() != nullptr)
        RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HRESULT PageHost::GetExtent(DWORD aspect, SIZEL* size)
{
    return ComBoundary([&]() -> HRESULT {
        if (aspect != DVASPECT_CONTENT)
            return E_FAIL;
        if (size == nullptr)
            return E_POINTER;
        if (!resizeToPages_)
            return CompositeControlBase::GetExtent(aspect, size);
        SIZE largest{0, 0};
        for (const CLSID& clsid : pageClasses_) {
            ComPtr<IPropertyPage> page;
            PROPPAGEINFO info = EmptyInfo();
            if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(page.GetAddressOf()))) &&
                page && SUCCEEDED(page->GetPageInfo(&info))) {
                largest.cx = std::max(largest.cx, info.size.cx);
                largest.cy = std::max(largest.cy, info.size.cy);
            }
            FreeInfoTexts(info);
        }
        HDC dc = Made(GetDC(nullptr));
        const int perInchX = GetDeviceCaps(dc, LOGPIXELSX);
        const int perInchY = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        SIZEL extent{PixelsToHimetric(largest.cx + extraWidth_, perInchX),
                     PixelsToHimetric(largest.cy + extraHeight_, perInchY)};
        SetExtent(DVASPECT_CONTENT, &extent);
        *size = extent;
        return S_OK;
    }, size);
}

}  // namespace k7140
