// The base of an OLE property page: its window is a dialog made from a template when the
// page is activated inside its host's window. GetPageInfo gives the title, doc string and
// help file from the resource module's string table and the template's size in pixels.
#pragma once

#include <vector>

#include "platform/com/com_object.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_page_interfaces.h"

class PropertyPageBase : public ComObjectRoot, public IPropertyPage {
public:
    HRESULT SetPageSite(IPropertyPageSite* site) override;
    // Creates the dialog as a child of parent and moves it to rect; E_UNEXPECTED when the
    // page has its window already, E_FAIL when the dialog cannot be made.
    HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    // E_UNEXPECTED without a window.
    HRESULT Show(UINT command) override;
    HRESULT Move(LPCRECT rect) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    // The dialog's keyboard navigation.
    HRESULT TranslateAccelerator(MSG* msg) override;

    void FinalRelease();

    HWND Window() const { return window_; }

protected:
    PropertyPageBase(const DialogTemplate& dialogTemplate, HINSTANCE resources, UINT titleId, UINT helpFileId,
                     UINT docStringId);
    ~PropertyPageBase() override = default;

    // The derived class's part of the dialog's messages; true when it handled the message
    // (result is then the answer).
    virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The dirty flag; a change is told to the page site (PROPPAGESTATUS_DIRTY |
    // PROPPAGESTATUS_VALIDATE when set, 0 when cleared).
    void SetDirty(bool dirty);
    bool Dirty() const { return dirty_; }
    IPropertyPageSite* PageSite() const { return site_.Get(); }
    const std::vector<ComPtr<IUnknown>>& Objects() const { return objects_; }
    HINSTANCE Resources() const { return resources_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const DialogTemplate& template_;
    HINSTANCE resources_;
    UINT titleId_;
    UINT helpFileId_;
    UINT docStringId_;
    ComPtr<IPropertyPageSite> site_;
    std::vector<ComPtr<IUnknown>> objects_;
    HWND window_ = nullptr;
    bool dirty_ = false;
};

// A string resource copied with CoTaskMemAlloc (as PROPPAGEINFO holds it); null for id 0 or
// a missing string.
LPOLESTR LoadTaskString(HINSTANCE module, UINT id);
