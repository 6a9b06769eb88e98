#include "dataset/variant_stream.h"

#include <cstring>
#include <string>

#include "dataset/stream_io.h"
#include "platform/automation/safearray.h"

namespace k7140 {
namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

// Bytes of the value for the types stored in binary; 0 for the types stored as text.
ULONG FixedSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    default:
        return 0;
    }
}

// Types that have no place in stored data: objects, references and arrays other than bytes.
bool IsRefused(VARTYPE vt)
{
    if (vt == kByteArray)
        return false;
    if ((vt & (VT_BYREF | VT_ARRAY | VT_VECTOR | VT_RESERVED)) != 0)
        return true;
    return vt == VT_UNKNOWN || vt == VT_DISPATCH || vt == VT_VARIANT || vt == VT_RECORD;
}

int HexValue(OLECHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

HRESULT WriteText(IStream* stream, VARTYPE vt, BSTR text)
{
    const HRESULT hr = WriteU16(stream, vt);
    return FAILED(hr) ? hr : WriteCountedText(stream, text);
}

}  // namespace

HRESULT ByteArrayToHexText(SAFEARRAY* bytes, BSTR* text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    if (bytes == nullptr)
        return E_UNEXPECTED;
    if (SafeArrayGetDim(bytes) != 1)
        return E_INVALIDARG;
    const ULONG count = bytes->rgsabound[0].cElements;
    if (count > 0x3FFFFFFFu)
        return E_OUTOFMEMORY;
    BSTR result = SysAllocStringLen(nullptr, 2 * count);
    if (result == nullptr)
        return E_OUTOFMEMORY;
    if (count != 0) {
        void* data = nullptr;
        const HRESULT hr = SafeArrayAccessData(bytes, &data);
        if (FAILED(hr)) {
            SysFreeString(result);
            return hr;
        }
        static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        const auto* in = static_cast<const BYTE*>(data);
        for (ULONG i = 0; i < count; ++i) {
            result[2 * i] = kDigits[in[i] >> 4];
            result[2 * i + 1] = kDigits[in[i] & 0xF];
        }
        SafeArrayUnaccessData(bytes);
    }
    *text = result;
    return S_OK;
}

HRESULT HexTextToByteArray(const OLECHAR* text, UINT length, VARIANT* value)
{
    if (value == nullptr)
        return E_POINTER;
    VariantClear(value);
    if (length == 0)
        return S_OK;
    if (text == nullptr || length % 2 != 0)
        return E_INVALIDARG;
    for (UINT i = 0; i < length; ++i)
        if (HexValue(text[i]) < 0)
            return E_INVALIDARG;
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, length / 2);
    if (bytes == nullptr)
        return E_FAIL;
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(bytes, &data);
    if (FAILED(hr)) {
        SafeArrayDestroy(bytes);
        return hr;
    }
    auto* out = static_cast<BYTE*>(data);
    for (UINT i = 0; i < length / 2; ++i)
        out[i] = static_cast<BYTE>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    SafeArrayUnaccessData(bytes);
    value->vt = kByteArray;
    value->parray = bytes;
    return S_OK;
}

HRESULT WriteVariantToStream(IStream* stream, const VARIANT* value)
{
    if (stream == nullptr || value == nullptr)
        return E_POINTER;
    const VARTYPE vt = value->vt;
    if (IsRefused(vt))
        return DISP_E_BADVARTYPE;
    if (vt == kByteArray) {
        BSTR text = nullptr;
        HRESULT hr = ByteArrayToHexText(value->parray, &text);
        if (FAILED(hr))
            return hr;
        hr = WriteText(stream, vt, text);
        SysFreeString(text);
        return hr;
    }
    if (const ULONG size = FixedSize(vt); size != 0) {
        const HRESULT hr = WriteU16(stream, vt);
        return FAILED(hr) ? hr : WriteAll(stream, &value->llVal, size);
    }
    if (vt == VT_BSTR)
        return WriteText(stream, vt, value->bstrVal);
    if (vt == VT_EMPTY || vt == VT_NULL)
        return WriteText(stream, vt, nullptr);
    VARIANT text;
    VariantInit(&text);
    HRESULT hr = VariantChangeType(&text, value, VARIANT_NOVALUEPROP, VT_BSTR);
    if (SUCCEEDED(hr))
        hr = WriteText(stream, vt, text.bstrVal);
    VariantClear(&text);
    return hr;
}

HRESULT ReadVariantFromStream(IStream* stream, VARIANT* value)
{
    if (stream == nullptr || value == nullptr)
        return E_POINTER;
    HRESULT hr = VariantClear(value);
    if (FAILED(hr))
        return hr;
    VARTYPE vt = VT_EMPTY;
    hr = ReadU16(stream, &vt);
    if (FAILED(hr))
        return hr;
    if (IsRefused(vt))
        return E_FAIL;
    if (const ULONG size = FixedSize(vt); size != 0) {
        VARIANT read;
        VariantInit(&read);
        hr = ReadExact(stream, &read.llVal, size);
        if (FAILED(hr))
            return hr;
        read.vt = vt;
        *value = read;
        return S_OK;
    }
    BSTR text = nullptr;
    hr = ReadCountedText(stream, &text);
    if (FAILED(hr))
        return hr;
    if (vt == kByteArray) {
        hr = HexTextToByteArray(text, SysStringLen(text), value);
        SysFreeString(text);
        return hr;
    }
    if (vt == VT_BSTR) {
        value->vt = VT_BSTR;
        value->bstrVal = text;
        return S_OK;
    }
    if (vt == VT_EMPTY || vt == VT_NULL) {
        SysFreeString(text);
        value->vt = vt;
        return S_OK;
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = text;
    hr = VariantChangeType(value, &source, 0, vt);
    VariantClear(&source);
    return hr;
}

}  // namespace k7140
