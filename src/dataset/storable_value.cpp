#include "dataset/storable_value.h"

#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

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
    if (value.vt == recordType)
        return VariantCopy(written->Receive(), &value);
    if (value.vt == kByteArray) {
        if (recordType != VT_BSTR)
            return VariantCopy(written->Receive(), &value);
        ScopedBstr hex;
        const HRESULT hr = ByteArrayToHexString(&value, hex.Receive());
        if (FAILED(hr))
            return hr;
        written->Set(hex.View());
        return S_OK;
    }
    ScopedVariant converted;
    if (SUCCEEDED(VariantChangeType(converted.Receive(), &value, 0, recordType))) {
        *written = std::move(converted);
        return S_OK;
    }
    return VariantCopy(written->Receive(), &value);
}

HRESULT CheckStorableValue(const VARIANT& value, VARTYPE recordType)
{
    if (!IsStorableType(value.vt))
        return E_INVALIDARG;
    if (value.vt == kByteArray && (value.parray == nullptr || SafeArrayGetDim(value.parray) != 1))
        return E_INVALIDARG;
    if (value.vt == recordType)
        return S_OK;
    // Written as a value of the record's type, it loads back; written in its own type, the
    // loader could not convert it either and the record would lose it.
    ScopedVariant written;
    if (FAILED(SectionValueOf(value, recordType, &written)))
        return E_INVALIDARG;
    return written.type() == recordType ? S_OK : E_INVALIDARG;
}

}  // namespace k7140
