// Reading a value back out of a row's control: what the user typed or chose, turned into a
// value of the parameter's VARTYPE.
#include "pageframework/page_framework.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "interfaces/IParameterValidation.h"
#include "pageframework/control_kinds.h"
#include "pageframework/typed_number.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/locale.h"
#include "platform/ui/window.h"
#include "xml/enum_list.h"
#include "xml/hex_text.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

// A control's text takes part in an entry with at most this many characters; a number's
// reading is given one more, so that it refuses a longer text instead of reading it cut.
constexpr std::size_t kEntryTextChars = 255;
constexpr std::size_t kTypedTextRead = kTypedTextChars + 1;
// Characters that ByteEntry drops before it reads hex digits, so "0a:1b", "0a 1b" and "0A.1B" all
// read as the same two bytes.
constexpr char kByteSeparators[] = " .,:;";

// The buffer holds one more character than is wanted, which leaves room for the terminating null.
// The result is clamped to [0, chars], so a failed read (length 0) gives an empty string. With
// chars 255, a 300-character text comes back as its first 255 characters.
std::string ControlTextA(HWND control, std::size_t chars = kEntryTextChars)
{
    std::string buffer(chars + 1, '\0');
    const int length = GetWindowTextA(control, buffer.data(), static_cast<int>(buffer.size()));
    buffer.resize(static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(chars))));
    return buffer;
}

// The wide twin of ControlTextA, with the same sizing and clamping. The caller must always give
// the limit.
std::u16string ControlTextW(HWND control, std::size_t chars)
{
    std::u16string buffer(chars + 1, u'\0');
    const int length = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
    buffer.resize(static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(chars))));
    return buffer;
}

// The text of a combo box's list item; empty when the item cannot be read.
std::u16string ComboItemText(HWND combo, LRESULT item)
{
    // CB_GETLBTEXTLEN gives a negative error value for an item that does not exist, so such an
    // item reads as empty text.
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length < 0)
        return {};
    // The extra character is room for the terminating null that CB_GETLBTEXT writes.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    // If the copy fails, its error value is clamped to 0, which leaves an empty text.
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

// The number of the first entry whose text is exactly text; false when none is (or an entry
// cannot be read).
bool FindEntryByText(const VARIANT& texts, std::u16string_view text, LONG* number)
{
    ULONG count = 0;
    // A failure to read the count, or any entry, ends the search with false; unreadable entries
    // are not skipped.
    if (FAILED(GetEnumEntryCount(texts, &count)))
        return false;
    for (ULONG i = 0; i < count; ++i) {
        LONG entryValue = 0;
        ScopedBstr entryText;
        if (FAILED(GetEnumEntryAt(texts, i, &entryValue, entryText.Receive())))
            return false;
        // The compare is exact and case-sensitive. When two entries share a text, the earlier one
        // wins.
        if (text == std::u16string_view(entryText.Get(), SysStringLen(entryText.Get()))) {
            *number = entryValue;
            return true;
        }
    }
    return false;
}

bool IsBlankText(std::u16string_view text)
{
    // An empty text also counts as blank.
    return text.find_first_not_of(u" \t\n\r\v\f") == std::u16string_view::npos;
}

// Separators are dropped and letters uppercased. An odd digit count gets a trailing '0', and the
// hex is then read into a byte array. For example, "a:b:c" becomes "ABC", then "ABC0", giving
// bytes 0xAB and 0xC0. A text of only separators gives VT_EMPTY.
HRESULT ByteEntry(const std::string& typed, VARIANT* value)
{
    std::string text;
    for (char c : typed) {
        if (std::strchr(kByteSeparators, c) == nullptr)
            text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (text.size() % 2 != 0)
        text += '0';
    // The caller's value is cleared first, so it is left VT_EMPTY when the hex conversion fails.
    VariantClear(value);
    if (text.empty())
        return S_OK;  // VT_EMPTY
    const std::u16string wide = AnsiToWide(text);
    SAFEARRAY* bytes = nullptr;
    const HRESULT hr = HexStringToByteArray(wide.c_str(), static_cast<UINT>(wide.size()), &bytes);
    if (FAILED(hr))
        return hr;
    value->vt = VT_ARRAY | VT_UI1;
    value->parray = bytes;
    return S_OK;
}

// The chosen value (VT_I4 or VT_UI4) in the parameter's VARTYPE, into the caller's VARIANT.
HRESULT HandOver(PageFramework& framework, LONG parameterId, const VARIANT& chosen, VARIANT* value)
{
    // The type lookup and the conversion both go into a temporary. The caller's VARIANT is only
    // cleared and replaced once both succeed, so a failure leaves it as it was.
    VARTYPE type = VT_EMPTY;
    HRESULT hr = framework.GetParameterVarType(parameterId, &type);
    if (FAILED(hr))
        return hr;
    ScopedVariant converted;
    if (FAILED(hr = ConvertVariantType(converted.Receive(), &chosen, type)))
        return hr;
    VariantClear(value);
    *value = converted.Release();
    return S_OK;
}

}  // namespace

