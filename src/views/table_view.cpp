#include "views/table_view.h"

#include <utility>

#include "interfaces/IParameterAttributes.h"
#include "module/object_map.h"
#include "platform/automation/code_page.h"
#include "platform/com/com_boundary.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "resources/view_resources.h"
#include "views/tree_paths.h"

namespace k7140 {
namespace {

// Attributes of the DTM's parameters.
constexpr LONG kAttributeName = 0x4;

// The TableView is a class of the module: a frame opens it by its class id.
const bool g_registered = JoinObjectMapAs<TableView, CLSID_TableView>();

}  // namespace

std::span<const InterfaceMapEntry> TableView::InterfaceMap()
{
    static const auto map = JoinInterfaceMaps(ViewLeadingEntries<TableView, ITableView>(),
                                              CompositeControlEntries<TableView>(), ViewTrailingEntries<TableView>());
    return map;
}

TableView::TableView() : ViewBase(TableViewDialog(), ViewResources(), TableViewDescriptors(), {})
{
    ViewButtons() = {kViewOkId, kViewCancelId, kViewApplyId, 0};
    MakeGroups();
    BuildValueCache();
}

TableView::~TableView() = default;

const VARIANT* TableView::CachedValue(LONG row) const
{
    return row >= 0 && row < static_cast<LONG>(cache_.size()) ? cache_[static_cast<std::size_t>(row)].value.ptr()
                                                              : nullptr;
}

HRESULT TableView::CacheEntryOf(LONG row, LONG parameterId, CacheEntry** entry)
{
    if (row < 0 || row >= static_cast<LONG>(cache_.size()))
        return E_POINTER;
    CacheEntry& found = cache_[static_cast<std::size_t>(row)];
    if (found.parameterId != parameterId)
        return E_FAIL;
    *entry = &found;
    return S_OK;
}

HRESULT TableView::AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached)
{
    return ComBoundary([&]() -> HRESULT {
        if (attached == nullptr)
            return E_POINTER;  // before anything is done
        *attached = VARIANT_FALSE;
        if (dtm == nullptr)
            return E_POINTER;
        SetViewAttached(true);
        HRESULT hr = PageFramework::AttachDtm(dtm, attached);
        EnableApplyButton(FALSE);
        if (FAILED(hr))
            return hr;
        if (Tree() == nullptr)
            return E_FAIL;
        ComPtr<IUnknown> control;
        ComPtr<IParameterControl> grid;
        if (FAILED(AtlAxGetControl(GridHost(), control.GetAddressOf())) || FAILED(control.As(&grid)) || !grid)
            return E_POINTER;
        VARIANT_BOOL ok = VARIANT_FALSE;
        hr = grid->SetDtm(Dtm(), &ok);
        if (FAILED(hr) || ok == VARIANT_FALSE)
            return hr;
        hr = grid->SetOwner(kGridId, ControlOwner(), &ok);
        if (FAILED(hr) || ok == VARIANT_FALSE)
            return hr;
        treeBuilt_ = true;
        BuildTree();
        return S_OK;
    }, attached);
}

HRESULT TableView::OnHostNotification(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (code == kNotifyLanguage)
            BuildTree();
        return PageFramework::OnHostNotification(code, data);
    });
}

HRESULT TableView::SetDirty(BOOL dirty)
{
    ViewBase::SetDirty(dirty);
    EnableApplyButton(dirty);
    return S_OK;
}

HRESULT TableView::ShowParameterValueById(LONG parameterId, VARIANT value)
{
    for (LONG row = 0; row < RowCount(); ++row)
        if (map_[row].parameterId == parameterId) {
            const HRESULT hr = ShowParameterValue(row, value);
            if (FAILED(hr))
                return hr;
        }
    if (fillingGrid_ && parameterId == showingCached_)
        return S_OK;
    const LONG row = FirstRowOf(parameterId);
    CacheEntry* entry = nullptr;
    const HRESULT hr = CacheEntryOf(row, parameterId, &entry);
    if (FAILED(hr))
        return hr;
    entry->value.Set(value);
    return S_OK;
}

