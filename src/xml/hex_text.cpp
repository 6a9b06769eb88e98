#include "xml/hex_text.h"

#include <string>

#include "platform/automation/scoped_safearray.h"

namespace k7140 {
namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

}  // namespace

int HexDigitValue(OLECHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

HRESULT ByteArrayToHexString(const VARIANT* bytes, BSTR* text, bool emptyForOtherTypes)
{
    if (bytes == nullptr || text == nullptr)
        return E_POINTER;
    *text = nullptr;
    if (bytes->vt != (VT_ARRAY | VT_UI1)) {
        if (!emptyForOtherTypes)
            return E_INVALIDARG;
        *text = SysAllocString(u"");
        return *text == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    if (bytes->parray == nullptr)
        return E_UNEXPECTED;
    if (SafeArrayGetDim(bytes->parray) != 1)
        return E_INVALIDARG;
    SafeArrayAccess<BYTE> data(bytes->parray);
    if (!data.Ok())
        return data.Result();
    const std::size_t count = data.Data().size();
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(2 * count));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < count; ++i) {
        result[2 * i] = kDigits[data.Data()[i] >> 4];
        result[2 * i + 1] = kDigits[data.Data()[i] & 0xF];
    }
    *text = result;
    return S_OK;
}

HRESULT HexStringToByteArray(const OLECHAR* text, UINT length, SAFEARRAY** bytes)
{
    if (bytes == nullptr)
        return E_POINTER;
    if (length % 2 != 0 || (length != 0 && text == nullptr))
        return E_INVALIDARG;
    for (UINT i = 0; i < length; ++i)
        if (HexDigitValue(text[i]) < 0)
            return E_INVALIDARG;
    ScopedSafeArray array(SafeArrayCreateVector(VT_UI1, 0, length / 2));
    if (!array)
        return E_FAIL;
    if (length != 0) {
        SafeArrayAccess<BYTE> data(array.Get());
        if (!data.Ok())
            return data.Result();
        for (UINT i = 0; i < length / 2; ++i)
            data.Data()[i] = static_cast<BYTE>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
    }
    *bytes = array.Release();
    return S_OK;
}

}  // namespace k7140
