// Showing values: the DTM's value, attributes, state and unit of a parameter brought into
// the rows' controls, by control kind and value kind.
#include "pageframework/page_framework.h"

#include "interfaces/IParameterAttributes.h"
#include "pageframework/control_kinds.h"
#include "pageframework/value_text.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "xml/enum_list.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

// Shown in an enumeration row's edit field when the value's number matches no entry of the row's
// texts.
constexpr char kOutOfRange[] = "<Out of Range>";
// Joins the texts of all bit entries whose bits are set in the value when a bit enumeration is
// shown in an edit field, as in "A | C".
constexpr char kBitTextSeparator[] = " | ";

// A null pointer and an empty string both mean no display format; only then are enumeration rows
// shown by their entry texts instead of a formatted number.
bool EmptyFormat(const char* format) { return format == nullptr || *format == '\0'; }
// Only a SAFEARRAY of BSTR counts as an enumeration's texts: FetchParameterAttributes stores
// nothing else, and EnumerationShowing refuses a row without such texts.
bool IsTextArray(const VARIANT& texts) { return texts.vt == (VT_ARRAY | VT_BSTR); }

// The parameter id always goes as VT_UI4, while the attribute mask goes as VT_I4 or VT_UI4 as the
// caller asks; the provider receives the mask with that type.
HRESULT GetAttribute(IParameterAttributes* attributes, LONG parameterId, ULONG mask, VARTYPE maskType, VARIANT* value)
{
    ScopedVariant id(static_cast<ULONG>(parameterId));
    ScopedVariant field = maskType == VT_I4 ? ScopedVariant(static_cast<LONG>(mask)) : ScopedVariant(mask);
    return attributes->GetParameterAttribute(id.Get(), field.Get(), value);
}

// The length comes from SysStringLen, not from the first null character, so a null BSTR gives an
// empty text.
std::string EntryText(BSTR text) { return WideToAnsi(std::u16string_view(text, SysStringLen(text))); }

// The position of the first entry whose number is value, with its text when asked; -1 when
// no entry has it (the search ends at an entry that cannot be read).
LONG FindEntry(const VARIANT& texts, LONG value, BSTR* text = nullptr)
{
    ULONG count = 0;
    if (FAILED(GetEnumEntryCount(texts, &count)))
        return -1;
    for (ULONG i = 0; i < count; ++i) {
        LONG entryValue = 0;
        ScopedBstr entryText;
        if (FAILED(GetEnumEntryAt(texts, i, &entryValue, entryText.Receive())))
            return -1;
        // The first entry with the number wins, so a later entry with the same number is never
        // found.
        if (entryValue == value) {
            // The text is handed over only on a match, and the caller then owns it; when nothing
            // matches, *text is left as it was.
            if (text != nullptr)
                *text = entryText.Release();
            return static_cast<LONG>(i);
        }
    }
    return -1;
}

// A check box's value as a boolean: an array by its first element, what does not convert
// (an empty text among them) as false.
bool CheckedValue(const VARIANT& value)
{
    ScopedVariant single;
    const VARIANT* source = &value;
    // Only an array with at least one element in its first dimension is narrowed to that element;
    // anything else goes to the conversion as it is.
    if ((value.vt & VT_ARRAY) && value.parray != nullptr && value.parray->rgsabound[0].cElements > 0) {
        LONG first = 0;
        // The lower bound need not be zero, so the first element is addressed by that bound.
        SafeArrayGetLBound(value.parray, 1, &first);
        const VARTYPE element = static_cast<VARTYPE>(value.vt & ~VT_ARRAY);
        if (element == VT_VARIANT) {
            if (FAILED(SafeArrayGetElement(value.parray, &first, single.Receive())))
                return false;
        } else {
            VARIANT raw;
            VariantInit(&raw);
            // The element's bytes are written at the start of the VARIANT's data union, which any
            // scalar element fits; the type tag is set afterwards so the copy reads as that
            // element type.
            if (FAILED(SafeArrayGetElement(value.parray, &first, &raw.bVal)))
                return false;
            raw.vt = element;
            single.Reset(raw);
        }
        source = single.ptr();
    }
    ScopedVariant flag;
    if (FAILED(VariantChangeType(flag.Receive(), source, 0, VT_BOOL)))
        return false;
    return flag.Get().boolVal != VARIANT_FALSE;
}

}  // namespace