// Where the value comes from depends on the row. If the row has no control (id 0), the result is
// S_OK and value is left as it is. An embedded control supplies its own value, which
// ReadTypedEntry then reads again. Enumeration rows go to the selection readers. Other rows are
// read from the window: a check box gives 1 or 0, unchanged shown text gives its stored value, and
// any other text is parsed for the parameter's type. An invalid row is answered before the null
// check on value.
HRESULT PageFramework::ReadParameterDisplay(LONG row, VARIANT* value)
{
    if (!map_.ValidRow(row))
        return S_FALSE;  // no value
    if (value == nullptr)
        return E_POINTER;
    const ParameterMapRow& entry = map_[row];
    if (entry.controlId == 0)
        return S_OK;
    ComPtr<IParameterControl> embedded;
    HRESULT hr = EmbeddedControl(entry.controlId, &embedded);
    if (FAILED(hr))
        return hr;
    // An embedded control exists only when EmbeddedControl answers S_OK. Any other success code
    // means the row uses a plain window.
    if (hr == S_OK) {
        if (FAILED(embedded->GetValue(entry.parameterId, value)))
            return S_FALSE;
        return ReadTypedEntry(row, value);
    }
    if (entry.valueKind == kValueEnumeration)
        return ReadEnumSelection(row, value);
    if (entry.valueKind == kValueBitEnumeration)
        return ReadBitEnumSelection(row, value);
    HWND control = DialogItem(entry.controlId);
    // The text is read with one extra character, so the number reader can refuse text that is too
    // long instead of reading it cut short.
    const std::string typed = ControlTextA(control, kTypedTextRead);
    // From here on, any failure leaves value empty.
    VariantClear(value);
    if (!dtm_)
        return E_FAIL;
    VARTYPE type = VT_EMPTY;
    if (FAILED(hr = GetParameterVarType(entry.parameterId, &type)))
        return hr;
    if (GetControlKind(control) == kKindButton && IsCheckBoxStyle(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)))) {
        // Only BST_CHECKED counts as 1. Unchecked and indeterminate both give 0 before conversion
        // to the parameter's type.
        ScopedVariant checked(static_cast<LONG>(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0));
        return ConvertVariantType(value, checked.ptr(), type);
    }
    // If the text still equals what was shown, the stored value is returned. A value shown through
    // a format therefore reads back exactly, not as a parse of its rounded text.
    if (ShownTextValue(row, typed, type, value) == S_OK)
        return S_OK;  // untouched since it was shown
    if (IsTypedNumberType(type))
        return ReadTypedNumber(typed, type, entry.format, value);
    // Texts other than numbers are cut back to the entry limit. The extra read character only
    // matters to ReadTypedNumber.
    const std::string text = typed.substr(0, kEntryTextChars);
    if (type == (VT_ARRAY | VT_UI1))
        return ByteEntry(text, value);
    ScopedVariant converted(std::u16string_view(AnsiToWide(text)));
    return ConvertVariantType(value, converted.ptr(), type);
}

HRESULT PageFramework::ShownTextValue(LONG row, std::string_view text, VARTYPE type, VARIANT* value)
{
    // This indexes shownTexts_ directly, so row must be in range. ReadParameterDisplay checks the
    // row before calling it.
    const ShownText& shown = shownTexts_[static_cast<std::size_t>(row)];
    if (!shown.valid || shown.text != text)
        return S_FALSE;
    ScopedVariant converted;
    // A failed conversion gives S_FALSE with value untouched, so the caller goes on to parse the
    // text.
    if (FAILED(ConvertVariantType(converted.Receive(), shown.value.ptr(), type)))
        return S_FALSE;
    VariantClear(value);
    *value = converted.Release();
    return S_OK;
}

