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
#include "pageframework/value_text.h"
#include "platform/automation/code_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/locale.h"
#include "platform/ui/window.h"
#include "xml/enum_list.h"
#include "xml/hex_text.h"
#include "xml/variant_convert.h"

namespace k7140 {
namespace {

// A control's text takes part in an entry with at most this many characters.
constexpr int kEntryTextChars = 256;
constexpr char kByteSeparators[] = " .,:;";

std::string ControlTextA(HWND control)
{
    char buffer[kEntryTextChars] = {};
    const int length = GetWindowTextA(control, buffer, kEntryTextChars);
    return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

HRESULT ByteEntry(const std::string& typed, VARIANT* value)
{
    std::string text;
    for (char c : typed) {
        if (std::strchr(kByteSeparators, c) == nullptr)
            text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (text.size() % 2 != 0)
        text += '0';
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
    const std::string text = ControlTextA(control);
    VariantClear(value);
    if (!dtm_)
        return E_FAIL;
    VARTYPE type = VT_EMPTY;
    if (FAILED(hr = GetParameterVarType(entry.parameterId, &type)))
        return hr;
    if (GetControlKind(control) == kKindButton && IsCheckBoxStyle(static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)))) {
        ScopedVariant checked(static_cast<LONG>(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0));
        return ConvertVariantType(value, checked.ptr(), type);
    }
    if (ShownTextValue(row, text, type, value) == S_OK)
        return S_OK;  // untouched since it was shown
    if (IsTypedNumberType(type))
        return ReadTypedNumber(text, type, entry.format, value);
    if (type == (VT_ARRAY | VT_UI1))
        return ByteEntry(text, value);
    ScopedVariant typed(std::u16string_view(AnsiToWide(text)));
    return ConvertVariantType(value, typed.ptr(), type);
}

HRESULT PageFramework::ShownTextValue(LONG row, std::string_view text, VARTYPE type, VARIANT* value)
{
    const ShownText& shown = shownTexts_[static_cast<std::size_t>(row)];
    if (!shown.valid || shown.text != text)
        return S_FALSE;
    ScopedVariant converted;
    if (FAILED(ConvertVariantType(converted.Receive(), shown.value.ptr(), type)))
        return S_FALSE;
    VariantClear(value);
    *value = converted.Release();
    return S_OK;
}

HRESULT PageFramework::ReadTypedEntry(LONG row, VARIANT* value)
{
    // An outside grid hands over what the user typed as text; it is read as a page reads it.
    if (value == nullptr || value->vt != VT_BSTR || !map_.ValidRow(row) || map_[row].valueKind != kValuePlain)
        return S_OK;
    VARTYPE type = VT_EMPTY;
    const HRESULT hr = GetParameterVarType(map_[row].parameterId, &type);
    if (FAILED(hr))
        return hr;
    if (!IsTypedNumberType(type))
        return S_OK;
    std::string text = WideToAnsi(std::u16string_view(value->bstrVal == nullptr ? u"" : value->bstrVal, SysStringLen(value->bstrVal)));
    if (text.size() > kEntryTextChars - 1)
        text.resize(kEntryTextChars - 1);
    return ReadTypedNumber(text, type, map_[row].format, value);
}

HRESULT PageFramework::ReadEnumSelection(LONG row, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    if (!map_.ValidRow(row) || map_[row].valueKind != kValueEnumeration ||
        map_[row].enumerationTexts.vt != (VT_ARRAY | VT_BSTR))
        return S_FALSE;
    const ParameterMapRow& entry = map_[row];
    HWND control = DialogItem(entry.controlId);
    LONG chosen = 0;
    if (entry.format != nullptr && *entry.format != '\0') {
        const auto number = ScanInteger(entry.format, ControlTextA(control));
        if (!number)
            return E_FAIL;
        chosen = *number;
    } else {
        const int kind = GetControlKind(control);
        if (kind == kKindEdit) {
            const std::u16string text = AnsiToWide(ControlTextA(control));
            ULONG count = 0;
            if (FAILED(GetEnumEntryCount(entry.enumerationTexts, &count)))
                return S_FALSE;
            bool found = false;
            for (ULONG i = 0; i < count && !found; ++i) {
                LONG entryValue = 0;
                ScopedBstr entryText;
                if (FAILED(GetEnumEntryAt(entry.enumerationTexts, i, &entryValue, entryText.Receive())))
                    return S_FALSE;
                if (text == std::u16string_view(entryText.Get(), SysStringLen(entryText.Get()))) {
                    chosen = entryValue;
                    found = true;
                }
            }
            if (!found)
                return S_FALSE;
        } else if (kind == kKindComboBox || kind == kKindListBox) {
            const bool combo = kind == kKindComboBox;
            const LRESULT selected = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
            if (selected < 0)
                return S_FALSE;
            chosen = static_cast<LONG>(
                SendMessageW(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        } else {
            return S_FALSE;
        }
    }
    ScopedVariant number(chosen);
    return HandOver(*this, entry.parameterId, number.Get(), value);
}

HRESULT PageFramework::ReadBitEnumSelection(LONG row, VARIANT* value)
{
    if (!map_.ValidRow(row))
        return S_FALSE;
    if (value == nullptr)
        return E_POINTER;
    const ParameterMapRow& entry = map_[row];
    if (entry.valueKind != kValueBitEnumeration || entry.enumerationTexts.vt != (VT_ARRAY | VT_BSTR))
        return S_FALSE;
    HWND control = DialogItem(entry.controlId);
    ULONG bits = 0;
    if (entry.format != nullptr && *entry.format != '\0') {
        const auto number = ScanInteger(entry.format, ControlTextA(control));
        if (!number)
            return E_FAIL;
        bits = static_cast<ULONG>(*number);
    } else {
        const int kind = GetControlKind(control);
        if (kind == kKindListBox) {
            const LRESULT items = SendMessageW(control, LB_GETCOUNT, 0, 0);
            if (items == LB_ERR)
                return S_FALSE;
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
    const LONG row = FirstRowOf(parameterId);
    if (row < 0)
        return E_INVALIDARG;
    return ReadParameterDisplay(row, value);
}

}  // namespace k7140