// Full refresh in a fixed order: value, attributes, state, control setup, then showing. Any
// failure returns before the controls change. Attributes come before InitControl because it fills
// lists from the row's enumeration texts, and the lists are filled before the value selects an
// item in them.
HRESULT PageFramework::RefreshParameter(LONG row)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    const LONG id = map_[row].parameterId;
    ScopedVariant value;
    HRESULT hr = GetDtmValue(id, value.Receive());
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = FetchParameterAttributes(row)))
        return hr;
    LONG flags = 0;
    if (FAILED(hr = GetParameterState(id, &flags)))
        return hr;
    if (FAILED(hr = InitControl(row)))
        return hr;
    // Typed and refused marks are cleared before the value is shown, so the DTM's value replaces
    // any pending typed text.
    ClearTyped(id);  // the rows show the DTM's value again, not what was typed
    ClearRefused(id);
    if (FAILED(hr = ShowParameterValueById(id, value.Get())))
        return hr;
    // Bound while editing is off (told so before the attach), an editable row waits parked.
    if (!editingEnabled_ && (flags & kRowEditable))
        flags = (flags & ~kRowEditable) | kRowEditableParked;
    return SetRowStateById(id, flags);
}

// Lighter refresh than RefreshParameter: no attributes, no list refill, and the state goes through
// SetRefreshedState. The state is updated even when typed text keeps the shown value.
HRESULT PageFramework::RefreshParameterById(LONG parameterId)
{
    ScopedVariant value;
    HRESULT hr = GetDtmValue(parameterId, value.Receive());
    if (FAILED(hr))
        return hr;
    // What the user typed and has not applied is neither overwritten nor judged again.
    if (!TypedNotApplied(parameterId) && FAILED(hr = ShowParameterValueById(parameterId, value.Get())))
        return hr;
    LONG flags = 0;
    if (FAILED(hr = GetParameterState(parameterId, &flags)))
        return hr;
    return SetRefreshedState(parameterId, flags);
}

// Every row bound to the parameter is shown, not just the first; the first failure stops the loop,
// leaving earlier rows already updated.
HRESULT PageFramework::ShowParameterValueById(LONG parameterId, VARIANT value)
{
    for (LONG row = 0; row < RowCount(); ++row) {
        if (map_[row].parameterId != parameterId)
            continue;
        const HRESULT hr = ShowParameterValue(row, value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Dispatch order matters: enumeration kinds without a format show entry texts or bit selections;
// an embedded control takes the raw value; a check box shows a boolean; anything else shows the
// formatted text. Rows without a control are skipped with success.
HRESULT PageFramework::ShowParameterValue(LONG row, VARIANT value)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    const ParameterMapRow& entry = map_[row];
    if (entry.controlId == 0)
        return S_OK;
    // The unit label's result is ignored, so a failing unit lookup never keeps the value from
    // being shown.
    WhileFilling([&] { return UpdateUnitLabel(entry.parameterId); });
    if (EmptyFormat(entry.format) && entry.valueKind == kValueEnumeration)
        return ShowEnumValue(row, value);
    if (EmptyFormat(entry.format) && entry.valueKind == kValueBitEnumeration)
        return FillEnumList(row, value);
    ComPtr<IParameterControl> embedded;
    const HRESULT reached = EmbeddedControl(entry.controlId, &embedded);
    if (FAILED(reached))
        return reached;
    if (reached == S_OK)
        return WhileFilling([&] { return embedded->SetValue(entry.parameterId, value); });
    HWND control = DialogItem(entry.controlId);
    // Only a button with a check box style takes this path; its shown state is no text, so the
    // row's cached text is dropped.
    if (GetControlKind(control) == kKindButton && IsCheckBoxStyle(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)))) {
        ForgetShownText(row);
        WhileFilling([&] {
            return SendMessageW(control, BM_SETCHECK, CheckedValue(value) ? BST_CHECKED : BST_UNCHECKED, 0);
        });
        return S_OK;
    }
    auto text = FormatValueText(entry.format, value);
    if (!text)
        return S_OK;  // a value without a text form shows nothing
    // Only VT_R4 text gets the system decimal separator, matching ReadTypedNumber, which reads
    // that separator as the point. For example, "1.5" becomes "1,5" where the separator is a
    // comma.
    if (value.vt == VT_R4)
        LocaliseDecimalPoint(&*text);
    WhileFilling([&] { return SetWindowTextA(control, text->c_str()); });
    // Keeping the exact text together with the value it came from lets a later read of the field
    // recognise unchanged text.
    RememberShownText(row, *text, value);
    return S_OK;
}

