#include "dataset/storable_value.h"

#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

// The value as a value of the record's type: a copy when it is one, a byte array as its
// hexadecimal text in a text record and a hexadecimal text as its bytes in a byte-array record
// (as the value store converts them), anything else through VariantChangeType. A byte array
// converts to no other type.
HRESULT InRecordType(const VARIANT& value, VARTYPE recordType, ScopedVariant* converted)
{
    if (value.vt == recordType)
        return VariantCopy(converted->Receive(), &value);
    if (value.vt == VT_BSTR && recordType == kByteArray) {
        SAFEARRAY* bytes = nullptr;
        const HRESULT hr = HexStringToByteArray(value.bstrVal, SysStringLen(value.bstrVal), &bytes);
        if (FAILED(hr))
            return hr;
        converted->Set(bytes);
        return S_OK;
    }
    if (value.vt == kByteArray) {
        if (recordType != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        ScopedBstr hex;
        const HRESULT hr = ByteArrayToHexString(&value, hex.Receive());
        if (FAILED(hr))
            return hr;
        converted->Set(hex.View());
        return S_OK;
    }
    return VariantChangeType(converted->Receive(), &value, 0, recordType);
}

// Whether the stream form carries the value as it is (a byte array only with one dimension).
bool IsStorableAsItIs(const VARIANT& value)
{
    if (!IsStorableType(value.vt))
        return false;
    return value.vt != kByteArray || (value.parray != nullptr && SafeArrayGetDim(value.parray) == 1);
}

}  // namespace

bool IsStorableType(VARTYPE vt)
{
    if (vt == kByteArray)
        return true;
    if ((vt & (VT_BYREF | VT_ARRAY | VT_VECTOR | VT_RESERVED)) != 0)
        return false;
    return vt != VT_UNKNOWN && vt != VT_DISPATCH && vt != VT_VARIANT && vt != VT_RECORD;
}

HRESULT SectionValueOf(const VARIANT& value, VARTYPE recordType, ScopedVariant* written)
{
    ScopedVariant converted;
    const HRESULT hr = InRecordType(value, recordType, &converted);
    if (SUCCEEDED(hr)) {
        *written = std::move(converted);
        return S_OK;
    }
    if (value.vt == kByteArray && recordType == VT_BSTR)
        return hr;  // no hexadecimal text
    return VariantCopy(written->Receive(), &value);
}

HRESULT StorableValueOf(const VARIANT& value, VARTYPE recordType, ScopedVariant* stored)
{
    if (!IsStorableAsItIs(value))
        return E_INVALIDARG;
    // Held as the section writes it, the value loads back as it is; held in another type, the
    // documents would write it in that type, which their readers skip.
    ScopedVariant converted;
    const HRESULT hr = InRecordType(value, recordType, &converted);
    if (FAILED(hr))
        return hr;
    if (converted.type() != recordType)
        return E_INVALIDARG;
    *stored = std::move(converted);
    return S_OK;
}

HRESULT CheckStorableValue(const VARIANT& value, VARTYPE recordType)
{
    if (value.vt == recordType)
        return IsStorableAsItIs(value) ? S_OK : E_INVALIDARG;  // nothing to convert
    ScopedVariant stored;
    return SUCCEEDED(StorableValueOf(value, recordType, &stored)) ? S_OK : E_INVALIDARG;
}

}  // namespace k7140