HRESULT TableView::ReadParameterDisplayByID(LONG parameterId, VARIANT* value)
{
    const LONG row = parameterId == -1 ? -1 : FirstRowOf(parameterId);
    if (row < 0)
        return E_INVALIDARG;
    if (value == nullptr)
        return E_POINTER;
    CacheEntry* entry = nullptr;
    if (map_[row].controlId == kGridId) {
        const HRESULT hr = ReadParameterDisplay(row, value);
        if (FAILED(hr) || fillingGrid_)
            return hr;
        const HRESULT cached = CacheEntryOf(row, parameterId, &entry);
        if (FAILED(cached))
            return cached;
        entry->value.Set(*value);
        return hr;
    }
    const HRESULT cached = CacheEntryOf(row, parameterId, &entry);
    if (FAILED(cached))
        return cached;
    const HRESULT copied = VariantCopy(value, entry->value.ptr());
    if (FAILED(copied))
        return copied;
    // A text the grid handed over before its group was left is read as the grid's value is.
    return ReadTypedEntry(row, value);
}

HRESULT TableView::ValidateAll()
{
    LONG invalid = -1;
    for (LONG row = 0; row < RowCount() && invalid < 0; ++row)
        if (BlocksApply(row))
            invalid = row;
    if (invalid < 0)
        return S_OK;
    // The group that lists the parameter is shown, so that the grid can point at it.
    if (map_[invalid].controlId != kGridId)
        ShowGroupListing(map_[invalid].parameterId);
    PageFramework::ValidateAll();
    return E_FAIL;
}

void TableView::ShowGroupListing(LONG parameterId)
{
    for (const TableGroup& group : groups_) {
        if (std::find(group.parameters.begin(), group.parameters.end(), parameterId) == group.parameters.end())
            continue;
        if (HTREEITEM item = FindTreeItem(Tree(), FirstTopLevelItem(Tree()), group.index))
            SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        return;
    }
}

HRESULT TableView::OnControlEvent(LONG controlId, LONG event, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        if (event == kControlEventSelected)
            return data.vt == VT_UI4 ? ShowRangeText(static_cast<LONG>(data.ulVal)) : E_UNEXPECTED;
        if (event != kControlEventEdited && event != kControlEventCommitted)
            return S_OK;
        LONG id = 0;
        ScopedVariant value;
        const HRESULT hr = TakeControlEdit(controlId, event, data, &id, value.Receive());
        if (FAILED(hr) || event != kControlEventCommitted)
            return hr;
        return ShowParameterValueById(id, value.Get());
    });
}