// The row index is used unchecked; callers pass rows already validated. The cache counts as valid
// only when the stored copy kept the value's type.
void PageFramework::RememberShownText(LONG row, const std::string& text, const VARIANT& value)
{
    ShownText& shown = shownTexts_[static_cast<std::size_t>(row)];
    shown.value.Set(value);
    shown.text = text;
    shown.valid = shown.value.type() == value.vt;
}

void PageFramework::ForgetShownText(LONG row)
{
    ShownText& shown = shownTexts_[static_cast<std::size_t>(row)];
    shown.valid = false;
    shown.text.clear();
    shown.value.Reset();
}

// E_NOINTERFACE marks a DTM without the attributes interface; EnumerationShowing passes that code
// on but turns other failures into S_FALSE.
HRESULT PageFramework::EnumerationTexts(LONG parameterId, VARIANT* texts)
{
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return E_NOINTERFACE;
    return GetAttribute(attributes.Get(), parameterId, kAttributeEnumeration, VT_I4, texts);
}

// S_OK means target now holds the control, its kind, the texts and the value converted to type
// (VT_I4 for enumerations, VT_UI4 for bit enumerations). S_FALSE means nothing is left to do,
// because an embedded control took the value or the texts could not be read; both callers turn
// that into S_OK.
HRESULT PageFramework::EnumerationShowing(LONG row, VARIANT value, VARTYPE type, EnumerationTarget* target)
{
    if (!map_.ValidRow(row) || !IsTextArray(map_[row].enumerationTexts))
        return E_INVALIDARG;
    const ParameterMapRow& entry = map_[row];
    ComPtr<IParameterControl> embedded;
    const HRESULT reached = EmbeddedControl(entry.controlId, &embedded);
    if (FAILED(reached))
        return reached;
    if (reached == S_OK) {
        const HRESULT shown = WhileFilling([&] { return embedded->SetValue(entry.parameterId, value); });
        return FAILED(shown) ? shown : S_FALSE;
    }
    target->control = DialogItem(entry.controlId);
    target->kind = GetControlKind(target->control);
    HRESULT hr = EnumerationTexts(entry.parameterId, target->texts.Receive());
    if (hr == E_NOINTERFACE)
        return hr;
    if (FAILED(hr))
        return S_FALSE;  // the control stays as it is
    return VariantChangeType(target->number.Receive(), &value, 0, type);
}

HRESULT PageFramework::ShowEnumValue(LONG row, VARIANT value)
{
    EnumerationTarget target;
    HRESULT hr = EnumerationShowing(row, value, VT_I4, &target);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;
    const LONG wanted = target.number.Get().lVal;
    // The entry count is read only to confirm the texts are readable; its failure is returned. The
    // edit then shows an entry name or kOutOfRange, not a number, so the cached text is dropped.
    if (target.kind == kKindEdit) {
        ULONG count = 0;
        if (FAILED(hr = GetEnumEntryCount(target.texts.Get(), &count)))
            return hr;
        ScopedBstr entryText;
        const std::string shown =
            FindEntry(target.texts.Get(), wanted, entryText.Receive()) >= 0 ? EntryText(entryText.Get()) : kOutOfRange;
        WhileFilling([&] { return SetWindowTextA(target.control, shown.c_str()); });
        ForgetShownText(row);
    } else if (target.kind == kKindComboBox || target.kind == kKindListBox) {
        const bool combo = target.kind == kKindComboBox;
        // A count of -1 (CB_ERR or LB_ERR) leaves the list untouched.
        if (SendMessageW(target.control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) == -1)
            return S_OK;
        // The position is the entry's index in the texts, so it matches the list only when the
        // items stand in the order InitControl added them. A position of -1 clears the selection.
        const LONG position = FindEntry(target.texts.Get(), wanted);
        WhileFilling([&] {
            return SendMessageW(target.control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(position), 0);
        });
    }
    return S_OK;
}

