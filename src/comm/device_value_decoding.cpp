// Device value decoding: the bytes of a device's answer, as hexadecimal text, become a typed value.
#include "comm/device_value_decoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dtm/communication_part.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

using Bytes = std::span<const BYTE>;

// The first `count` bytes as one big-endian number.
std::uint64_t BigEndian(Bytes bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// PROFIBUS TimeOfDay dates count from 1 January 1984.
constexpr SYSTEMTIME kTimeOfDayEpoch{1984, 1, 0, 1, 0, 0, 0, 0};

// A date and time as an OLE date; 0 (the OLE origin) when the fields form none.
DATE ToOleDate(const SYSTEMTIME& time)
{
    DATE date = 0;
    return SystemTimeToVariantTime(&time, &date) ? date : 0;
}

// PROFIBUS Date (7 bytes): milliseconds, minute, hour, day (weekday in the high bits),
// month and a year of the century (below 70 in the 2000s).
DATE DateFromSevenBytes(Bytes bytes)
{
    SYSTEMTIME time{};
    const unsigned year = bytes[6] & 0x7F;
    time.wYear = static_cast<WORD>(year + (year < 70 ? 2000 : 1900));
    time.wMonth = bytes[5] & 0x3F;
    time.wDay = bytes[4] & 0x1F;
    time.wHour = bytes[3] & 0x1F;
    time.wMinute = bytes[2] & 0x3F;
    time.wSecond = static_cast<WORD>(BigEndian(bytes, 2) / 1000);
    return ToOleDate(time);
}

// PROFIBUS TimeOfDay: milliseconds since midnight, and with 6 bytes the days since 1984.
DATE DateFromTimeOfDay(Bytes bytes)
{
    const std::uint64_t ms = BigEndian(bytes, 4);
    SYSTEMTIME time = kTimeOfDayEpoch;
    time.wHour = static_cast<WORD>(ms / 3600000 % 24);
    time.wMinute = static_cast<WORD>(ms / 60000 % 60);
    time.wSecond = static_cast<WORD>(ms / 1000 % 60);
    DATE date = ToOleDate(time);
    if (bytes.size() == 6)
        date += static_cast<double>(BigEndian(bytes.subspan(4), 2));
    return date;
}

HRESULT DecodeDate(Bytes bytes, VARIANT* out)
{
    if (bytes.size() != 4 && bytes.size() != 6 && bytes.size() != 7)
        return E_INVALIDARG;
    out->vt = VT_DATE;
    out->date = bytes.size() == 7 ? DateFromSevenBytes(bytes) : DateFromTimeOfDay(bytes);
    return S_OK;
}

// One character per byte of the ANSI code page; zero bytes are left out.
HRESULT DecodeText(Bytes bytes, VARIANT* out)
{
    std::string narrow;
    narrow.reserve(bytes.size());
    for (BYTE b : bytes)
        if (b != 0)
            narrow.push_back(static_cast<char>(b));
    const std::u16string wide = AnsiToWide(narrow);
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (text == nullptr)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = text;
    return S_OK;
}

HRESULT DecodeByteArray(Bytes bytes, VARIANT* out)
{
    ScopedSafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size())));
    if (!array)
        return E_FAIL;
    if (!bytes.empty()) {
        SafeArrayAccess<BYTE> data(array.Get());
        if (!data.Ok())
            return data.Result();
        std::copy(bytes.begin(), bytes.end(), data.Data().begin());
    }
    out->vt = VT_ARRAY | VT_UI1;
    out->parray = array.Release();
    return S_OK;
}

// The bytes a fixed-size type needs; 0 for the types of any length.
std::size_t FixedSize(VARTYPE type)
{
    switch (type) {
    case VT_UI1:
    case VT_I1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4: return 4;
    case VT_R8: return 8;
    default: return 0;
    }
}

HRESULT DecodeBytes(Bytes bytes, VARTYPE type, VARIANT* out)
{
    const std::size_t size = FixedSize(type);
    if (bytes.size() < size)
        return E_INVALIDARG;
    const std::uint64_t number = size != 0 ? BigEndian(bytes, size) : 0;
    switch (type) {
    case VT_UI1: out->bVal = static_cast<BYTE>(number); break;
    case VT_I1: out->cVal = static_cast<CHAR>(static_cast<std::int8_t>(number)); break;
    case VT_I2: out->iVal = static_cast<SHORT>(static_cast<std::int16_t>(number)); break;
    case VT_UI2: out->uiVal = static_cast<USHORT>(number); break;
    case VT_BOOL: out->boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_I4: out->lVal = static_cast<LONG>(static_cast<std::int32_t>(number)); break;
    case VT_UI4: out->ulVal = static_cast<ULONG>(number); break;
    case VT_R4: out->fltVal = std::bit_cast<float>(static_cast<std::uint32_t>(number)); break;
    case VT_R8: out->dblVal = std::bit_cast<double>(number); break;
    case VT_DATE: return DecodeDate(bytes, out);
    case VT_BSTR: return DecodeText(bytes, out);
    case VT_ARRAY | VT_UI1: return DecodeByteArray(bytes, out);
    default: return E_UNEXPECTED;
    }
    out->vt = type;
    return S_OK;
}

}  // namespace

HRESULT HexTextToValue(BSTR hexText, VARTYPE type, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    const UINT length = SysStringLen(hexText);
    if (length == 0 || length % 2 != 0)
        return E_INVALIDARG;
    // The buffer is sized from the text and lives only for the call.
    std::vector<BYTE> bytes(length / 2);
    for (UINT i = 0; i < length; i += 2) {
        const int high = HexDigitValue(hexText[i]);
        const int low = HexDigitValue(hexText[i + 1]);
        if (high < 0 || low < 0)
            return E_INVALIDARG;
        bytes[i / 2] = static_cast<BYTE>(high << 4 | low);
    }
    ScopedVariant result;
    HRESULT hr = DecodeBytes(bytes, type, result.Receive());
    if (FAILED(hr))
        return hr;
    hr = VariantClear(value);
    if (FAILED(hr))
        return hr;
    *value = result.Release();
    return S_OK;
}

HRESULT DecodeDeviceValueBytes(BSTR hexText, VARTYPE type, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    const HRESULT hr = HexTextToValue(hexText, type, value);
    if (FAILED(hr))
        return hr;
    if (type == VT_BSTR && value->bstrVal != nullptr) {
        for (UINT i = 0, n = SysStringLen(value->bstrVal); i < n; ++i)
            if (value->bstrVal[i] < u' ')
                value->bstrVal[i] = u' ';
    }
    return S_OK;
}

HRESULT CommunicationPart::DecodeValueBytes(BSTR hexText, VARTYPE type, VARIANT* value)
{
    return ComBoundary([&]() -> HRESULT {
        return DecodeDeviceValueBytes(hexText, type, value);
    }, value);
}

}  // namespace k7140
