// What the three views share: an ActiveX composite control that the frame starts with
// IDtmActiveXControl::Init and ends with PrepareToRelease (the FDT part), that carries a page
// framework of its own like a page does, asks to be closed through its close request, and
// guards itself while it applies its pages.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/ITranslationSource.h"
#include "pageframework/page_framework.h"
#include "platform/ui/composite_control.h"

namespace k7140 {

// The private message with which a view asks to be closed: posted to its own window, the view
// object as lParam; answered 1.
inline constexpr UINT kCloseRequest = 0x1600;
// The Apply button that the views' framework part enables and disables.
inline constexpr int kViewApplyButtonId = 1250;
// The host notifications of the optional pages: a page type (IconView) and a page index
// (Parametrization).
inline constexpr ULONG kNotifyOptionalPage = 10240;
inline constexpr ULONG kNotifyOptionalPageIndex = 10241;
// The user-interface functions the views switch off while they are attached.
inline constexpr LONG kOfflineParameterizeFunction = 150;
inline constexpr LONG kOnlineParameterizeFunction = 149;

class ViewBase : public CompositeControlBase, public PageFramework, public DispatchImpl<IDtmActiveXControl> {
public:
    // The buttons of a view, each an id of its dialog (0: the view has no such button).
    struct Buttons {
        int ok = 0;
        int close = 0;  // Close or Cancel
        int apply = 0;
        int help = 0;
    };

    // The entries of a view's COM map before the composite control's (the view's dual
    // interface is its identity) and after them.
    template <class T, class Dual>
    static constexpr std::array<InterfaceMapEntry, 5> ViewLeadingEntries()
    {
        return {
            InterfaceEntry<T, Dual>(),
            InterfaceEntry<T, IDispatch, Dual>(),
            InterfaceEntry<T, IDtmActiveXControl>(),
            InterfaceEntry<T, ITranslatable>(),
            InterfaceMapEntry{&IID_ITranslationSource, nullptr,
                              [](void* object, void** out) { return static_cast<T*>(object)->QueryTranslationSource(out); }},
        };
    }
    template <class T>
    static constexpr std::array<InterfaceMapEntry, 4> ViewTrailingEntries()
    {
        return {
            InterfaceEntry<T, IPageFramework>(),
            InterfaceEntryAs<T, IPageFramework>(IID_IPageFrameworkAlias),
            InterfaceEntry<T, IParameterControlEvents>(),
            InterfaceEntry<T, IPageCommands>(),
        };
    }

    // IDtmActiveXControl
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

    // IPageCommands: 1 the function call, 16 the ids of the own rows and of the pages.
    HRESULT ExecuteCommand(VARIANT command, VARIANT* result) override;

    // IOleControl: -701 renews the background brush and the hosted controls' background.
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    // IOleObject: while the view applies its pages, its window and the pages' stay until the
    // apply and a release the frame asked for meanwhile have ended: that release may still ask
    // about the pages and apply what they show.
    HRESULT Close(DWORD saveOption) override;

    // ITranslatable: the view's own controls (0 removes their tooltips).
    HRESULT Translate(LONG languageId) override;

    // IPageFramework
    HRESULT SetDirty(BOOL dirty) override;
    LRESULT OnControlChange(WORD code, WORD controlId, HWND control, BOOL& handled) override;

    // Enables or disables the framework's Apply button; a disabled one loses the default
    // style and passes the focus on.
    virtual void EnableApplyButton(BOOL enable);

    // The FDT part.
    const std::u16string& InvokeId() const { return invokeId_; }
    BSTR FunctionCallText() const { return functionCall_.Get(); }
    IUnknown* DtmObject() const { return dtmObject_.Get(); }
    LONG ApplicationId() const { return applicationId_; }
    LONG OperationPhase() const { return operationPhase_; }
    LONG FunctionId() const { return functionId_; }
    bool Dirty() const { return dirty_; }
    bool Busy() const { return busy_ > 0; }

    void FinalRelease();

protected:
    ViewBase(const DialogTemplate& dialog, HINSTANCE resources, std::span<const ParameterMapRow> rows,
             std::span<const ControlName> controlNames);
    ~ViewBase() override;

    HWND FrameworkWindow() const override { return Window(); }
    HINSTANCE FrameworkModule() const override { return resources_; }
    const CLSID& FrameworkClassId() const override { return ClassId(); }
    int ApplyButtonId() const override { return kViewApplyButtonId; }

    // The window's messages: the close request, then the view's own map, then those common
    // to the views (mouse activation, help, the framework's map, the background colours).
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) final;
    virtual bool ProcessViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Command 16 of each page class the view lists, appended to ids.
    virtual HRESULT AppendPageParameterIds(std::vector<ULONG>& ids);

