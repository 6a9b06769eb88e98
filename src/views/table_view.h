// The TableView: the device's main parameters as a table. A tree of 19 parameter groups; the
// parameters of the selected group in an outside parameter grid, edited there; the range of
// the selected parameter under it; OK, Cancel and Apply store or drop the edits, which are
// kept across groups in a value cache. The view has no pages: its own Parameter Map of 75
// descriptors binds what it shows. A frame opens it by its class.
#pragma once

#include <string>
#include <vector>

#include "interfaces/ITableView.h"
#include "platform/automation/scoped_variant.h"
#include "platform/ui/commctrl.h"
#include "views/view_base.h"

namespace k7140 {

inline constexpr CLSID CLSID_TableView = MakeGuid("{52ABDB81-E541-407F-B102-467BD6A7209D}");

inline constexpr int kTableGroupCount = 19;

struct TableGroup {
    LONG index = 0;
    std::u16string pathKey;  // also the title until a translation replaces it
    std::u16string helpKey;
    std::u16string title;
    std::vector<LONG> parameters;
};

// The 75 descriptor rows of the view's Parameter Map (with the terminator).
std::span<const ParameterMapRow> TableViewDescriptors();

class TableView : public ViewBase, public DispatchImpl<ITableView> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();

    TableView();
    ~TableView() override;
    HRESULT FinalConstruct() { return ConstructionResult(); }

    // IPageFramework
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;
    HRESULT SetDirty(BOOL dirty) override;
    HRESULT ValidateAll() override;
    HRESULT ShowParameterValueById(LONG parameterId, VARIANT value) override;
    HRESULT ReadParameterDisplayByID(LONG parameterId, VARIANT* value) override;
    // IParameterControlEvents: the grid's events.
    HRESULT OnControlEvent(LONG controlId, LONG event, VARIANT data) override;
    // IOleInPlaceActiveObject
    HRESULT TranslateAccelerator(MSG* msg) override;

    // The groups, made by the constructor.
    void AddGroup(LONG index, std::u16string pathKey, std::u16string helpKey);
    void AddGroupParameter(LONG group, LONG parameterId);
    const TableGroup* FindGroup(LONG index) const;

    // The parameters of a group into the grid (nothing for the group shown).
    HRESULT FillGrid(LONG group);
    // The value range of a parameter in the static under the grid.
    HRESULT ShowRangeText(LONG parameterId);
    // Every modified row stored: from the grid for the shown group, from the cache for the
    // others. S_FALSE when the user edited meanwhile (Apply stays on) or when one of the writes
    // refused another row's entry (its group shown): OK keeps the view open.
    HRESULT ApplyTableChanges();

    LONG CurrentGroup() const { return currentGroup_; }
    bool TreeBuilt() const { return treeBuilt_; }
    const TableGroup* Group(LONG index) const { return FindGroup(index); }
    // The cached value of a descriptor row (null beyond the cache).
    const VARIANT* CachedValue(LONG row) const;

protected:
    const CLSID& ClassId() const override { return CLSID_TableView; }
    IUnknown* FrameworkUnknown() override { return static_cast<ITableView*>(this); }
    bool ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    struct CacheEntry {
        LONG parameterId = 0;
        ScopedVariant value;
    };

    // The 19 groups in group order, each with its parameters.
    void MakeGroups();
    void BuildValueCache();
    // The cache entry of a row for an id: E_POINTER beyond the cache, E_FAIL when the entry
    // holds another id.
    HRESULT CacheEntryOf(LONG row, LONG parameterId, CacheEntry** entry);
    void BuildTree();
    void TranslateGroupTitle(TableGroup& group);
    LONG FindSelectedGroup();
    void OnSelectionChanged(HTREEITEM item);
    void OnOk();
    void OnCancel();
    void OnApply();
    // The first group that lists the parameter selected in the tree, which shows it.
    void ShowGroupListing(LONG parameterId);
    HWND Tree() const { return DialogItem(kTreeId); }
    HWND GridHost() const { return DialogItem(kGridId); }

    static constexpr int kTreeId = 1205;
    static constexpr int kGridId = 1203;

    std::vector<TableGroup> groups_;
    std::vector<CacheEntry> cache_;
    LONG currentGroup_ = -1;
    bool treeBuilt_ = false;
    bool fillingGrid_ = false;
    // The parameter whose cached value the grid is being given: the value handed over is that
    // entry's own, so the entry is not written until it is shown (other entries are).
    LONG showingCached_ = -1;
    HTREEITEM remembered_ = nullptr;
};

}  // namespace k7140
