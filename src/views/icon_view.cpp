#include "views/icon_view.h"

#include <utility>

#include "interfaces/IHostedPage.h"
#include "interfaces/IParameterAccess.h"
#include "module/object_map.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "views/optional_pages.h"
#include "views/view_pages.h"
#include "xml/memory_failure.h"
#include "xml/user_message.h"

namespace k7140 {
namespace {

constexpr LONG kAttachOrderOfOptionalPages[] = {kOptionalSensor2, kOptionalReferenceJunction, kOptionalCustomTc,
                                                kOptionalCustomRtd, kOptionalLinearization};

// A window's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// A class of the module: the frame opens it for "Offline Parameterize" by its ProgID.
const bool g_registered = JoinObjectMapAs<IconView, CLSID_IconView>();

}  // namespace

std::span<const InterfaceMapEntry> IconView::InterfaceMap()
{
    static const auto map = JoinInterfaceMaps(ViewLeadingEntries<IconView, IIconView>(),
                                              CompositeControlEntries<IconView>(), ViewTrailingEntries<IconView>(),
                                              PageHostEntries<IconView>());
    return map;
}

IconView::IconView() : PageHost(IconViewDialog(), ViewResources(), IconViewPageClasses(), {}, {})
{
    std::copy(std::begin(kInitialGroupSets), std::end(kInitialGroupSets), groupSets_);
}

IconView::~IconView() = default;

HRESULT IconView::FinalConstruct()
{
    if (FAILED(ConstructionResult()))
        return ConstructionResult();
    // The status bar adds its height to the dialog's extent.
    SIZEL extent{};
    CompositeControlBase::GetExtent(DVASPECT_CONTENT, &extent);
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return E_OUTOFMEMORY;
    const int perInchY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    const LONG height = (extent.cy * perInchY + 1270) / 2540 + kStatusBarHeight;
    extent.cy = (perInchY / 2 + height * 2540) / perInchY;
    SetExtent(DVASPECT_CONTENT, &extent);

    tabControlId_ = kIconViewTabControlId;
    pageAreaId_ = kIconViewPageAreaId;
    ViewButtons() = {0, kIconViewCloseId, 0, 0};
    resizeToPages_ = false;
    return S_OK;
}

void IconView::FinalRelease()
{
    PageHost::FinalRelease();
    if (icons_ != nullptr)
        ImageList_Destroy(icons_);
    icons_ = nullptr;
}

HRESULT IconView::ShowHiddenPage(LONG page)
{
    return ComBoundary([&]() -> HRESULT {
        if (page < 0 || page >= PageCount())
            return E_INVALIDARG;
        ShowPage(page);
        return S_OK;
    });
}

HRESULT IconView::SetDtmState(LONG state)
{
    return ComBoundary([&]() -> HRESULT {
        PageHost::SetDtmState(state);
        statusBar_.ShowState(state, DataSetLocked());
        return S_OK;
    });
}

HRESULT IconView::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        if (attached == nullptr)
            return E_INVALIDARG;
        // The function switched, the optional pages followed and the first group shown call the
        // DTM, and the frame may let the view go meanwhile: the attach stops there, so that the
        // detach's function and pages stay as it left them.
        const HRESULT hr = PageHost::AttachDtm(dtm, attached);
        if (FAILED(hr) || ReleasedWhileStarting(attached))
            return hr;
        HoldDtmFunctionOff(kOfflineParameterizeFunction);
        if (ReleasedWhileStarting(attached))
            return S_OK;
        if (!DtmInterface<IParameterAccess2>())
            return E_POINTER;
        FillGroupList();
        statusBar_.Create(Window(), FrameworkModule());
        statusBar_.ShowLock(DtmStateValue(), DataSetLocked());
        LayoutIconView();
        statusBar_.ShowState(DtmStateValue(), DataSetLocked());
        LayoutIconView();
        for (LONG type : kAttachOrderOfOptionalPages) {
            ScopedVariant data(static_cast<ULONG>(type));
            ThrowOnMemoryFailure(OnHostNotification(kNotifyOptionalPage, data.Get()));
            if (ReleasedWhileStarting(attached))
                return S_OK;
        }
        // The selection shows the first group and makes it the current one; a group the user
        // selects while it shows (its pages' hide and show send to the DTM's worker) is the one
        // the view goes on with.
        SelectGroupItem(0);
        ReleasedWhileStarting(attached);
        return S_OK;
    }, attached);
}

