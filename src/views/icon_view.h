// The IconView: the view of "Offline Parameterize". Three block groups in a list select the
// information pages shown as tabs; the transducer group's optional pages follow the sensor
// configuration; a status bar shows the DTM's state and the editing lock. What the user
// enters is stored in the data set (marked as differing from the device) when the group
// changes, at Close and when the frame closes the view.
#pragma once

#include "interfaces/IIconView.h"
#include "platform/ui/commctrl.h"
#include "views/page_host.h"
#include "views/status_bar_panes.h"

namespace k7140 {

inline constexpr CLSID CLSID_IconView = MakeGuid("{72DF58C5-212B-4B19-BA59-2221C0D99729}");

// The block groups and their first page sets (bits of the page list).
inline constexpr int kBlockGroupCount = 3;
inline constexpr ULONG kInitialGroupSets[kBlockGroupCount] = {0x003, 0x1FC, 0x600};
inline constexpr int kTransducerGroup = 1;

class IconView : public PageHost, public DispatchImpl<IIconView> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();

    IconView();
    ~IconView() override;
    HRESULT FinalConstruct();
    void FinalRelease();

    // IIconView: page lPage shown whatever the page set; tabs and list stay.
    HRESULT ShowHiddenPage(LONG page) override;

    // IPageFramework
    HRESULT SetDtmState(LONG state) override;
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT DetachDtm(VARIANT_BOOL* detached) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;

    int CurrentGroup() const { return currentGroup_; }
    ULONG GroupPageSet(int group) const { return groupSets_[group]; }
    HWND StatusBarWindow() const { return statusBar_.Window(); }
    LONG MinimumStatusBarTop() const { return minimumStatusTop_; }

protected:
    const CLSID& ClassId() const override { return CLSID_IconView; }
    IUnknown* FrameworkUnknown() override { return static_cast<IIconView*>(this); }
    bool ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool BeforeClose() override;

private:
    void FillGroupList();
    void SelectGroupItem(int group);
    void OnGroupSelected(int group);
    HRESULT OptionalPageChanged(const VARIANT& data);
    // What storing the edited pages came to.
    enum class Store { Stored, Failed, Refused, EditedMeanwhile };
    // The edits of every dirty page stored, list order, on past a failure; what the user
    // edited during that store is stored once more, whether or not a page failed. Refused
    // names in *page the first page showing a choice that one of the stores made unreachable;
    // Failed the first failing page; EditedMeanwhile a page the user edited during the second
    // store too. run is PastFailures, or LettingGo when the view goes.
    Store StoreEditedPages(LONG* page, PageRun run);
    void ShowFailingPage(LONG index);
    void ShowFailingPageNow(LONG index);
    void LayoutIconView();

    ULONG groupSets_[kBlockGroupCount];
    int currentGroup_ = 0;
    StatusBarPanes statusBar_;
    LONG minimumStatusTop_ = 0;
    HIMAGELIST icons_ = nullptr;
    // A change of the transducer group's pages announced while edits were stored.
    bool reshowPending_ = false;
    // Counts the group selections: one made while the edits of another are stored is the last.
    unsigned groupSelections_ = 0;
    // The list's selection is being put back to the group still shown.
    bool keepingGroup_ = false;
    // Close stores the pages: a store that keeps every edit goes on to the close, and shows
    // the transducer group's pages no more.
    bool closeStoring_ = false;
};

}  // namespace k7140