HRESULT PageFramework::FillEnumList(LONG row, VARIANT value)
{
    EnumerationTarget target;
    HRESULT hr = EnumerationShowing(row, value, VT_UI4, &target);
    if (hr != S_OK)
        return hr == S_FALSE ? S_OK : hr;
    HWND control = target.control;
    const ULONG bits = target.number.Get().ulVal;
    if (target.kind == kKindListBox) {
        // Every item is deselected first, then each item is selected when all its data bits are
        // set. For example, with bits 0x5, items 0x1, 0x4 and 0x5 are selected, 0x2 is not, and an
        // item with data 0 always is.
        WhileFilling([&] {
            SendMessageW(control, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
            const LRESULT items = SendMessageW(control, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < items; ++i) {
                const auto data = static_cast<ULONG>(SendMessageW(control, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
                if ((data & bits) == data)
                    SendMessageW(control, LB_SETSEL, TRUE, i);
            }
            return 0;
        });
    } else if (target.kind == kKindEdit) {
        ULONG count = 0;
        if (FAILED(hr = GetEnumEntryCount(target.texts.Get(), &count)))
            return hr;
        std::string shown;
        // Entries that cannot be read are skipped here, whereas FindEntry stops at them. An entry
        // with number 0 always passes the bit test.
        for (ULONG i = 0; i < count; ++i) {
            LONG entryValue = 0;
            ScopedBstr entryText;
            if (FAILED(GetEnumEntryAt(target.texts.Get(), i, &entryValue, entryText.Receive())))
                continue;
            const auto entryBits = static_cast<ULONG>(entryValue);
            if ((entryBits & bits) != entryBits)
                continue;
            if (!shown.empty())
                shown += kBitTextSeparator;
            shown += EntryText(entryText.Get());
        }
        WhileFilling([&] { return SetWindowTextA(control, shown.c_str()); });
        ForgetShownText(row);
    }
    return S_OK;
}

HRESULT PageFramework::InitControl(LONG row)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    const ParameterMapRow& entry = map_[row];
    ComPtr<IParameterControl> embedded;
    const HRESULT reached = EmbeddedControl(entry.controlId, &embedded);
    if (FAILED(reached))
        return reached;
    if (reached == S_OK) {
        // Rows bound one after another to the same embedded control translate it only once; a
        // different control between them makes it translate again.
        if (entry.controlId == lastTranslatedControlId_)
            return S_OK;  // translated with the rows before it
        lastTranslatedControlId_ = entry.controlId;
        ComPtr<ITranslatable> translatable;
        if (FAILED(embedded.As(&translatable)) || !translatable)
            return S_OK;  // a control without texts of its own counts as translated
        return translatable->Translate(language_);
    }
    // Rows with no enumeration texts need no list. A row whose texts failed to copy holds VT_ERROR
    // instead, so it still reaches the refill below.
    if (entry.enumerationTexts.vt == VT_EMPTY)
        return S_OK;
    if (!DtmInterface<IParameterAttributes>())
        return E_NOINTERFACE;
    HWND control = DialogItem(entry.controlId);
    const int kind = GetControlKind(control);
    if (kind != kKindComboBox && kind != kKindListBox)
        return S_OK;
    ScopedVariant texts;
    // The texts are asked from the DTM again, not taken from the row; when they cannot be read,
    // the control keeps its items and the call still succeeds.
    if (FAILED(EnumerationTexts(entry.parameterId, texts.Receive())))
        return S_OK;
    ULONG count = 0;
    if (FAILED(GetEnumEntryCount(texts.Get(), &count)))
        return S_OK;
    const bool combo = kind == kKindComboBox;
    WhileFilling([&] {
        // Each added item carries its entry's number as item data, which FillEnumList tests
        // against the value's bits. An entry that cannot be read, or an item that could not be
        // added, gets no data.
        SendMessageW(control, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
        for (ULONG i = 0; i < count; ++i) {
            LONG entryValue = 0;
            ScopedBstr entryText;
            if (FAILED(GetEnumEntryAt(texts.Get(), i, &entryValue, entryText.Receive())))
                continue;
            const std::string text = EntryText(entryText.Get());
            const LRESULT at = SendMessageA(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                                            reinterpret_cast<LPARAM>(text.c_str()));
            if (at >= 0)
                SendMessageW(control, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(at), entryValue);
        }
        return 0;
    });
    return S_OK;
}

HRESULT PageFramework::RefreshEnumeration(LONG row)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    const USHORT kind = map_[row].valueKind;
    if (kind != kValueEnumeration && kind != kValueBitEnumeration)
        return S_OK;
    // The shown value is read before the attributes and lists are renewed, then shown again, so
    // the refill does not lose what the row displayed. Results of the fetch and the init are
    // ignored, and only an invalid row fails.
    if (ChoiceInDialogControl(row)) {
        RefillKeepingChoice(row);  // the selection survives new texts
        return S_OK;
    }
    const LONG id = map_[row].parameterId;
    ScopedVariant shown;
    const HRESULT read = ReadParameterDisplayByID(id, shown.Receive());
    FetchParameterAttributes(row);
    InitControl(row);
    if (read == S_OK)
        ShowParameterValueById(id, shown.Get());
    return S_OK;
}

HRESULT PageFramework::FetchParameterAttributes(LONG row)
{
    if (!dtm_)
        return E_POINTER;
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return E_POINTER;
    ParameterMapRow& entry = map_[row];
    ScopedVariant kind;
    HRESULT hr = GetAttribute(attributes.Get(), entry.parameterId, kAttributeValueKind, VT_UI4, kind.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant kindNumber;
    if (FAILED(hr = VariantChangeType(kindNumber.Receive(), kind.ptr(), 0, VT_UI2)))
        return hr;
    // The value kind is narrowed to VT_UI2. Plain rows stop here, keeping whatever enumeration
    // texts the row held before.
    entry.valueKind = kindNumber.Get().uiVal;
    if (entry.valueKind == kValuePlain)
        return S_OK;
    ScopedVariant texts;
    if (FAILED(hr = GetAttribute(attributes.Get(), entry.parameterId, kAttributeEnumeration, VT_UI4, texts.Receive())))
        return hr;
    // Texts are replaced only when the answer is a text array; any other answer keeps the previous
    // texts. The old array is cleared first so that it is released.
    if (IsTextArray(texts.Get())) {
        VariantClear(&entry.enumerationTexts);
        const HRESULT copied = VariantCopy(&entry.enumerationTexts, texts.ptr());
        if (FAILED(copied)) {
            // A failed copy leaves VT_ERROR with the failure code, not VT_EMPTY, so InitControl
            // does not skip the row, and EnumerationShowing refuses it.
            entry.enumerationTexts.vt = VT_ERROR;
            entry.enumerationTexts.scode = copied;
        }
    }
    return S_OK;
}

HRESULT PageFramework::GetParameterState(LONG parameterId, LONG* flags)
{
    if (flags == nullptr)
        return E_POINTER;
    *flags = 0;
    if (!dtm_)
        return E_FAIL;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    ScopedVariant state;
    // The state is GetParameterInfo's last out parameter. It is converted to VT_UI4 and its bits
    // are kept as a LONG; *flags stays 0 on every failure.
    HRESULT hr = dtm_->GetParameterInfo(id.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, state.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant word;
    if (FAILED(hr = VariantChangeType(word.Receive(), state.ptr(), 0, VT_UI4)))
        return hr;
    *flags = static_cast<LONG>(word.Get().ulVal);
    return S_OK;
}

HRESULT PageFramework::GetDtmValue(LONG parameterId, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (!dtm_)
        return E_FAIL;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    return dtm_->GetParameterValue(id.Get(), value);
}

HRESULT PageFramework::GetParameterLimits(LONG parameterId, VARIANT* minimum, VARIANT* maximum)
{
    if (minimum == nullptr || maximum == nullptr)
        return E_POINTER;
    if (!dtm_)
        return E_FAIL;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    // The limits are the fourth and fifth out parameters of the same call whose third gives the
    // VARTYPE and whose last gives the state.
    return dtm_->GetParameterInfo(id.Get(), nullptr, nullptr, nullptr, minimum, maximum, nullptr, nullptr);
}

HRESULT PageFramework::GetParameterVarType(LONG parameterId, VARTYPE* type)
{
    if (type == nullptr)
        return E_POINTER;
    if (!dtm_)
        return E_FAIL;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    return dtm_->GetParameterInfo(id.Get(), nullptr, nullptr, type, nullptr, nullptr, nullptr, nullptr);
}

HRESULT PageFramework::ReadParameterAndWaitById(LONG parameterId)
{
    ComPtr<IParameterAccess2> access = DtmInterface<IParameterAccess2>();
    if (!access)
        return E_POINTER;
    ScopedVariant id(static_cast<ULONG>(parameterId));
    VARIANT_BOOL done = VARIANT_FALSE;
    HRESULT hr = access->ReadDeviceParameterAndWait(id.Get(), &done);
    if (FAILED(hr))
        return hr;
    // Anything but VARIANT_TRUE counts as a read that did not finish, and only the row state is
    // refreshed afterwards.
    if (done != VARIANT_TRUE)
        return E_FAIL;
    // The value itself arrives with the DTM's refresh notification.
    LONG flags = 0;
    if (FAILED(hr = GetParameterState(parameterId, &flags)))
        return hr;
    return SetRowStateById(parameterId, flags);
}

HRESULT PageFramework::UpdateUnitLabel(LONG parameterId)
{
    ScopedBstr text;
    const HRESULT hr = GetUnitText(parameterId, text.Receive());
    if (FAILED(hr))
        return hr;
    const LONG row = FirstRowOf(parameterId);
    // Only the first row of the parameter labels its unit. S_FALSE from GetUnitText leaves a null
    // text, so the label keeps its old content.
    if (row < 0 || map_[row].unitLabelControlId == 0 || text.Get() == nullptr)
        return S_OK;
    const std::string unit = EntryText(text.Get());
    WhileFilling([&] { return SetWindowTextA(DialogItem(map_[row].unitLabelControlId), unit.c_str()); });
    return S_OK;
}

// The unit attribute is either empty (S_FALSE, no unit), a text (copied for the caller), a VT_UI4
// id of another parameter whose value names the unit, or anything else (S_OK with a null text).
HRESULT PageFramework::GetUnitText(LONG parameterId, BSTR* text)
{
    if (text == nullptr)
        return E_INVALIDARG;
    *text = nullptr;
    ComPtr<IParameterAttributes> attributes = DtmInterface<IParameterAttributes>();
    if (!attributes)
        return E_NOINTERFACE;
    ScopedVariant unit;
    HRESULT hr = GetAttribute(attributes.Get(), parameterId, kAttributeUnit, VT_UI4, unit.Receive());
    if (FAILED(hr))
        return hr;
    if (unit.type() == VT_EMPTY)
        return S_FALSE;
    if (unit.type() == VT_BSTR) {
        *text = SysAllocStringLen(unit.Get().bstrVal, SysStringLen(unit.Get().bstrVal));
        return S_OK;
    }
    if (unit.type() != VT_UI4)
        return S_OK;
    // The id of the unit parameter, whose value names the unit.
    const auto unitId = static_cast<LONG>(unit.Get().ulVal);
    ScopedVariant value;
    if (FAILED(hr = GetDtmValue(unitId, value.Receive())))
        return hr;
    ScopedVariant valueText;
    if (FAILED(hr = ConvertVariantType(valueText.Receive(), value.ptr(), VT_BSTR)))
        return hr;
    ScopedVariant kind;
    if (FAILED(hr = GetAttribute(attributes.Get(), unitId, kAttributeValueKind, VT_I4, kind.Receive())))
        return hr;
    ScopedVariant kindNumber;
    if (FAILED(hr = VariantChangeType(kindNumber.Receive(), kind.ptr(), 0, VT_UI2)))
        return hr;
    ScopedBstr result(valueText.Get().bstrVal);
    if (kindNumber.Get().uiVal == kValueEnumeration) {
        ScopedVariant texts;
        if (FAILED(hr = GetAttribute(attributes.Get(), unitId, kAttributeEnumeration, VT_UI4, texts.Receive())))
            return hr;
        ScopedVariant number;
        ScopedBstr entryText;
        // When the value does not convert to a number or matches no entry, the value's converted
        // text stays the unit.
        if (SUCCEEDED(VariantChangeType(number.Receive(), value.ptr(), 0, VT_I4)) &&
            FindEntry(texts.Get(), number.Get().lVal, entryText.Receive()) >= 0)
            result.Reset(entryText.Release());
    }
    *text = result.Release();
    return S_OK;
}

}  // namespace k7140
