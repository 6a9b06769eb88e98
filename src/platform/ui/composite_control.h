// The base of a composite control (the views): an ActiveX control whose window is a dialog
// made from a template, created in place in its client site's window. On UI activation it
// makes itself the frame's active object (IOleInPlaceFrame::SetActiveObject), so that the
// frame offers it the keys; its extent is the template's size in HIMETRIC. Methods that no
// caller of this system needs answer E_NOTIMPL.
//
// A derived class lists the control interfaces in its own interface map with
// CompositeControlEntries<Derived>() and handles its window's messages in
// ProcessWindowMessage.
#pragma once

#include <array>
#include <span>

#include "platform/com/com_object.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ole_control.h"

class CompositeControlBase : public ComObjectRoot,
                             public IViewObjectEx,
                             public IOleInPlaceObjectWindowless,
                             public IOleInPlaceActiveObject,
                             public IOleControl,
                             public IOleObject,
                             public IPersistStreamInit,
                             public ISpecifyPropertyPages,
                             public IQuickActivate,
                             public IPersistStorage,
                             public IDataObject,
                             public IProvideClassInfo2 {
public:
    // The interface map entries of the control interfaces, in the order a composite control
    // answers them.
    template <class T>
    static constexpr std::array<InterfaceMapEntry, 17> CompositeControlEntries()
    {
        return {
            InterfaceEntry<T, IViewObjectEx>(),
            InterfaceEntry<T, IViewObject2, IViewObjectEx>(),
            InterfaceEntry<T, IViewObject, IViewObjectEx>(),
            InterfaceEntry<T, IOleInPlaceObjectWindowless>(),
            InterfaceEntry<T, IOleInPlaceObject, IOleInPlaceObjectWindowless>(),
            InterfaceEntry<T, IOleWindow, IOleInPlaceObjectWindowless>(),
            InterfaceEntry<T, IOleInPlaceActiveObject>(),
            InterfaceEntry<T, IOleControl>(),
            InterfaceEntry<T, IOleObject>(),
            InterfaceEntry<T, IPersistStreamInit>(),
            InterfaceEntry<T, IPersist, IPersistStreamInit>(),
            InterfaceEntry<T, ISpecifyPropertyPages>(),
            InterfaceEntry<T, IQuickActivate>(),
            InterfaceEntry<T, IPersistStorage>(),
            InterfaceEntry<T, IDataObject>(),
            InterfaceEntry<T, IProvideClassInfo, IProvideClassInfo2>(),
            InterfaceEntry<T, IProvideClassInfo2>(),
        };
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD saveOption) override;
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                   LPCRECT position) override;
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* classId) override;
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject(Windowless)
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IDropTarget**) override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject: the dialog's keyboard navigation.
    HRESULT TranslateAccelerator(LPMSG msg) override;
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

    // IOleControl: the ambient background colour (-701) renews the background brush.
    HRESULT GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    HRESULT FreezeEvents(BOOL) override { return S_OK; }

    // IViewObject(2)(Ex): only the advise sink is kept.
    HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL, BOOL (*)(ULONG_PTR),
                 ULONG_PTR) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
    HRESULT GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
    HRESULT GetViewStatus(DWORD*) override { return E_NOTIMPL; }
    HRESULT QueryHitPoint(DWORD, LPCRECT, POINT, LONG, DWORD*) override { return E_NOTIMPL; }
    HRESULT QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override { return E_NOTIMPL; }

    // IPersist, IPersistStreamInit, IPersistStorage: a composite control keeps no state.
    HRESULT GetClassID(CLSID* classId) override;
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT InitNew(IStorage*) override { return E_NOTIMPL; }
    HRESULT Load(IStorage*) override { return E_NOTIMPL; }
    HRESULT Save(IStorage*, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(IStorage*) override { return E_NOTIMPL; }
    HRESULT HandsOffStorage() override { return E_NOTIMPL; }

    // ISpecifyPropertyPages: no pages unless the control names them.
    HRESULT GetPages(CAUUID* pages) override;

    HRESULT QuickActivate(QACONTAINER*, QACONTROL*) override { return E_NOTIMPL; }
    HRESULT SetContentExtent(LPSIZEL) override { return E_NOTIMPL; }
    HRESULT GetContentExtent(LPSIZEL) override { return E_NOTIMPL; }

    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    HRESULT GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetGUID(DWORD, GUID*) override { return E_NOTIMPL; }

    void FinalRelease();

    HWND Window() const { return window_; }
    bool IsInPlaceActive() const { return inPlaceActive_; }
    bool IsUIActive() const { return uiActive_; }

protected:
    CompositeControlBase(const DialogTemplate& dialogTemplate, HINSTANCE resources);
    ~CompositeControlBase() override;

    // The control's class id (GetClassID, GetUserClassID).
    virtual const CLSID& ClassId() const;
    // The derived class's part of the dialog's messages; true when it handled the message
    // (result is then the answer).
    virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // An ambient property of the client site; DISP_E_MEMBERNOTFOUND without one.
    HRESULT GetAmbientProperty(DISPID id, VARIANT* value);
    // The container's user mode; false when it cannot be read.
    bool GetAmbientUserMode(bool* userMode);
    // Activates in place in the site's window, and UI-activates when asked.
    HRESULT InPlaceActivate(bool uiActivate);
    // Asks to be redrawn: the window while in place, else the advise sink.
    void FireViewChange();
    // The brush of the dialog's background and statics, of this colour from now on.
    // E_OUTOFMEMORY where its brush could not be made; the colour is then as it was.
    [[nodiscard]] HRESULT SetBackgroundColor(COLORREF color);
    HBRUSH BackgroundBrush() const { return background_; }
    IOleClientSite* ClientSite() const { return site_.Get(); }
    IOleInPlaceSite* InPlaceSite() const { return inPlaceSite_.Get(); }
    IOleInPlaceFrame* InPlaceFrame() const { return frame_.Get(); }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const DialogTemplate& template_;
    HINSTANCE resources_;
    SIZEL extent_{};
    ComPtr<IOleClientSite> site_;
    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IOleInPlaceFrame> frame_;
    ComPtr<IOleInPlaceUIWindow> document_;
    ComPtr<IAdviseSink> adviseSink_;
    DWORD adviseAspects_ = 0;
    DWORD adviseFlags_ = 0;
    HWND window_ = nullptr;
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
    HBRUSH background_ = nullptr;
    COLORREF backgroundColor_ = 0;
};

// Joins interface map tables into one, in order.
template <std::size_t... N>
constexpr auto JoinInterfaceMaps(const std::array<InterfaceMapEntry, N>&... maps)
{
    std::array<InterfaceMapEntry, (N + ...)> joined{};
    std::size_t at = 0;
    ((std::copy(maps.begin(), maps.end(), joined.begin() + at), at += N), ...);
    return joined;
}
