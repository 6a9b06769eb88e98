// The page host: a view that shows OLE property pages (the device pages), created from its
// own page list, handed the DTM, laid out in its page area and switched by page sets and a
// tab control; its OK, Close, Apply and Help buttons, its keyboard (with the outside
// keyboard hook), its page site and the settings a container may give it.
#pragma once

#include <array>
#include <vector>

#include "interfaces/IHostButtons.h"
#include "interfaces/IHostSettings.h"
#include "interfaces/IKeyboardHook.h"
#include "interfaces/IKeyboardHookEvents.h"
#include "interfaces/IWaitingChoices.h"
#include "views/view_base.h"

namespace k7140 {

class PageHost : public ViewBase,
                 public IPropertyPageSite,
                 public DispatchImpl<IHostSettings>,
                 public DispatchImpl<IHostButtons>,
                 public IKeyboardHookEvents {
public:
    // The entries of a view's COM map for what the page host adds.
    template <class T>
    static constexpr std::array<InterfaceMapEntry, 4> PageHostEntries()
    {
        return {
            InterfaceEntry<T, IHostSettings>(),
            InterfaceEntry<T, IHostButtons>(),
            InterfaceEntry<T, IKeyboardHookEvents>(),
            InterfaceEntry<T, IPropertyPageSite>(),
        };
    }

    // IPageFramework
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT DetachDtm(VARIANT_BOOL* detached) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;

    // IPropertyPageSite
    HRESULT OnStatusChange(DWORD flags) override;
    HRESULT GetLocaleID(LCID* locale) override;
    HRESULT GetPageContainer(IUnknown** container) override;
    // IOleInPlaceActiveObject, and IPropertyPageSite as well: the view's keys.
    HRESULT TranslateAccelerator(MSG* msg) override;

    // IOleObject: with resize to pages, the largest page.
    using CompositeControlBase::GetExtent;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    // ISpecifyPropertyPages: the view's page list.
    HRESULT GetPages(CAUUID* pages) override;

    // IHostSettings
    HRESULT SetHostObject(IUnknown* hostObject) override;
    HRESULT SetApplyAllowed(LONG allowed) override;
    HRESULT SetCaption(BSTR caption) override;
    HRESULT SetHelp(LONG context, BSTR file) override;
    // IHostButtons
    HRESULT GetButtonWindow(LONG index, HWND* window) override;
    HRESULT EnableButton(LONG index, BOOL enable) override;
    HRESULT ShowButton(LONG index, BOOL show) override;
    HRESULT SetButtonText(LONG index, BSTR text) override;

    // IKeyboardHookEvents: S_OK consumes the message.
    HRESULT OnKeyMessage(MSG* msg) override;

    // Creates the pages once: site, host object and page information for each.
    virtual HRESULT CreatePages();
    // Tabs for the page set, the current page, the pages activated the first time.
    virtual void LayoutPages();
    // Shows another page set (E_FAIL during a refresh of all rows).
    HRESULT ShowPageSet(ULONGLONG mask);
    // The tab titles again from the pages (after a change of language).
    void RefreshTabTitles();

    // What the page host holds, for its views and tests.
    LONG PageCount() const { return static_cast<LONG>(pages_.size()); }
    IPropertyPage* Page(LONG index) const;
    // The page shown in the page area; -1 for none.
    LONG CurrentPage() const { return current_; }
    ULONGLONG PageSet() const { return pageSet_; }
    const std::vector<LONG>& PageSetIndexes() const { return setIndexes_; }
    bool SiteGiven(LONG index) const;
    bool ObjectsGiven(LONG index) const;
    bool CloseInProgress() const { return closeInProgress_; }
    bool ApplyAllowed() const { return applyAllowed_; }
    // A page's information as read when it was made (its title and size).
    const PROPPAGEINFO* PageInfo(LONG index) const;
    bool HasKeyboardHook() const { return static_cast<bool>(hook_); }

    void FinalRelease();

protected:
    PageHost(const DialogTemplate& dialog, HINSTANCE resources, std::vector<CLSID> pageClasses,
             std::span<const ParameterMapRow> rows, std::span<const ControlName> controlNames);
    ~PageHost() override;

    // The page host's messages (buttons, tabs, help); a view offers its own first.
    bool ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // The page host's part of AttachDtm after the framework's (keyboard hook, pages, hook
    // advise, language, default button); *attached as the pages and the hook came out.
    void AttachPages(VARIANT_BOOL* attached);
    // The page host's DetachDtm after the checks: pages released and closed, hook stopped.
    void DetachPages();

    // The buttons' handlers (each ignored while the view is busy).
    void OnOk();
    void OnClose();
    // OK's steps, for a command that holds the busy guard already (the Yes of a question).
    void RunOk();
    // The close goes ahead: a close in progress from here on, the focus on the Close button,
    // the pages released, and the close request posted unless the frame's detach closes.
    void CloseNow();
    void OnApply();
    void OnHelp();
    // What OK does with the page that failed to apply; what Apply does with its button then.
    virtual void ShowFailedPage(LONG index) {}
    // ShowFailedPage under the busy guard: the page a command stops on is part of that command,
    // so a button pressed while it comes up (its show waits on the DTM) does nothing, as one
    // pressed during the writes, and cannot close over what the page is to show.
    void ShowStoppedPage(LONG index);
    virtual void AfterFailedApply(HWND applyButton) { EnableWindow(applyButton, TRUE); }
    // The Tab key of TranslateAccelerator: the buttons' default style, then the focus.
    virtual HRESULT OnTabKey(bool control, bool shift);
    // The window whose children are told to take their focus back (0x430).
    virtual HWND FocusRestoreParent() const { return TabControl(); }
    // What Close does before it goes ahead; true goes ahead (CloseNow), false does nothing
    // more: the view stays open, or the close went ahead inside (through OK or CloseNow).
    virtual bool BeforeClose() { return true; }

    // What applying the dirty pages came to: the first page whose Apply failed, the first
    // page holding an edit the user made while the pages were applied, and the first page
    // showing a choice refused because one of the writes made its row read-only (-1: none).
    struct PagesApplied {
        LONG failed = -1;
        LONG edited = -1;
        LONG refused = -1;
        bool Stored() const { return failed < 0 && edited < 0 && refused < 0; }
        // The page to show for what kept the pages from being stored: a refused choice first,
        // since a failing or edited page stays dirty and stops the next OK again, and the
        // refusal does not.
        LONG Shown() const { return refused >= 0 ? refused : failed >= 0 ? failed : edited; }
    };
    // The view's own rows validated and stored, the Apply button disabled, then every dirty
    // page applied in list order up to the first that fails; under the busy guard. An edit the
    // user made meanwhile fails it too, with the Apply button left as the edit left it, and so
    // does a choice refused by one of the writes. *applied names the pages (all -1 when the
    // view's own rows failed). A view the frame lets go cannot stay open: it applies every
    // page it can, and once more what the user edited meanwhile.
    bool ApplyChanges(PagesApplied* applied);
    // How a run of the dirty pages goes on past a page that fails: it stops there, goes on,
    // or, for a view the frame lets go, goes on and stores what each page can (its rows the
    // validator refuses left out).
    enum class PageRun { StopAtFailure, PastFailures, LettingGo };
    // Every page applied that answers S_OK to IsPageDirty, in list order. The choices that
    // wait in the pages are noted first, so that one that a write made read-only is shown
    // refused. A run that throws has failed at the first page still dirty.
    PagesApplied ApplyDirtyPages(PageRun run);
    // The first page that holds changes not applied (IsPageDirty), -1 for none.
    LONG FirstDirtyPage() const;
    // A page's waiting choices (null for a page that keeps none).
    ComPtr<IWaitingChoices> WaitingChoicesOf(LONG index) const;
    // Whether the user edited a page since its run began, and the edit waits to be stored.
    bool EditedSinceNoted(LONG index) const;
    // Each page still marked lets go of the site and the host object.
    void ReleasePages();
    // ShowPageSet's steps without its refresh test.
    void ShowSetNow(ULONGLONG mask);
    // Makes page index the one shown (hiding the current one); tabs stay as they are. False
    // when another page or set was chosen meanwhile (and shown by its own call), or the view
    // was let go.
    bool ShowPage(LONG index);
    // Each choice of what the page area shows begins a showing, with the page it shows (-1 for
    // none); one that is no longer the newest (or whose view was let go) stops, the newer one
    // shows its own choice.
    unsigned BeginShowing(LONG chosen);
    bool StillShowing(unsigned showing) const;
    // Shows or hides a page for a showing; when a newer choice came meanwhile, the page ends as
    // that choice wants it (shown if it is the page chosen, else hidden).
    void ShowForShowing(LONG index, UINT command, unsigned showing);
    // WM_COMMAND with the id of FocusRestoreParent and the code that gives a page its focus
    // back, to each of its children.
    void RestorePageFocus();

    // The page host's control ids (0: the view has no such control).
    int tabControlId_ = 0;
    int pageAreaId_ = 0;
    bool resizeToPages_ = true;
    LONG extraWidth_ = 20;
    LONG extraHeight_ = 100;
    bool closeInProgress_ = false;
    // The close went ahead by storing every page (OK, a Yes): a page dirty after it was edited
    // since, while the close's calls to the DTM ran the frame's loop.
    bool closeStoredPages_ = false;
    bool noCloseRequest_ = false;
    bool applyAllowed_ = true;
    bool activationPending_ = true;
    // The attach lays out and starts the pages that could be made even when one could not.
    bool goOnPastMissingPages_ = false;
    void SetCurrentPage(LONG index) { current_ = index; }

    HWND TabControl() const { return tabControlId_ != 0 ? DialogItem(tabControlId_) : nullptr; }
    HWND PageArea() const { return pageAreaId_ != 0 ? DialogItem(pageAreaId_) : nullptr; }
    const CLSID& PageClass(LONG index) const { return pageClasses_[static_cast<std::size_t>(index)]; }

private:
    struct HostedPage {
        ComPtr<IPropertyPage> page;
        PROPPAGEINFO info{};  // its texts are the host's
        bool siteGiven = false;
        bool objectsGiven = false;
    };

    bool MakePage(REFCLSID clsid, HostedPage& hosted);
    // ApplyDirtyPages' run.
    PagesApplied ApplyEachDirtyPage(PageRun run);
    void RebuildSetIndexes();
    void InsertTab(int at, LPOLESTR title);
    // The page's title as it gives it now (translated once it has the DTM) into the stored
    // page information; false when the page is gone or gives none.
    bool RenewStoredTitle(LONG index);
    bool OnTabChanging();
    void OnTabChanged();
    // The keyboard: the keys of TranslateAccelerator and OnKeyMessage.
    HRESULT DialogNavigation(MSG* msg);
    bool EnterOnDefaultButton(bool hookSink);
    HRESULT HookKeyDown(MSG* msg);
    HRESULT OfferToCurrentPage(MSG* msg);
    bool FocusInView() const;
    bool FocusInPageArea() const;
    void StopKeyboardHook();
    void FreePages();

    std::vector<CLSID> pageClasses_;
    std::vector<HostedPage> pages_;
    bool pagesMade_ = false;
    ULONGLONG pageSet_ = ~0ull;
    std::vector<LONG> setIndexes_;
    LONG current_ = -1;
    unsigned showings_ = 0;
    LONG chosenPage_ = -1;
    ComPtr<IUnknown> hostObject_;
    SIZE largest_{0, 0};
    ComPtr<IKeyboardHook> hook_;
    DWORD adviseCookie_ = 0;
    ScopedBstr caption_;
    ScopedBstr helpFile_;
    LONG helpContext_ = 0;
};

}  // namespace k7140