// Only a BSTR on a valid row is read again. Any other value passes through unchanged with S_OK.
// The same goes for a BSTR whose type is not a typed number and whose row is not an enumeration.
HRESULT PageFramework::ReadTypedEntry(LONG row, VARIANT* value)
{
    // An outside grid hands over what the user typed as text; it is read as a page reads it.
    if (value == nullptr || value->vt != VT_BSTR || !map_.ValidRow(row))
        return S_OK;
    VARTYPE type = VT_EMPTY;
    HRESULT hr = GetParameterVarType(map_[row].parameterId, &type);
    if (FAILED(hr))
        return hr;
    // One character more than an entry takes is enough to refuse a longer text.
    const std::u16string_view typed = std::u16string_view(value->bstrVal == nullptr ? u"" : value->bstrVal,
                                                          SysStringLen(value->bstrVal)).substr(0, kTypedTextRead);
    const USHORT kind = map_[row].valueKind;
    if (kind == kValueEnumeration || kind == kValueBitEnumeration) {
        ScopedVariant chosen;
        hr = ReadTypedChoice(row, typed, type, chosen.Receive());
        // The caller's value is cleared even when the choice cannot be read, so a failure leaves
        // it empty rather than holding the raw text.
        VariantClear(value);
        if (hr == S_OK)
            *value = chosen.Release();
        return hr;
    }
    if (!IsTypedNumberType(type))
        return S_OK;
    return ReadTypedNumber(WideToAnsi(typed), type, map_[row].format, value);
}

HRESULT PageFramework::ReadTypedChoice(LONG row, std::u16string_view typed, VARTYPE type, VARIANT* value)
{
    const std::string text = WideToAnsi(typed);
    // A whole number is tried first. Entry text is the fallback only for plain enumerations, and
    // only when the text is not spelled as a number, is within the length limit and is not blank.
    // In every other case the number's result stands. For example, with entries "Off"=0 and
    // "On"=1, typing "On" fails as a number, finds entry 1, and converts 1 to the parameter's
    // type.
    const HRESULT number = ReadTypedWholeNumber(text, type, value);
    if (number == S_OK || map_[row].valueKind != kValueEnumeration || SpellsTypedNumber(text) ||
        typed.size() > kTypedTextChars || IsBlankText(typed))
        return number;
    // Not a number at all: the text of an entry, exactly as the list shows it.
    LONG entryValue = 0;
    if (!FindEntryByText(map_[row].enumerationTexts, typed, &entryValue))
        return number;
    ScopedVariant chosen(entryValue);
    return ConvertVariantType(value, chosen.ptr(), type);
}

