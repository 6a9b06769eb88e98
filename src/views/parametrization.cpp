#include "views/parametrization.h"

#include "interfaces/IParameterAccess.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IServiceCommand.h"
#include "module/object_map.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "views/view_pages.h"
#include "xml/memory_failure.h"

namespace k7140 {
namespace {

// The DTM-internal parameter that keeps "Online Parameterize" off while this view is open.
constexpr LONG kOnlineParamIsOpen = 1104;
// The DTM's service command that starts the online upload.
constexpr ULONG kServiceOnlineUpload = 25;
// The parameter the sensor-2 pages follow and its value without a second sensor.
constexpr LONG kSensorMeasType = 429;
constexpr LONG kSensor2NotAvailable = 220;

constexpr ControlName kControlNames[] = {
    {kParametrizationBannerId, "IDC_TITLE"},
    {kViewOkId, "IDOK"},
    {kViewCancelId, "IDCANCEL"},
    {kViewApplyId, "IDAPPLY"},
    {0, nullptr},
};

// A class of the module: the frame opens it for "Online Parameterize" by its ProgID.
const bool g_registered = JoinObjectMapAs<Parametrization, CLSID_Parametrization>();

}  // namespace

std::span<const InterfaceMapEntry> Parametrization::InterfaceMap()
{
    static const auto map = JoinInterfaceMaps(ViewLeadingEntries<Parametrization, IParametrization>(),
                                              CompositeControlEntries<Parametrization>(),
                                              ViewTrailingEntries<Parametrization>(),
                                              PageHostEntries<Parametrization>());
    return map;
}

Parametrization::Parametrization()
    : PageHost(ParametrizationDialog(), ViewResources(), ParametrizationPageClasses(), {}, kControlNames)
{
}

Parametrization::~Parametrization() = default;

HRESULT Parametrization::FinalConstruct()
{
    if (FAILED(ConstructionResult()))
        return ConstructionResult();
    SIZEL extent{};
    CompositeControlBase::GetExtent(DVASPECT_CONTENT, &extent);
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return E_OUTOFMEMORY;
    const int perInchX = GetDeviceCaps(dc, LOGPIXELSX);
    const int perInchY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    viewSize_.cx = (extent.cx * perInchX + 1270) / 2540;
    viewSize_.cy = (extent.cy * perInchY + 1270) / 2540 + kStatusBarHeight;
    extent.cy = (perInchY / 2 + viewSize_.cy * 2540) / perInchY;
    SetExtent(DVASPECT_CONTENT, &extent);

    pageAreaId_ = kParametrizationPageAreaId;
    ViewButtons() = {kViewOkId, kViewCancelId, kViewApplyId, kViewHelpId};
    resizeToPages_ = false;
    goOnPastMissingPages_ = true;
    treeWidth_ = 200;
    horizontalBarId_ = kHorizontalScrollBarId;
    verticalBarId_ = kVerticalScrollBarId;
    sensor2Shown_ = true;
    return S_OK;
}

bool Parametrization::IsPageApplicable(LONG index) const
{
    if (index < kFirstSensor2Page || index > kLastSensor2Page)
        return true;
    ComPtr<IParameterAccess2> access = DtmInterface<IParameterAccess2>();
    return GetParameterInt(access.Get(), kSensorMeasType) != kSensor2NotAvailable;
}

HRESULT Parametrization::SetDtmState(LONG state)
{
    return ComBoundary([&]() -> HRESULT {
        PageHost::SetDtmState(state);
        statusBar_.ShowState(state, DataSetLocked());
        online_ = state == kDtmStateOnline;
        EnableOkAndApply();
        return S_OK;
    });
}

void Parametrization::EnableOkAndApply()
{
    const bool editing = online_ && editable_;
    EnableWindow(DialogItem(kViewOkId), editing ? TRUE : FALSE);
    EnableWindow(DialogItem(kViewApplyId), editing && changeReported_ ? TRUE : FALSE);
    EnableEditing(editing ? TRUE : FALSE);
}

HRESULT Parametrization::OnStatusChange(DWORD flags)
{
    return ComBoundary([&]() -> HRESULT {
        if (ApplyAllowed() && (flags & PROPPAGESTATUS_DIRTY) != 0) {
            changeReported_ = true;
            if (online_ && editable_)
                EnableWindow(DialogItem(kViewApplyId), TRUE);
        }
        return S_OK;
    });
}

HRESULT Parametrization::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        // The page host's attach; a page that could not be made stops nothing here. A page shown,
        // the function switched, 1104 stored and the sensor-2 pages followed call the DTM, and the
        // frame may let the view go meanwhile: the attach stops there, so that the detach's
        // function, 1104 and upload stay as it left them.
        const HRESULT hr = PageHost::AttachDtm(dtm, attached);
        if (FAILED(hr) || ReleasedWhileStarting(attached))
            return hr;
        if (Tree() != nullptr && remembered_ != nullptr)
            SelectTreeItem(remembered_);
        if (ReleasedWhileStarting(attached))
            return S_OK;
        HoldDtmFunctionOff(kOnlineParameterizeFunction);
        if (ReleasedWhileStarting(attached))
            return S_OK;
        statusBar_.Create(Window(), FrameworkModule());
        statusBar_.ShowState(DtmStateValue(), DataSetLocked());
        LayoutView();
        SelectTreeItem(FirstTopLevelItem());
        if (ReleasedWhileStarting(attached))
            return S_OK;
        EnableWindow(DialogItem(kViewOkId), online_ && editable_ ? TRUE : FALSE);
        // The page host's attach ends with Apply off; a change a page reported while it ran keeps
        // it on as the flags say.
        EnableWindow(DialogItem(kViewApplyId), online_ && editable_ && changeReported_ ? TRUE : FALSE);
        // What the DTM could not take for memory fails the attach (the detach takes back 1104 and
        // the upload); its other answers are its own to give.
        ScopedVariant open(true);
        ThrowOnMemoryFailure(SetDtmValue(kOnlineParamIsOpen, open.Get()));
        if (ReleasedWhileStarting(attached))
            return S_OK;
        ScopedVariant sensor2(static_cast<ULONG>(kFirstSensor2Page));
        ThrowOnMemoryFailure(OnHostNotification(kNotifyOptionalPageIndex, sensor2.Get()));
        if (ReleasedWhileStarting(attached))
            return S_OK;
        if (ComPtr<IServiceCommand> service = DtmObjectInterface<IServiceCommand>()) {
            ScopedVariant command(kServiceOnlineUpload);
            ScopedVariant none;
            ThrowOnMemoryFailure(service->ExecuteCommand(command.Get(), none.Get()));
        }
        *attached = VARIANT_TRUE;
        return S_OK;
    }, attached);
}