HRESULT IconView::DetachDtm(VARIANT_BOOL* detached)
{
    return ComBoundary([&]() -> HRESULT {
        if (detached == nullptr)
            return E_INVALIDARG;
        const ComPtr<IUnknown> keep = KeepAlive();
        // The view's own end goes as far as it can: a step that throws does not keep the pages
        // and the DTM from being let go.
        CallbackBoundary([&] {
            // "Offline Parameterize" stays off while another of its views is open.
            if (ReleaseDtmFunction())
                EnableDtmFunction(kOfflineParameterizeFunction, TRUE);
            statusBar_.Destroy();
            // What the user entered is kept: the view cannot stay open, so a page stores every
            // row but those the validator refuses.
            LONG failed = -1;
            StoreEditedPages(&failed, PageRun::LettingGo);
        });
        return PageHost::DetachDtm(detached);
    }, detached);
}

IconView::Store IconView::StoreEditedPages(LONG* page, PageRun run)
{
    *page = -1;
    if (!applyAllowed_ || Busy())
        return Store::Stored;
    LONG failed = -1;
    LONG refused = -1;
    LONG edited = -1;
    // A release the frame asked for during the first store is carried out as it ends, and its
    // detach stores what is left: no second store here then.
    for (int pass = 0; pass < 2 && (pass == 0 || !noCloseRequest_); ++pass) {
        PagesApplied applied;
        {
            BusyScope busy(*this);
            applied = ApplyDirtyPages(run);
        }
        if (failed < 0)
            failed = applied.failed;
        if (refused < 0)
            refused = applied.refused;
        edited = applied.edited;
        if (edited < 0)
            break;
    }
    // A refused choice is shown first: a failing or edited page stays dirty and comes back at
    // the next store, the refusal does not.
    const Store result = refused >= 0  ? Store::Refused
                         : failed >= 0 ? Store::Failed
                         : edited >= 0 ? Store::EditedMeanwhile
                                       : Store::Stored;
    *page = refused >= 0 ? refused : failed >= 0 ? failed : edited;
    // A close that goes on shows nothing again; one the store gave up keeps the view, whose
    // tabs follow the pages announced meanwhile.
    if (reshowPending_ && !((closeInProgress_ || closeStoring_) && result == Store::Stored) &&
        currentGroup_ == kTransducerGroup)
        ShowSetNow(groupSets_[kTransducerGroup]);
    reshowPending_ = false;
    return result;
}

bool IconView::BeforeClose()
{
    if (noCloseRequest_)
        return true;  // the detach has stored the edits already
    LONG page = -1;
    Store stored = Store::Stored;
    {
        ScopedFlag closing(closeStoring_);
        stored = StoreEditedPages(&page, PageRun::PastFailures);
    }
    if (stored == Store::Stored)
        return true;
    // The view stays open, and no close is in progress (it goes ahead only once stored).
    ShowFailingPage(page);
    return false;
}

void IconView::ShowFailingPage(LONG index)
{
    {
        // Part of the store that stopped there: a button pressed or a group selected while the
        // page comes up does nothing more, as during the store.
        BusyScope showing(*this);
        ShowFailingPageNow(index);
    }
    if (std::exchange(reshowPending_, false) && currentGroup_ == kTransducerGroup && !Released())
        ShowSetNow(groupSets_[kTransducerGroup]);
}

void IconView::ShowFailingPageNow(LONG index)
{
    const auto& shown = PageSetIndexes();
    auto at = std::find(shown.begin(), shown.end(), index);
    if (at == shown.end()) {
        for (int group = 0; group < kBlockGroupCount; ++group)
            if (groupSets_[group] & (1u << index)) {
                SelectGroupItem(group);
                break;
            }
        at = std::find(shown.begin(), shown.end(), index);
    }
    if (at != shown.end())
        SendMessageW(TabControl(), TCM_SETCURSEL, static_cast<WPARAM>(at - shown.begin()), 0);
    ShowPage(index);
}

HRESULT IconView::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = PageHost::OnHostNotification(code, data);
        if (FAILED(hr))
            return hr;
        if (code == kNotifyEditable)
            statusBar_.ShowLock(DtmStateValue(), data.vt == VT_BOOL && data.boolVal == 0);
        else if (code == kNotifyOptionalPage)
            return OptionalPageChanged(data);
        return S_OK;
    });
}

HRESULT IconView::OptionalPageChanged(const VARIANT& data)
{
    ComPtr<IParameterAccess2> access = DtmInterface<IParameterAccess2>();
    if (!access)
        return E_POINTER;
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), &data, 0, VT_I4)))
        return S_OK;
    const LONG type = number.Get().lVal;
    if (type < kOptionalSensor2 || type > kOptionalLinearization)
        return S_OK;
    bool known = false;
    bool applicable = false;
    IsOptionalPageApplicable(access.Get(), type, &known, &applicable);
    // Types 4 to 8 are pages 4 to 8 of the list.
    const ULONG bit = 1u << type;
    groupSets_[kTransducerGroup] = applicable ? groupSets_[kTransducerGroup] | bit : groupSets_[kTransducerGroup] & ~bit;
    if (currentGroup_ != kTransducerGroup || refreshingAll_)
        return S_OK;
    if (Busy())
        reshowPending_ = true;  // shown again when the edits are stored
    else
        ShowSetNow(groupSets_[kTransducerGroup]);
    return S_OK;
}

