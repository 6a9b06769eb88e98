// The Parametrization view: the view of "Online Parameterize". The 37 device pages in a tree
// beside a scrolling page area, OK, Cancel and Apply with the "Apply changes?" question, and a
// status bar. While it is attached the DTM runs its online upload and keeps "Online
// Parameterize" disabled.
#pragma once

#include "interfaces/IParametrization.h"
#include "platform/ui/commctrl.h"
#include "views/page_host.h"
#include "views/status_bar_panes.h"

namespace k7140 {

inline constexpr CLSID CLSID_Parametrization = MakeGuid("{1D1721B4-204A-4A86-B106-B4D1A78A8FF4}");

// The optional sensor-2 calibration pages of the page list.
inline constexpr LONG kFirstSensor2Page = 16;
inline constexpr LONG kLastSensor2Page = 19;

class Parametrization : public PageHost, public DispatchImpl<IParametrization> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap();

    Parametrization();
    ~Parametrization() override;
    HRESULT FinalConstruct();

    // IPageFramework
    HRESULT SetDtmState(LONG state) override;
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT DetachDtm(VARIANT_BOOL* detached) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;
    // IPropertyPageSite: a page's change enables Apply while online and editable.
    HRESULT OnStatusChange(DWORD flags) override;

    // Every page of the list that can be made, made once; a missing one stops nothing.
    HRESULT CreatePages() override;
    // The tree of every page's title, the largest page, every page activated once.
    void LayoutPages() override;

    // Whether page index belongs in the tree: the sensor-2 pages while sensor 2 exists.
    bool IsPageApplicable(LONG index) const;
    // The tree anew from the pages' titles (the applicable ones); its first item selected.
    void BuildPageTree();
    // One title as a path of folders and the page's item under parent.
    static void InsertPagePath(HWND tree, HTREEITEM parent, std::u16string_view path, LONG index);
    // The page area, its scroll bars, the tree, the buttons and the status bar in the view.
    void LayoutView();

    bool Online() const { return online_; }
    bool Editable() const { return editable_; }
    bool ChangeReported() const { return changeReported_; }
    bool Sensor2PagesShown() const { return sensor2Shown_; }
    POINT ScrollPosition() const { return scroll_; }
    HWND StatusBarWindow() const { return statusBar_.Window(); }
    LONG TreeWidth() const { return treeWidth_; }

protected:
    const CLSID& ClassId() const override { return CLSID_Parametrization; }
    IUnknown* FrameworkUnknown() override { return static_cast<IParametrization*>(this); }
    bool ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    HWND FocusRestoreParent() const override { return PageArea(); }
    HRESULT OnTabKey(bool control, bool shift) override;

    // Cancel and the frame's close ask "Apply changes?" while pages hold changes.
    bool BeforeClose() override;
    void ShowFailedPage(LONG index) override;
    void AfterFailedApply(HWND applyButton) override;

private:
    // The answer to "Apply changes?": 2 Cancel, 6 Yes, anything else No; 0 when the DTM
    // shows no questions.
    LONG AskApplyChanges();
    bool ShouldAskApplyChanges() const;
    void EnableOkAndApply();
    HWND Tree() const { return DialogItem(kTreeId); }
    HTREEITEM FirstTopLevelItem() const;
    void SelectTreeItem(HTREEITEM item);
    HTREEITEM FindPageItem(HTREEITEM from, LONG index) const;
    void ClearTree();
    void OnTreeSelectionChanging(const NMTREEVIEWW& change);
    void OnTreeSelectionChanged(const NMTREEVIEWW& change);
    void OnScroll(int bar, WORD code, WORD thumb);
    void MoveContents(POINT position);
    HRESULT OptionalPagesChanged(const VARIANT& data);

    static constexpr int kTreeId = 1205;

    StatusBarPanes statusBar_;
    SIZE viewSize_{0, 0};
    LONG treeWidth_ = 200;
    SIZE currentSize_{0, 0};
    POINT scroll_{0, 0};
    POINT applied_{0, 0};
    POINT buttonOrigin_{0, 0};
    HTREEITEM remembered_ = nullptr;
    bool online_ = false;
    bool editable_ = true;
    bool changeReported_ = false;
    bool sensor2Shown_ = true;
    int horizontalBarId_ = 0;
    int verticalBarId_ = 0;
};

}  // namespace k7140