HRESULT Parametrization::DetachDtm(VARIANT_BOOL* detached)
{
    return ComBoundary([&]() -> HRESULT {
        if (detached == nullptr)
            return E_INVALIDARG;
        const ComPtr<IUnknown> keep = KeepAlive();
        // The view's own end goes as far as it can: a step that throws does not keep the pages
        // and the DTM from being let go.
        CallbackBoundary([&] {
            // The upload, the function and 1104 serve every open view of "Online Parameterize":
            // the last one to go ends them. Each call to the DTM may dispatch, and a view that
            // starts meanwhile keeps what it needs.
            const bool last = ReleaseDtmFunction();
            if (last) {
                if (ComPtr<IQuortex_6620_Revision_2> dtm = DtmObjectInterface<IQuortex_6620_Revision_2>())
                    dtm->StopOnlineParamUpload();
                // Entering state 12 enables the function; offline it stays off.
                if (DtmStateValue() == kDtmStateOnline)
                    EnableDtmFunction(kOnlineParameterizeFunction, TRUE);
            }
            statusBar_.Destroy();
            if (last && !DtmFunctionHeldByOthers(kOnlineParameterizeFunction)) {
                ScopedVariant closed(false);
                SetDtmValue(kOnlineParamIsOpen, closed.Get());
            }
        });
        return PageHost::DetachDtm(detached);
    }, detached);
}

HRESULT Parametrization::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (code == kNotifyEditable) {
            editable_ = data.vt == VT_BOOL ? data.boolVal != 0 : editable_;
            EnableOkAndApply();
            statusBar_.ShowLock(DtmStateValue(), !editable_);
            return S_OK;  // not the framework's
        }
        if (code == kNotifyLanguage) {
            ClearTree();
            BuildPageTree();
            if (Window() != nullptr)
                RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
        const HRESULT hr = PageFramework::OnHostNotification(code, data);
        if (FAILED(hr))
            return hr;
        if (code == kNotifyOptionalPageIndex)
            return OptionalPagesChanged(data);
        return hr;
    });
}

HRESULT Parametrization::OptionalPagesChanged(const VARIANT& data)
{
    if (!DtmInterface<IParameterAccess2>())
        return E_POINTER;
    const LONG index = data.lVal;  // its type is not checked
    if (index < kFirstSensor2Page || index > kLastSensor2Page)
        return S_OK;
    const bool applicable = IsPageApplicable(index);
    if (applicable != sensor2Shown_) {
        sensor2Shown_ = applicable;
        ClearTree();
        BuildPageTree();
    }
    return S_OK;
}

HRESULT Parametrization::CreatePages() { return PageHost::CreatePages(); }

void Parametrization::LayoutPages()
{
    HWND tree = Tree();
    SIZE largest{0, 0};
    HTREEITEM first = nullptr;
    for (LONG index = 0; index < PageCount(); ++index) {
        const PROPPAGEINFO* info = PageInfo(index);
        if (Page(index) == nullptr || info == nullptr)
            continue;
        if (tree != nullptr) {
            InsertPagePath(tree, TVI_ROOT, info->pszTitle == nullptr ? u"" : info->pszTitle, index);
            if (first == nullptr)
                first = FindPageItem(FirstTopLevelItem(), index);
        }
        largest.cx = std::max(largest.cx, info->size.cx);
        largest.cy = std::max(largest.cy, info->size.cy);
    }
    remembered_ = first;
    SetCurrentPage(0);
    if (!activationPending_)
        return;
    const RECT rect{0, 0, largest.cx, largest.cy};
    for (LONG index = 0; index < PageCount(); ++index)
        if (IPropertyPage* page = Page(index))
            page->Activate(PageArea(), &rect, TRUE);
    activationPending_ = false;
}

bool Parametrization::ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_SIZE:
        LayoutView();
        result = 0;
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) != nullptr) {
            OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(static_cast<DWORD>(wParam)),
                     HIWORD(static_cast<DWORD>(wParam)));
            result = 0;
            return true;
        }
        return false;
    case WM_NOTIFY: {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (change == nullptr || static_cast<int>(change->hdr.idFrom) != kTreeId)
            break;
        if (change->hdr.code == TVN_SELCHANGING) {
            OnTreeSelectionChanging(*change);
            result = FALSE;
            return true;
        }
        if (change->hdr.code == TVN_SELCHANGED) {
            OnTreeSelectionChanged(*change);
            result = 0;
            return true;
        }
        break;
    }
    default:
        break;
    }
    return PageHost::ProcessViewMessage(window, message, wParam, lParam, result);
}

}  // namespace k7140
