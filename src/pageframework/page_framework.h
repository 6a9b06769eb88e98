// The page framework: the part that every parameter page and the three views share. It binds
// the owner's Parameter Map to the controls of the owner's dialog, follows the DTM (its
// state, messages and host notifications), shows, checks and stores values, colours rows by
// their state and answers the DTM's host commands. The owner (a property page or a view)
// supplies its window, its identity and its class, and answers QueryInterface.
#pragma once

#include <cstdarg>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/IFdtContainer.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IPageFrameworkOperations.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterControl.h"
#include "interfaces/IParameterControlEvents.h"
#include "interfaces/ITranslatable.h"
#include "pageframework/colour_scheme.h"
#include "pageframework/parameter_map.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_object.h"
#include "platform/ui/property_page_interfaces.h"
#include "xml/fdt_xml_handler.h"

namespace k7140 {

class ControlEventsLink;

// Host notification codes as the pages receive them.
inline constexpr ULONG kNotifyLanguage = 9984;
inline constexpr ULONG kNotifyRefreshParameter = 9986;
inline constexpr ULONG kNotifyUserRole = 9989;
inline constexpr ULONG kNotifySchemaFolder = 9993;
inline constexpr ULONG kNotifyEditable = 9994;
inline constexpr ULONG kNotifyStateFlags = 9995;
inline constexpr ULONG kNotifyDocumentsFolder = 9996;
inline constexpr ULONG kNotifyAttributesChanged = 10242;

// Host commands a page answers.
inline constexpr ULONG kCommandFunctionCall = 1;
inline constexpr ULONG kCommandParameterIds = 16;
inline constexpr ULONG kCommandCyclicReads = 32;

// The DTM's service command that renews a user interface's cyclic reads.
inline constexpr ULONG kServiceRenewCyclicReads = 3;

// Events of an embedded parameter control.
inline constexpr LONG kControlEventSelected = 2;
inline constexpr LONG kControlEventEdited = 3;
inline constexpr LONG kControlEventCommitted = 4;

// The language of a page's texts until the DTM names another.
inline constexpr LONG kDefaultLanguage = 1033;
// The DTM state in which the DTM is online.
inline constexpr LONG kDtmStateOnline = 12;

// Diagnostic texts are cut to these many characters (terminator included).
inline constexpr std::size_t kXmlDiagnosticChars = 4096;
inline constexpr std::size_t kDiagnosticChars = 512;

// Attribute masks of IParameterAttributes.
inline constexpr ULONG kAttributeStateFlags = 0x4000;
inline constexpr ULONG kAttributeDescription = 0x8000;
inline constexpr ULONG kAttributeEnumeration = 0x10000;
inline constexpr ULONG kAttributeValueKind = 0x20000;
inline constexpr ULONG kAttributeUnit = 0x40000;

// Sets a flag for its scope and restores what it was: the framework's guards against the
// notifications its own writes and checks cause.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = was_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool was_;
};

// Which modified rows an apply writes: all (the caller validated them), or all but those the
// validator refuses, for a view that goes and cannot stay open to show them.
enum class RowsApplied { All, PastRefused };

// One entry of a page class's control name table (ends at id 0).
struct ControlName {
    int controlId;
    const char* name;
};

// The translation file's path of a class's node: "localization/ActiveXList/ActiveX" with the
// registered user type name of clsid. *result: the registry's failure, S_FALSE without a
// name, else S_OK.
std::u16string ClassTranslationPath(REFCLSID clsid, HRESULT* result);

// Registers a page or view with the DTM under id: through IUserInterfaceRegistry with flags,
// else by request through IUserInterfaceServices (*throughServices then true); E_NOINTERFACE
// when the DTM has neither.
HRESULT RegisterWithDtm(IUnknown* dtm, BSTR id, IUnknown* userInterface, LONG flags, bool* throughServices);

// The value of a parameter read as a 32-bit integer; -1 when dtm is null or the read or the
// conversion fails.
LONG GetParameterInt(IParameterAccess* dtm, LONG parameterId);