bool IconView::ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_SIZE) {
        LayoutIconView();
        result = 0;
        return true;
    }
    if (message == WM_NOTIFY) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (change != nullptr && static_cast<int>(change->hdr.idFrom) == kIconViewGroupListId &&
            change->hdr.code == LVN_ITEMCHANGED) {
            // Only the item that becomes selected names the group, whatever the order of the
            // notifications of the old and the new item.
            if ((change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0 &&
                change->iItem >= 0 && change->iItem < kBlockGroupCount)
                OnGroupSelected(change->iItem);
            result = 0;
            return true;
        }
    }
    return PageHost::ProcessViewMessage(window, message, wParam, lParam, result);
}

void IconView::OnGroupSelected(int group)
{
    if (keepingGroup_)
        return;
    const ComPtr<IUnknown> keep = KeepAlive();
    const unsigned selection = ++groupSelections_;
    if (group != currentGroup_) {
        LONG page = -1;
        const Store stored = StoreEditedPages(&page, PageRun::PastFailures);  // before the new set is shown
        // The store waits on the DTM: a group the user selected meanwhile has been shown.
        if (selection != groupSelections_)
            return;
        if (stored == Store::EditedMeanwhile || stored == Store::Refused) {
            // The user went on editing while the store ran twice, or a choice the store could
            // not keep is to be seen: the group stays, and so does the list's selection.
            {
                ScopedFlag keeping(keepingGroup_);
                SelectGroupItem(currentGroup_);
            }
            if (stored == Store::Refused)
                ShowFailingPage(page);
            return;
        }
    }
    currentGroup_ = group;
    ShowPageSet(groupSets_[group]);
}

void IconView::FillGroupList()
{
    HWND list = DialogItem(kIconViewGroupListId);
    if (list == nullptr)
        return;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (icons_ == nullptr)
        icons_ = ImageList_LoadImageW(ViewResources(), MAKEINTRESOURCEW(kBlockIconsBitmapId), kBlockIconSize, 0,
                                      kBlockIconsTransparent, IMAGE_BITMAP, 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(icons_));
    for (int group = 0; group < kBlockGroupCount; ++group) {
        ScopedBstr text;
        GetUserMessage(kFirstBlockGroupMessage + static_cast<UINT>(group), text.Receive(), DtmObject());
        std::u16string label(text.View());
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = group;
        item.pszText = label.data();
        item.iImage = group;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void IconView::SelectGroupItem(int group)
{
    HWND list = DialogItem(kIconViewGroupListId);
    if (list == nullptr)
        return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(group), reinterpret_cast<LPARAM>(&item));
}

void IconView::LayoutIconView()
{
    HWND view = Window();
    HWND banner = DialogItem(kIconViewBannerId);
    if (view == nullptr || banner == nullptr)
        return;
    RECT client{};
    GetClientRect(view, &client);
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    const LONG b = PlaceOf(banner).bottom;
    minimumStatusTop_ = b + 31;

    HWND close = DialogItem(kIconViewCloseId);
    RECT closeRect = close != nullptr ? PlaceOf(close) : RECT{};
    const LONG closeWidth = closeRect.right - closeRect.left;
    const LONG closeHeight = closeRect.bottom - closeRect.top;

    MoveWindow(DialogItem(kIconViewGroupListId), 7, b + 7, 120, height - b - 38, TRUE);
    const LONG t = height - b - 45 - closeHeight;
    HWND tabs = TabControl();
    MoveWindow(tabs, 134, b + 7, width - 141, t, TRUE);
    RECT tab{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    MoveWindow(PageArea(), 139, b + 12, width - 153, t - 14 - (tab.bottom - tab.top), TRUE);
    for (LONG index = 0; index < PageCount(); ++index) {
        ComPtr<IHostedPage> hosted;
        if (IPropertyPage* page = Page(index);
            page != nullptr && SUCCEEDED(page->QueryInterface(IID_PPV_ARGS(hosted.GetAddressOf()))))
            hosted->FitToParent();
    }
    if (close != nullptr) {
        const LONG x = width - 141 < closeWidth ? 134 : width - closeWidth - 7;
        const LONG y = b + t + 14;
        if (y < b + 7) {
            ShowWindow(close, SW_HIDE);
        } else {
            SetWindowPos(close, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
            RedrawWindow(close, nullptr, nullptr, RDW_INVALIDATE);
        }
    }
    HWND bar = statusBar_.Window();
    if (bar == nullptr)
        return;
    const LONG y = std::max(height - kStatusBarHeight, minimumStatusTop_ - kStatusBarHeight);
    MoveWindow(bar, 0, y, width, kStatusBarHeight, FALSE);
    RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE);
}

}  // namespace k7140
