// ParameterPage: the base of every parameter page. An OLE property page whose window is a
// dialog made from its class's template, whose controls are bound to DTM parameters by the
// class's Parameter Map (the page framework), and which registers with the DTM under an
// instance GUID of its own while a view shows it.
//
// A page class adds its class data (PageClassData) and derives from one of the two levels:
// DialogPage (dialog_page.h) or InformationPage (information_page.h).
#pragma once

#include <array>
#include <span>
#include <string>

#include "interfaces/ITranslationSource.h"
#include "interfaces/IWaitingChoices.h"
#include "interfaces/IXmlHandler.h"
#include "pageframework/page_framework.h"
#include "platform/ui/composite_control.h"
#include "platform/ui/property_page.h"

namespace k7140 {

// What a page class is: its identity, dialog, strings, Parameter Map and control names.
struct PageClassData {
    const CLSID* classId;  // its registered user type name names it in the translation file
    const DialogTemplate* dialog;
    UINT titleId;
    UINT helpFileId;
    UINT docStringId;
    GetParameterMapFunction parameterMap;
    std::span<const ControlName> controlNames;  // up to the entry with id 0
};

// The WM_COMMAND notification with which a view gives the focus back to its page.
inline constexpr WORD kRestoreFocusNotification = 0x430;

class ParameterPage : public PropertyPageBase,
                      public PageFramework,
                      public DispatchImpl<IXmlHandler>,
                      public IWaitingChoices {
public:
    // The entries of a page's COM map for its most-derived class T, in lookup order;
    // IPropertyPage is the identity. IDispatch is not answered.
    template <class T>
    static constexpr std::array<InterfaceMapEntry, 9> PageEntries()
    {
        return {
            InterfaceEntry<T, IPropertyPage>(),
            InterfaceEntry<T, ITranslatable>(),
            InterfaceMapEntry{&IID_ITranslationSource, nullptr,
                              [](void* object, void** out) { return static_cast<T*>(object)->QueryTranslationSource(out); }},
            InterfaceEntry<T, IPageFramework>(),
            InterfaceEntryAs<T, IPageFramework>(IID_IPageFrameworkAlias),
            InterfaceEntry<T, IPageCommands>(),
            InterfaceEntry<T, IXmlHandler>(),
            InterfaceEntry<T, IParameterControlEvents>(),
            InterfaceEntry<T, IWaitingChoices>(),
        };
    }

    // Fails the creation when the page's GUID or its map copy could not be made.
    HRESULT FinalConstruct() { return ConstructionResult(); }

    // IPropertyPage
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT Apply() override;
    HRESULT TranslateAccelerator(MSG* msg) override;

    // IPageFramework
    HRESULT SetDirty(BOOL dirty) override;
    LRESULT OnShowWindow(UINT message, WPARAM show, LPARAM lParam, BOOL& handled) override;

    // ITranslatable
    HRESULT Translate(LONG languageId) override;

    // IXmlHandler
    HRESULT InitPage(BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* ok) override;
    HRESULT ClosePage(VARIANT_BOOL* ok) override;

    // IWaitingChoices
    HRESULT NoteWaitingChoices() override;
    HRESULT RefuseLockedChoices() override;
    HRESULT StoreWhatCanBeStored() override;
    HRESULT EditedSinceNoted() override;

    // The page's keyboard ahead of its site: true when the page used the message; *leave set
    // when the key is to take the focus out of the page.
    virtual bool PreTranslatePageKey(MSG* msg, int* leave);

    // The page dialog's focus handling (WM_COMMAND): true when handled.
    bool OnButtonFocusChange(WPARAM wParam, LPARAM lParam);
    bool RememberControlText(WPARAM wParam, LPARAM lParam);
    static LRESULT OnStyleChanging(WPARAM wParam, LPARAM lParam);

    const PageClassData& ClassData() const { return data_; }
    BSTR FunctionCall() const { return functionCall_.Get(); }
    const std::string& SavedControlText() const { return savedControlText_; }
    bool KeyboardEntry() const { return keyboardEntry_; }

protected:
    ParameterPage(const PageClassData& data, HINSTANCE resources);
    ~ParameterPage() override;

    // The modified rows applied (all, or past the rows the validator refuses) as the page's
    // Apply answers: S_OK and the page clean, S_FALSE for an edit made meanwhile, E_FAIL.
    HRESULT ApplyRows(RowsApplied rows);

    HWND FrameworkWindow() const override { return Window(); }
    IUnknown* FrameworkUnknown() override { return static_cast<IPropertyPage*>(this); }
    HINSTANCE FrameworkModule() const override { return Resources(); }
    const CLSID& FrameworkClassId() const override { return *data_.classId; }

    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // The two forms of the key pre-translation.
    enum class KeyRules { Dialog, Information };
    bool PreTranslateKeys(MSG* msg, int* leave, KeyRules rules);

private:
    bool MnemonicFromOutside(const MSG& msg, HWND focus, HWND page, HWND host);
    HRESULT Register(IUnknown* dtm);
    HRESULT CheckFunctionCall();

    const PageClassData& data_;
    ScopedBstr functionCall_;
    ComPtr<IUnknown> dtmUnknown_;
    bool registeredThroughServices_ = false;
    // ClosePages so far: an InitPage tells from it that the page was closed while it started.
    unsigned closes_ = 0;
    std::string savedControlText_;
    HWND savedFocus_ = nullptr;
    bool keyboardEntry_ = false;
    // The user's edits as NoteWaitingChoices found them.
    unsigned notedEdits_ = 0;
};

}  // namespace k7140