HRESULT PageFramework::ReadEnumSelection(LONG row, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    // The row must hold its entry texts as a BSTR array. Without them neither the edit nor the
    // combo path can be read.
    if (!map_.ValidRow(row) || map_[row].valueKind != kValueEnumeration ||
        map_[row].enumerationTexts.vt != (VT_ARRAY | VT_BSTR))
        return S_FALSE;
    const ParameterMapRow& entry = map_[row];
    HWND control = DialogItem(entry.controlId);
    // A row with a display format reads its control text through that format instead of through
    // entry texts or item data.
    if (entry.format != nullptr && *entry.format != '\0')
        return ReadFormattedEntry(row, ControlTextA(control, kTypedTextRead), value);
    LONG chosen = 0;
    const int kind = GetControlKind(control);
    if (kind == kKindEdit) {
        // An edit control's whole text must equal one entry's text exactly, or there is no value.
        if (!FindEntryByText(entry.enumerationTexts, AnsiToWide(ControlTextA(control)), &chosen))
            return S_FALSE;
    } else if (kind == kKindComboBox || kind == kKindListBox) {
        const bool combo = kind == kKindComboBox;
        const LRESULT selected = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        // A combo box's edit field that does not show the selected entry holds what the
        // user typed, which is read as a grid's line reads it.
        HWND field = combo ? GetWindow(control, GW_CHILD) : nullptr;
        if (field != nullptr && GetControlKind(field) == kKindEdit) {
            const std::u16string typed = ControlTextW(field, kTypedTextRead);
            // When an item is selected, the field counts as typed only if it differs from that
            // item's text. When nothing is selected, any non-empty field counts. For example, with
            // "Auto" selected, a field showing "Aut" is read as typed, while "Auto" falls through
            // to the item's data.
            if (selected >= 0 ? typed != ComboItemText(control, selected) : !typed.empty()) {
                VARTYPE type = VT_EMPTY;
                const HRESULT hr = GetParameterVarType(entry.parameterId, &type);
                if (FAILED(hr))
                    return hr;
                ScopedVariant read;
                if (const HRESULT answer = ReadTypedChoice(row, typed, type, read.Receive()); answer != S_OK)
                    return answer;
                VariantClear(value);
                *value = read.Release();
                return S_OK;
            }
        }
        if (selected < 0)
            return S_FALSE;
        // The value of a list or combo item is its item data, not its position in the list.
        chosen = static_cast<LONG>(
            SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    } else {
        return S_FALSE;
    }
    ScopedVariant number(chosen);
    return HandOver(*this, entry.parameterId, number.Get(), value);
}

HRESULT PageFramework::ReadFormattedEntry(LONG row, std::string_view typed, VARIANT* value)
{
    VARTYPE type = VT_EMPTY;
    HRESULT hr = GetParameterVarType(map_[row].parameterId, &type);
    if (FAILED(hr))
        return hr;
    ScopedVariant read;
    // The converted value goes into a temporary, so a failure leaves the caller's value as it was.
    if (FAILED(hr = ReadFormattedChoice(map_[row].format, typed, type, read.Receive())))
        return hr;
    VariantClear(value);
    *value = read.Release();
    return S_OK;
}

HRESULT PageFramework::ReadBitEnumSelection(LONG row, VARIANT* value)
{
    // Unlike ReadEnumSelection, the row is checked before the null pointer.
    if (!map_.ValidRow(row))
        return S_FALSE;
    if (value == nullptr)
        return E_POINTER;
    const ParameterMapRow& entry = map_[row];
    if (entry.valueKind != kValueBitEnumeration || entry.enumerationTexts.vt != (VT_ARRAY | VT_BSTR))
        return S_FALSE;
    HWND control = DialogItem(entry.controlId);
    if (entry.format != nullptr && *entry.format != '\0')
        return ReadFormattedEntry(row, ControlTextA(control, kTypedTextRead), value);
    ULONG bits = 0;
    const int kind = GetControlKind(control);
    if (kind == kKindListBox) {
        const LRESULT items = SendMessageW(control, LB_GETCOUNT, 0, 0);
        if (items == LB_ERR)
            return S_FALSE;
        // Every selected item's data is ORed into the mask. An error on any item gives no value at
        // all.
        for (LRESULT i = 0; i < items; ++i) {
            const LRESULT selected = SendMessageW(control, LB_GETSEL, static_cast<WPARAM>(i), 0);
            if (selected == LB_ERR)
                return S_FALSE;
            if (selected > 0)
                bits |= static_cast<ULONG>(SendMessageW(control, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        }
    } else if (kind == kKindEdit) {
        const std::u16string text = AnsiToWide(ControlTextA(control));
        ULONG count = 0;
        HRESULT hr = GetEnumEntryCount(entry.enumerationTexts, &count);
        if (FAILED(hr))
            return hr;
        // An entry whose text appears anywhere in the edit text adds its bits, and unreadable
        // entries are skipped. For example, with "Read"=1 and "Write"=2, the text "Read, Write"
        // gives 3.
        for (ULONG i = 0; i < count; ++i) {
            LONG entryValue = 0;
            ScopedBstr entryText;
            if (FAILED(GetEnumEntryAt(entry.enumerationTexts, i, &entryValue, entryText.Receive())))
                continue;
            if (text.find(std::u16string_view(entryText.Get(), SysStringLen(entryText.Get()))) != std::u16string::npos)
                bits |= static_cast<ULONG>(entryValue);
        }
    } else {
        return S_FALSE;
    }
    ScopedVariant number(bits);
    return HandOver(*this, entry.parameterId, number.Get(), value);
}

HRESULT PageFramework::CheckEnumSelection(LONG row, VARIANT* value, bool* valid)
{
    return CheckSelection(row, value, valid, &PageFramework::ReadEnumSelection);
}

HRESULT PageFramework::CheckBitEnumSelection(LONG row, VARIANT* value, bool* valid)
{
    return CheckSelection(row, value, valid, &PageFramework::ReadBitEnumSelection);
}

// valid is cleared first, so it stays false when no selection can be read (S_FALSE) or when the
// page has no validation interface (also S_FALSE). It becomes true only when CheckParameterValue
// succeeds and leaves kRowInvalid unset in its flags.
HRESULT PageFramework::CheckSelection(LONG row, VARIANT* value, bool* valid, SelectionReader read)
{
    if (!map_.ValidRow(row))
        return E_INVALIDARG;
    if (value == nullptr || valid == nullptr)
        return E_POINTER;
    *valid = false;
    if ((this->*read)(row, value) != S_OK)
        return S_FALSE;
    ComPtr<IParameterValidation> validation = DtmInterface<IParameterValidation>();
    if (!validation)
        return S_FALSE;
    ScopedVariant id(static_cast<ULONG>(map_[row].parameterId));
    LONG flags = 0;
    *valid = SUCCEEDED(validation->CheckParameterValue(id.Get(), *value, &flags)) && !(flags & kRowInvalid);
    return S_OK;
}

HRESULT PageFramework::ReadParameterDisplayByID(LONG parameterId, VARIANT* value)
{
    // The value is read from the first row that shows the parameter. A negative row means none
    // does.
    const LONG row = FirstRowOf(parameterId);
    if (row < 0)
        return E_INVALIDARG;
    return ReadParameterDisplay(row, value);
}

}  // namespace k7140
