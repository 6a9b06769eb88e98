#include "comm/value_bytes.h"

#include <bit>
#include <cstring>

#include "platform/automation/code_page.h"
#include "platform/automation/scoped_safearray.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";
constexpr BYTE kUnmappableCharacter = 0x3F;  // '?'
constexpr ULONG kMillisecondsPerSecond = 1000;

// The big-endian bytes of the low `count` bytes of value.
void AppendBigEndian(std::u16string* text, ULONGLONG value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        const BYTE b = static_cast<BYTE>(value >> (8 * i));
        AppendHexBytes(text, &b, 1);
    }
}

BYTE AnsiByte(OLECHAR c)
{
    if (c < 0x80)
        return static_cast<BYTE>(c);
    char byte = 0;
    BOOL usedDefault = FALSE;
    const int written = WideCharToMultiByte(CP_WINDOWS_1252, 0, &c, 1, &byte, 1, nullptr, &usedDefault);
    return written == 1 && !usedDefault ? static_cast<BYTE>(byte) : kUnmappableCharacter;
}

HRESULT AppendByteArray(std::u16string* text, SAFEARRAY* array)
{
    if (array == nullptr)
        return E_UNEXPECTED;
    if (SafeArrayGetDim(array) != 1)
        return E_INVALIDARG;
    SafeArrayAccess<BYTE> bytes(array);
    if (!bytes.Ok())
        return bytes.Result();
    AppendHexBytes(text, bytes.Data().data(), bytes.Data().size());
    return S_OK;
}

}  // namespace

void AppendHexBytes(std::u16string* text, const BYTE* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        text->push_back(kHexDigits[bytes[i] >> 4]);
        text->push_back(kHexDigits[bytes[i] & 0xF]);
    }
}

HRESULT FormatValueBytes(const VARIANT& value, std::u16string* hex)
{
    if (hex == nullptr)
        return E_POINTER;
    std::u16string text;
    switch (value.vt) {
    case VT_I1: case VT_UI1:
        AppendBigEndian(&text, value.bVal, 1);
        break;
    case VT_I2: case VT_UI2:
        AppendBigEndian(&text, static_cast<USHORT>(value.uiVal), 2);
        break;
    case VT_BOOL:
        text = value.boolVal != VARIANT_FALSE ? u"FFFF" : u"0000";
        break;
    case VT_I4: case VT_UI4:
        AppendBigEndian(&text, value.ulVal, 4);
        break;
    case VT_R4:
        AppendBigEndian(&text, std::bit_cast<ULONG>(value.fltVal), 4);
        break;
    case VT_R8:
        AppendBigEndian(&text, std::bit_cast<ULONGLONG>(value.dblVal), 8);
        break;
    case VT_DATE: {
        SYSTEMTIME time{};
        if (!VariantTimeToSystemTime(value.date, &time))
            return E_INVALIDARG;
        const ULONG seconds = (static_cast<ULONG>(time.wHour) * 60 + time.wMinute) * 60 + time.wSecond;
        AppendBigEndian(&text, seconds * kMillisecondsPerSecond, 4);
        break;
    }
    case VT_BSTR: {
        const UINT length = SysStringLen(value.bstrVal);
        text.reserve(2 * length);
        for (UINT i = 0; i < length; ++i) {
            const BYTE b = AnsiByte(value.bstrVal[i]);
            AppendHexBytes(&text, &b, 1);
        }
        break;
    }
    case VT_ARRAY | VT_UI1: {
        const HRESULT hr = AppendByteArray(&text, value.parray);
        if (FAILED(hr))
            return hr;
        break;
    }
    default:
        break;  // a type the device does not hold: no bytes
    }
    *hex = std::move(text);
    return S_OK;
}

HRESULT FormatValueBytes(const VARIANT& value, BSTR* hex)
{
    if (hex == nullptr)
        return E_POINTER;
    std::u16string text;
    const HRESULT hr = FormatValueBytes(value, &text);
    if (FAILED(hr))
        return hr;
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    *hex = result;
    return S_OK;
}

int HexTextToBytes(std::u16string_view text, BYTE* bytes, unsigned capacity)
{
    if (bytes == nullptr)
        return -1;
    if (text.size() % 2 != 0 || text.size() / 2 > capacity)
        return -1;
    for (char16_t c : text)
        if (HexDigitValue(c) < 0)
            return -1;
    for (std::size_t i = 0; i < text.size() / 2; ++i)
        bytes[i] = static_cast<BYTE>(HexDigitValue(text[2 * i]) * 16 + HexDigitValue(text[2 * i + 1]));
    return static_cast<int>(text.size() / 2);
}

int HexTextToBytes(BSTR text, BYTE* bytes, unsigned capacity)
{
    const std::u16string_view view = text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
    return HexTextToBytes(view, bytes, capacity);
}

}  // namespace k7140