    // The close request posted to the view's window (held while the view is busy).
    void PostCloseRequest();
    // What the close request does: the DTM asked to close the view.
    void OnCloseRequest();

    // Held by every handler that may apply pages: buttons, Enter and Escape are ignored
    // meanwhile, a close request waits for its end, and a release the frame asks for
    // meanwhile (PrepareToRelease) is carried out when the outermost one ends. It keeps the
    // view alive until then.
    class BusyScope {
    public:
        explicit BusyScope(ViewBase& view);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ViewBase& view_;
        ComPtr<IUnknown> keep_;
    };
    // A reference that keeps the view alive while a handler runs.
    ComPtr<IUnknown> KeepAlive() { return ComPtr<IUnknown>(FrameworkUnknown()); }

    // The buttons and the default-button rule: the first of OK, Close, Apply and Help that is
    // visible and enabled becomes the default push button; FocusFirstButton gives that one
    // the focus.
    Buttons& ViewButtons() { return buttons_; }
    const Buttons& ViewButtons() const { return buttons_; }
    HWND ButtonWindow(int id) const { return id != 0 ? DialogItem(id) : nullptr; }
    static bool Usable(HWND button);
    void ApplyDefaultButtonRule();
    void FocusFirstButton();
    void DropDefaultStyle(HWND button);

    // The view's attach and detach in the FDT part's order; ran from AttachDtm to DetachDtm.
    bool ViewAttached() const { return viewAttached_; }
    // The frame has let the view go (PrepareToRelease): an attach that is still running stops
    // at its next step, since the release detached what it had attached and would find the
    // rest attached again. True when so, with *attached false.
    bool ReleasedWhileStarting(VARIANT_BOOL* attached);
    bool Released() const { return released_; }
    void SetViewAttached(bool attached) { viewAttached_ = attached; }

    // A DTM interface asked from the DTM object the frame gave (null without one).
    template <class I>
    ComPtr<I> DtmObjectInterface() const
    {
        ComPtr<I> result;
        if (dtmObject_)
            dtmObject_.As(&result);
        return result;
    }
    // Whether the DTM's data set is locked against editing (GetLockState); not locked when
    // the DTM does not tell.
    bool DataSetLocked() const;
    // The DTM's function switch (nothing without a DTM object or IUserInterfaceServices).
    void EnableDtmFunction(LONG functionId, BOOL enable);
    // The view's function switched off while it is open, the view counted with the others that
    // keep it off (first counted, then switched, so that a view that starts meanwhile counts
    // after it).
    void HoldDtmFunctionOff(LONG functionId);
    // The count given back by a view that was counted: true when no view of the function keeps
    // it off any more, and the caller then undoes what the views of the function did. A view
    // that was not counted (let go before it switched its function off) changes nothing.
    bool ReleaseDtmFunction();
    // Asked again after a call that may dispatch: a view of the function has started since.
    bool DtmFunctionHeldByOthers(LONG functionId) const;

    // The ambient background colour handed to every ActiveX host among the children.
    void SetHostedBackground(COLORREF color);

private:
    enum class Registration { None, Registry, Services };

    HRESULT Start(BSTR invokeId, BSTR functionCall, IDtm* dtm, bool* attachRan);
    HRESULT ReadFunctionCall();
    HRESULT Register();
    HRESULT Unregister();
    HRESULT Detach();
    // PrepareToRelease's steps 2 and 3.
    HRESULT ReleaseFromDtm();
    void UndoStart(bool attachRan);
    void EndBusy();
    LRESULT OnMouseActivate(HWND window);

    HINSTANCE resources_;
    std::span<const ControlName> controlNames_;
    Buttons buttons_;
    // The FDT part.
    std::u16string invokeId_;
    ScopedBstr functionCall_;
    ComPtr<IUnknown> dtmObject_;
    ComPtr<IDtm> dtm_;
    LONG applicationId_ = 0;
    LONG operationPhase_ = 0;
    LONG functionId_ = 0;
    Registration registration_ = Registration::None;
    // The function this view counted for as it switched it off (0: none).
    LONG heldFunction_ = 0;
    bool viewAttached_ = false;
    // PrepareToRelease came; every later one answers as the first did.
    bool released_ = false;
    HRESULT releaseAnswer_ = S_OK;
    bool dirty_ = false;
    // The busy guard.
    int busy_ = 0;
    bool closeRequestHeld_ = false;
    bool releasePending_ = false;
    bool closePending_ = false;
};

}  // namespace k7140