class PageFramework : public DispatchImpl<IPageFrameworkOperations>,
                      public DispatchImpl<IPageCommands>,
                      public DispatchImpl<IParameterControlEvents>,
                      public DispatchImpl<ITranslatable> {
public:
    // IPageFramework
    HRESULT SetDtmState(LONG state) override;
    HRESULT OnFrameworkMessage(BSTR text) override;
    HRESULT HostMessage(VARIANT code, BSTR text, VARIANT data) override;
    HRESULT HostNotify(VARIANT code, VARIANT data) override;
    HRESULT AttachDtm(IUnknown* dtm, VARIANT_BOOL* attached) override;
    HRESULT DetachDtm(VARIANT_BOOL* detached) override;
    HRESULT OnHostMessage(ULONG code, BSTR text, VARIANT data) override;
    HRESULT OnHostNotification(ULONG code, VARIANT data) override;

    // The framework's operations.
    HRESULT RefreshParameter(LONG row) override;
    HRESULT InitControl(LONG row) override;
    HRESULT RefreshEnumeration(LONG row) override;
    HRESULT ValidateAll() override;
    HRESULT ShowParameterValue(LONG row, VARIANT value) override;
    HRESULT ShowParameterValueById(LONG parameterId, VARIANT value) override;
    HRESULT ShowEnumValue(LONG row, VARIANT value) override;
    HRESULT FillEnumList(LONG row, VARIANT value) override;
    HRESULT ReadParameterDisplay(LONG row, VARIANT* value) override;
    HRESULT ReadEnumSelection(LONG row, VARIANT* value) override;
    HRESULT CheckEnumSelection(LONG row, VARIANT* value, bool* valid) override;
    HRESULT ReadBitEnumSelection(LONG row, VARIANT* value) override;
    HRESULT CheckBitEnumSelection(LONG row, VARIANT* value, bool* valid) override;
    HRESULT ReadParameterDisplayByID(LONG parameterId, VARIANT* value) override;
    HRESULT ValidateParameter(LONG row, VARIANT_BOOL* valid) override;
    HRESULT ValidateEnumParameter(LONG row, VARIANT_BOOL* valid) override;
    HRESULT ValidateBitEnumParameter(LONG row, VARIANT_BOOL* valid) override;
    HRESULT ValidateParameterById(LONG parameterId, VARIANT_BOOL* valid) override;
    HRESULT SetRowState(LONG row, LONG flags) override;
    HRESULT SetRowStateById(LONG parameterId, LONG flags) override;
    HRESULT EnableEditing(BOOL enable) override;
    HRESULT RefreshParameterById(LONG parameterId) override;
    HRESULT StoreParameterById(LONG parameterId) override;
    HRESULT FetchParameterAttributes(LONG row) override;
    HRESULT GetParameterState(LONG parameterId, LONG* flags) override;
    HRESULT GetDtmValue(LONG parameterId, VARIANT* value) override;
    HRESULT SetDtmValue(LONG parameterId, VARIANT value) override;
    HRESULT GetParameterLimits(LONG parameterId, VARIANT* minimum, VARIANT* maximum) override;
    HRESULT GetParameterVarType(LONG parameterId, VARTYPE* type) override;
    HRESULT ReadParameterAndWaitById(LONG parameterId) override;
    HRESULT ApplyParameterById(LONG parameterId) override;
    HRESULT ReadParameterFromDevice(LONG row) override;
    HRESULT WriteParameterToDevice(LONG row) override;
    HRESULT UpdateUnitLabel(LONG parameterId) override;
    HRESULT GetUnitText(LONG parameterId, BSTR* text) override;
    LRESULT OnControlKillFocus(WORD code, WORD controlId, HWND control, BOOL& handled) override;
    LRESULT OnControlChange(WORD code, WORD controlId, HWND control, BOOL& handled) override;
    LRESULT OnCtlColorEdit(UINT message, HDC dc, HWND control, BOOL& handled) override;
    LRESULT OnCtlColorListBox(UINT message, HDC dc, HWND control, BOOL& handled) override;
    LRESULT OnCtlColorStatic(UINT message, HDC dc, HWND control, BOOL& handled) override;
    LRESULT OnCtlColorDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    // The views' form: the colour scheme and the first show's windows; answers 0.
    LRESULT OnShowWindow(UINT message, WPARAM show, LPARAM lParam, BOOL& handled) override;
    HRESULT ResetColourScheme() override;
    bool IsVariantEqual(VARIANT first, VARIANT second) override;
    int GetControlKind(HWND window) override;
    int GetControlKindById(int controlId) override;

    // IPageCommands
    HRESULT ExecuteCommand(VARIANT command, VARIANT* result) override;
    HRESULT ReservedCommand(VARIANT command, VARIANT data) override;
    HRESULT SetFrame(IUnknown* frame) override;

    // IParameterControlEvents
    HRESULT OnControlEvent(LONG controlId, LONG event, VARIANT data) override;

    // The check behind the four validate operations.
    HRESULT CheckShownValue(LONG parameterId, VARIANT_BOOL* valid);
    // The views' Apply: ValidateAll, then every modified row applied (as the pages' Apply).
    HRESULT ApplyViewChanges();
    // The framework's part of the dialog's message map; true when handled (result is then
    // the answer).
    bool ProcessFrameworkMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Tooltips of dialog controls (text in the ANSI code page; null allowed).
    HRESULT AddControlTooltip(int controlId, const char* text);
    HRESULT RemoveControlTooltip(int controlId);
    // The tooltip window made for a control window, or null.
    HWND FindTooltipWindow(HWND control) const;
    // A control's text and tooltip from the translation file node at key.
    HRESULT TranslateControl(int controlId, BSTR key);
    // The DTM's ITranslationSource (the owner's answer for that interface).
    HRESULT QueryTranslationSource(void** out);
    // Translate of a page or view with its class's control name table: 0 removes the
    // tooltips; a language gives the rows their descriptions and enumeration texts, and the
    // named controls their texts.
    HRESULT TranslateControls(LONG languageId, std::span<const ControlName> controlNames);
    // The translated title and help file of the owner's class, replacing those in info.
    HRESULT TranslatePageInfo(PROPPAGEINFO* info);

    // Whether the dialog item hosts an ActiveX control that answers IParameterControl.
    bool IsParameterControl(int controlId);
    // Binds the embedded parameter controls of the rows in map order: SetDtm, SetOwner,
    // AddParameter; the first failure (or ok false: S_OK) ends the binding.
    HRESULT InitParameterControls();

    // The owner handed to the embedded controls: forwards their events to this framework
    // without keeping it alive.
    IUnknown* ControlOwner();

    // The IconView's form of AttachDtm and its binding with the Apply button disabled.
    HRESULT ViewAttachDtm(IUnknown* dtm, VARIANT_BOOL* attached);
    HRESULT ViewInitControls();

    // State, for the owner and its class code.
    ParameterMapCopy& Map() { return map_; }
    const ParameterMapCopy& Map() const { return map_; }
    IParameterAccess* Dtm() const { return dtm_.Get(); }
    LONG DtmStateValue() const { return dtmState_; }
    LONG Language() const { return language_; }
    BSTR InstanceGuid() const { return instanceGuid_.Get(); }
    bool EditingEnabled() const { return editingEnabled_; }
    bool PageHidden() const { return pageHidden_; }
    bool FirstShowPending() const { return firstShowPending_; }
    BSTR SchemaFolder() const { return xml_.SchemaFolder(); }
    IXMLDOMSchemaCollection* SchemaCache() const { return xml_.SchemaCache(); }
    IFdtContainer* FrameContainer() const { return frame_.Get(); }
    const ColourScheme& Scheme() const { return scheme_; }
    ColourScheme& Scheme() { return scheme_; }

protected:
    // table: the class's static Parameter Map (its rows up to the terminator are copied).
    explicit PageFramework(std::span<const ParameterMapRow> table);
    virtual ~PageFramework();
    PageFramework(const PageFramework&) = delete;
    PageFramework& operator=(const PageFramework&) = delete;

    // Failure of the construction (the map copy or the instance GUID): the owner's
    // FinalConstruct answers it.
    HRESULT ConstructionResult() const { return constructed_; }
    // Makes the instance GUID (pages make one at construction).
    void MakeInstanceGuid();

    // What the owner supplies (the events link keeps the owner alive through an event).
    friend class ControlEventsLink;
    virtual HWND FrameworkWindow() const = 0;
    virtual IUnknown* FrameworkUnknown() = 0;
    virtual HINSTANCE FrameworkModule() const = 0;
    virtual const CLSID& FrameworkClassId() const = 0;
    // The Apply button that the views disable after binding (0: none).
    virtual int ApplyButtonId() const { return 0; }

    // Diagnostics: formatted (or given) text cut to its buffer, handed to
    // OnFrameworkMessage, which drops it.
    void Diagnostic(const char* format, ...);
    void DiagnosticText(std::string_view text, std::size_t chars = kDiagnosticChars);

    // Refresh of all rows (AttachDtm step 4); the IconView's form clears 0x08 of the rows
    // refreshed without failure.
    HRESULT RefreshAllRows(bool clearUnavailableOnSuccess);
    // The notification dispatcher: the codes common to all pages.
    HRESULT DispatchNotification(ULONG code, VARIANT data);
    // Host notification 10242.
    HRESULT AttributesChanged(VARIANT data);
    // A function-call text loaded with the schema cache the frame gave; S_FALSE without the
    // cache or when the text does not load.
    HRESULT LoadFunctionCall(BSTR text, ComPtr<IXMLDOMDocument2>* document);
    // SetFrame steps 3 and 4, and notification 9993: the schema folder and the cache.
    HRESULT InitializeSchemaCache(BSTR folder);

    // An embedded control's edit (event 3, data the id) or committed value (event 4, data
    // [id, value]): the row of the control and id validated, the owner dirty when the row is
    // modified. E_UNEXPECTED for other data, E_FAIL without such a row.
    HRESULT TakeControlEdit(LONG controlId, LONG event, const VARIANT& data, LONG* id, VARIANT* value);
    // The first embedded parameter control of controlId: S_OK with *control, S_FALSE when
    // the item hosts none, E_UNEXPECTED when the host answers but the control cannot be had.
    HRESULT EmbeddedControl(int controlId, ComPtr<IParameterControl>* control);
    // A DTM interface asked from the DTM pointer (null without a DTM or when it lacks it).
    template <class I>
    ComPtr<I> DtmInterface() const
    {
        ComPtr<I> result;
        if (dtm_)
            dtm_.As(&result);
        return result;
    }

    // The modified rows applied in map order as a page's or view's Apply does: each shown
    // value kept from before the first apply is shown again when a refresh replaced it; a row
    // the user edited meanwhile is applied as the edit left it. S_OK when every apply
    // succeeded, else E_FAIL (the rest still applied). The caller tells from EditCount whether
    // an edit came in meanwhile. PastRefused leaves out the rows the validator refuses, which
    // Apply would have stopped on.
    HRESULT ApplyModifiedRows(RowsApplied rows = RowsApplied::All);
    // Whether an apply answer counts as a failed write (information pages count errors only).
    virtual bool ApplyFailed(LONG row, HRESULT answer) const;

    // What every show does, pages and views alike: the default colour scheme, and at the
    // first show the control windows looked up and the indicator windows made.
    void PrepareShownRows(WPARAM show);
    // WM_SETFONT to a window.
    static void SendWindowMessage(HWND window, HFONT font, BOOL redraw);

    // Runs fn with the filling-controls flag set, restoring it afterwards.
    template <class Fn>
    auto WhileFilling(Fn&& fn)
    {
        ScopedFlag filling(fillingControls_);
        return fn();
    }

    LONG RowCount() const { return map_.Count(); }
    HWND DialogItem(int controlId) const;
    // The first row of an id, -1 for none.
    LONG FirstRowOf(LONG parameterId) const { return FindParameterMapRow(map_.Rows(), parameterId); }
    // The first row bound to a control id, -1 for none.
    LONG RowOfControl(LONG controlId) const;

    // The typed-not-applied mark. A user's edit sets it while the validated row differs from
    // the DTM's value or is refused, and whatever the verdict while a write is on its way; a
    // successful store or apply of the parameter, the attach, a whole refresh of a row of it
    // (RefreshParameter) and the row's ceasing to be editable clear it. While it is set,
    // refreshes keep the typed text and the row's own verdict on it (0x02, 0x04), and take only
    // the DTM's other flags.
    void NoteUserEdit(LONG row);
    // The user's edits, numbered: each edit of a row takes the next number, which the row keeps
    // as that of its last edit; refreshes and the framework's own writes into controls take
    // none. What a store or apply decided before the DTM's call (which can dispatch while the
    // user goes on typing) holds afterwards only for rows not edited since.
    unsigned EditCount() const { return edits_; }
    bool EditedSince(LONG parameterId, unsigned count) const;
    bool RowEditedSince(LONG row, unsigned count) const;
    // Whether a row edited since `count` still holds what the user typed and nothing applied
    // (its verdict made again once the writes ended): an edit applied meanwhile, or undone back
    // to the DTM's value, leaves nothing to keep Apply on for.
    bool EditPendingSince(unsigned count) const;
    // A store or apply of shown values on its way; nested ones count as one. An edit made
    // meanwhile keeps its text whatever the verdict, which was made against the DTM's value
    // before the write; as the outermost ends, each row edited since it began is judged again
    // against the DTM's value and flags as they are then.
    class WriteScope {
    public:
        explicit WriteScope(PageFramework& framework);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;
        // The edit count when the scope began.
        unsigned Since() const { return since_; }

    private:
        PageFramework& framework_;
        unsigned since_;
    };
    // What a store or apply that began at edit count `since` leaves in the rows of the id once
    // the DTM has taken the value: the DTM's value and flags, unless the user edited a row of
    // the id since, whose edit stays shown for the scope's end to judge again.
    HRESULT TakeWrittenValue(LONG parameterId, unsigned since);
    bool TypedNotApplied(LONG parameterId) const;
    void ClearTyped(LONG parameterId);
    LONG KeepTypedVerdict(LONG parameterId, LONG dtmFlags) const;
    // The typed text gives way to the DTM's value (after a successful store or apply, or when
    // it can no longer be applied): the mark cleared and, where it was set, the DTM's value
    // shown, as the refreshes that came meanwhile would have shown it.
    void GiveUpTyped(LONG parameterId);
    // The DTM's state flags into the rows of an id as a refresh brings them: 0x01 parked while
    // editing is off; the row's own verdict kept while the user's text waits, unless the row
    // is no longer editable, when the text gives way and the DTM's verdict is taken. A refusal
    // stays marked while the row stays as far in reach (editable and available) as it was.
    HRESULT SetRefreshedState(LONG parameterId, LONG dtmFlags);
    // Every typed text gives way (editing switched off): the DTM's values and flags shown.
    void GiveUpTypedRows();

    // A row's list filled again with the DTM's entries as they are now (a changed list, a new
    // language), what the row showed kept by value: a choice the user has not applied stays
    // chosen where the new list holds it and is refused where it does not; a row the user has
    // not touched shows again what it showed. Other rows are prepared as InitControl does.
    void RefillKeepingChoice(LONG row);
    // The user's choice of a parameter refused: its rows show the DTM's value (a list of bits,
    // the bits of the choice that kept is given), marked invalid and not applied, and stay so
    // until the user chooses again or the row's reach changes.
    void RefuseChoice(LONG parameterId, const VARIANT* kept);
    bool Refused(LONG parameterId) const;
    void ClearRefused(LONG parameterId);
    // Whether a row's invalid mark stops an Apply: a refused choice the user cannot choose
    // again (its row read-only) stops nothing.
    bool BlocksApply(LONG row) const;
    bool AnyRowBlocksApply() const;
    // A command of the user that writes (OK, Apply, a view's store) begins and ends: the
    // choices, waiting as it began or made during its writes, that one of its writes made
    // read-only or unavailable are refused as it ends: the first parameter refused, -1 for
    // none.
    void NoteWaitingRows();
    LONG RefuseLockedRows();
    // An entry of the user's that waits in a row out of reach (read-only, or unavailable) as
    // the command's apply comes to it, put there by another store since it was typed: given up
    // and noted for RefuseLockedRows, so that the command shows it refused and stops there.
    // True when so; the row is then not applied.
    bool RefuseOutOfReach(LONG row);
    // A value that an outside control handed over as the user's text, read in place as the
    // row's number (the typed-number reading), or on an enumeration or bit row as the choice
    // it names (ReadTypedChoice); other values are left as they are. The reading's failure
    // when the text is refused (the value is then empty).
    HRESULT ReadTypedEntry(LONG row, VARIANT* value);
    // The forms of the operations that the page levels replace: the dialog pages hide
    // unavailable rows; the information pages return a failed store of a DTM-internal
    // parameter and need the DTM's IParameterAttributes.
    HRESULT SetRowStateAt(LONG row, LONG flags, bool dialogLevel);
    HRESULT StoreShownValue(LONG parameterId, bool informationLevel);
    // What storing and applying share: the row available, the interface they need there,
    // row and DTM editable, the shown value read and valid. S_OK with *value and *dtmFlags to
    // go on; any other answer is the operation's.
    HRESULT ShownValueToStore(LONG parameterId, bool interfaceAvailable, VARIANT* value, LONG* dtmFlags);
    // The text last written into a row's control and the value it showed; that exact text
    // reads back as that value.
    void RememberShownText(LONG row, const std::string& text, const VARIANT& value);
    void ForgetShownText(LONG row);

    ParameterMapCopy map_;
    ComPtr<IParameterAccess> dtm_;
    ComPtr<IFdtContainer> frame_;
    FdtXmlHandlerImpl xml_;
    ScopedBstr instanceGuid_;
    std::map<HWND, HWND> tooltips_;
    HBRUSH brush_ = nullptr;
    ColourScheme scheme_;
    LONG dtmState_ = 0;
    LONG language_ = kDefaultLanguage;
    LONG lastTranslatedControlId_ = 0;
    bool validating_ = false;
    bool refreshingAll_ = false;
    bool fillingControls_ = false;
    bool firstShowPending_ = true;
    bool editingEnabled_ = true;
    bool pageHidden_ = false;

private:
    struct ShownText {
        bool valid = false;
        std::string text;
        ScopedVariant value;
    };

    HRESULT Attach(IUnknown* dtm, VARIANT_BOOL* attached, bool view);
    void ForgetControlOwner();
    HRESULT CyclicReadList(VARIANT* result) const;
    HRESULT ParameterIdList(VARIANT* result) const;

    HBRUSH ColourRow(HDC dc, LONG row, int schemeIndex);
    HBRUSH ReplaceBrush(HDC dc, COLORREF background);
    LRESULT ColourIndicator(HDC dc, LONG row, BOOL& handled);
    using SelectionReader = HRESULT (PageFramework::*)(LONG row, VARIANT* value);
    HRESULT CheckSelection(LONG row, VARIANT* value, bool* valid, SelectionReader read);
    HRESULT ShownTextValue(LONG row, std::string_view text, VARTYPE type, VARIANT* value);
    // A choice the user typed as text on an enumeration or bit row (a grid's line, a combo
    // box's edit field): a whole number of type, or on an enumeration the exact text of an
    // entry. The reading's failure when the text is refused.
    HRESULT ReadTypedChoice(LONG row, std::u16string_view typed, VARTYPE type, VARIANT* value);
    // The text of an enumeration or bit row with a display format, read with the format.
    HRESULT ReadFormattedEntry(LONG row, std::string_view typed, VARIANT* value);
    HRESULT EnumerationTexts(LONG parameterId, VARIANT* texts);
    bool DeviceAccessAllowed(LONG row, const char* emptyMapText, HRESULT* answer);
    // What showing an enumeration value (ShowEnumValue, FillEnumList) starts with: the row's
    // cached texts must be a list; an embedded control takes the value itself; the texts are
    // read afresh and the value converted to type. S_OK to go on with *target; S_FALSE when
    // nothing more is to be done; any other answer is the operation's.
    struct EnumerationTarget {
        HWND control = nullptr;
        int kind = 0;
        ScopedVariant texts;
        ScopedVariant number;
    };
    HRESULT EnumerationShowing(LONG row, VARIANT value, VARTYPE type, EnumerationTarget* target);

    // Whether a row shows an enumeration or bit enumeration in a control of the dialog (a list,
    // a combo box, an edit field), whose choice a refill of its list has to keep.
    bool ChoiceInDialogControl(LONG row);

    // An edit made during a write is judged again: the verdict against the DTM's value as it
    // is now, the typed mark following it, the page dirty while the row differs.
    void JudgeEditsSince(unsigned since);
    void JudgeEditAgain(LONG parameterId, unsigned since);

    std::vector<ShownText> shownTexts_;
    // Per row: the control holds what the user typed and has not applied yet.
    std::vector<bool> typedRows_;
    // Per row: the user's choice was refused (RefuseChoice).
    std::vector<bool> refusedRows_;
    // The user's command that writes: running, and the parameters whose waiting choices one
    // of its writes took out of reach.
    bool commandWriting_ = false;
    std::vector<LONG> lockedByCommand_;
    // Per row: the number of its last edit (0: none); the number of the last edit of any row;
    // the writes on their way.
    std::vector<unsigned> rowEdits_;
    unsigned edits_ = 0;
    int writing_ = 0;
    ComPtr<ComObject<ControlEventsLink>> eventsLink_;
    HRESULT constructed_ = S_OK;
};

}  // namespace k7140