HRESULT TableView::FillGrid(LONG group)
{
    if (group == -1)
        return E_INVALIDARG;
    if (group == currentGroup_)
        return S_OK;
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return E_NOINTERFACE;
    if (const TableGroup* shown = FindGroup(currentGroup_))
        for (LONG id : shown->parameters)
            if (const LONG row = FirstRowOf(id); row >= 0)
                map_[row].controlId = 0;
    ComPtr<IUnknown> control;
    ComPtr<IParameterControl> grid;
    if (FAILED(AtlAxGetControl(GridHost(), control.GetAddressOf())) || FAILED(control.As(&grid)) || !grid)
        return E_POINTER;
    const TableGroup* filled = FindGroup(group);
    // Without the group the next selection fills the grid again.
    currentGroup_ = filled != nullptr ? group : -1;
    // The DTM and the grid may dispatch: a group selected meanwhile has filled the grid with
    // its own parameters, and a view let go meanwhile fills nothing more.
    const auto filling = [&] { return currentGroup_ == group && ViewAttached(); };
    VARIANT_BOOL ok = VARIANT_FALSE;
    grid->ClearParameters(&ok);
    if (filled == nullptr)
        return E_INVALIDARG;
    if (!filling())
        return S_OK;
    // groups_, map_ and cache_ keep their size from the constructor on, so filled, entry and
    // cached stay valid; the entry being shown is not written while it is (showingCached_).
    for (LONG id : filled->parameters) {
        const LONG row = FirstRowOf(id);
        if (row < 0)
            continue;
        ScopedVariant number(static_cast<ULONG>(id));
        ScopedVariant mask(kAttributeName);
        ScopedVariant name;
        if (FAILED(attributes->GetParameterAttribute(number.Get(), mask.Get(), name.Receive())) || name.type() != VT_BSTR)
            return E_FAIL;
        if (!filling())
            return S_OK;
        ParameterMapRow& entry = map_[row];
        entry.controlId = kGridId;
        ScopedBstr format(AnsiToWide(entry.format == nullptr ? "" : entry.format));
        grid->AddParameter(id, name.Get().bstrVal, format.Get(), &ok);
        if (!filling())
            return S_OK;
        CacheEntry* cached = nullptr;
        HRESULT hr = CacheEntryOf(row, id, &cached);
        if (FAILED(hr))
            return hr;
        {
            ScopedFlag fillingGrid(fillingGrid_);
            const LONG was = std::exchange(showingCached_, id);
            hr = ShowParameterValueById(id, cached->value.Get());
            showingCached_ = was;
        }
        if (FAILED(hr))
            return hr;
        if (!filling())
            return S_OK;
        grid->SetState(id, entry.stateFlags);
    }
    return S_OK;
}

HRESULT TableView::ShowRangeText(LONG parameterId)
{
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return E_POINTER;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    ScopedVariant mask(static_cast<LONG>(kAttributeValueKind));
    ScopedVariant kind;
    HRESULT hr = attributes->GetParameterAttribute(id.Get(), mask.Get(), kind.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant number;
    if (FAILED(hr = VariantChangeType(number.Receive(), kind.ptr(), 0, VT_UI2)))
        return hr;
    std::string text;
    if (number.Get().uiVal == kValueEnumeration) {
        text = "enumeration";
    } else if (number.Get().uiVal == kValueBitEnumeration) {
        text = "bit enumeration";
    } else {
        ScopedVariant minimum;
        ScopedVariant maximum;
        if (FAILED(hr = GetParameterLimits(parameterId, minimum.Receive(), maximum.Receive())))
            return hr;
        ScopedVariant low;
        ScopedVariant high;
        if (FAILED(hr = VariantChangeType(low.Receive(), minimum.ptr(), 0, VT_BSTR)) ||
            FAILED(hr = VariantChangeType(high.Receive(), maximum.ptr(), 0, VT_BSTR)))
            return hr;
        const auto view = [](const ScopedVariant& v) {
            return std::u16string_view(v.Get().bstrVal, SysStringLen(v.Get().bstrVal));
        };
        text = "min: " + WideToAnsi(view(low)) + ", max: " + WideToAnsi(view(high));
    }
    SetWindowTextA(DialogItem(kRangeTextId), text.c_str());
    return S_OK;
}

HRESULT TableView::ApplyTableChanges()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    BusyScope busy(*this);
    const unsigned since = EditCount();
    HRESULT hr = ValidateAll();
    if (FAILED(hr))
        return hr;
    // A write the DTM refused keeps its row modified and Apply enabled. A choice that one of
    // the writes made read-only or unavailable is shown refused, with its group: OK keeps the
    // view open over it.
    NoteWaitingRows();
    hr = ApplyModifiedRows();
    const LONG refused = RefuseLockedRows();
    if (refused >= 0 && FirstRowOf(refused) >= 0 && map_[FirstRowOf(refused)].controlId != kGridId)
        ShowGroupListing(refused);
    if (FAILED(hr))
        return hr;
    if (refused >= 0)
        return S_FALSE;
    // So does an edit the user made while the rows were written and that is still to be
    // applied: S_FALSE.
    if (EditPendingSince(since))
        return S_FALSE;
    EnableApplyButton(FALSE);
    return S_OK;
}

}  // namespace k7140
