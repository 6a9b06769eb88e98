/*
 * Writes and reads one VARIANT in the stream form: a 2-byte type tag, then the value. The writer
 * first checks the type with IsStorableType. It then takes the first matching form: a byte array
 * as hexadecimal text, a type with a FixedSize as raw bytes, a text or an empty or null value as
 * counted text, and any other type converted to a BSTR first. The reader chooses by the same
 * tests, so FixedSize and the text cases must stay the same on both sides.
 */
#include "dataset/variant_stream.h"

#include <cstring>
#include <string>

#include "dataset/storable_value.h"
#include "dataset/stream_io.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

// Bytes of the value for the types stored in binary; 0 for the types stored as text.
ULONG FixedSize(VARTYPE vt)
{
    // A non-zero size here means raw bytes in both directions, and the same size is read back, so
    // changing an entry changes the stream form of every value of that type.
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

HRESULT WriteText(IStream* stream, VARTYPE vt, BSTR text)
{
    const HRESULT hr = WriteU16(stream, vt);
    return FAILED(hr) ? hr : WriteCountedText(stream, text);
}

// The text of a byte array's type read from a stream. An empty text is the empty array
// it was written from: read as no value, it converted to no record's type and the record
// kept its old bytes.
HRESULT HexTextToValue(const ScopedBstr& text, VARIANT* value)
{
    SAFEARRAY* bytes = nullptr;
    const HRESULT hr = HexStringToByteArray(text.Get(), text.Length(), &bytes);
    if (FAILED(hr))
        return hr;
    value->vt = kByteArray;
    value->parray = bytes;
    return S_OK;
}

}  // namespace

HRESULT WriteVariantToStream(IStream* stream, const VARIANT* value)
{
    if (stream == nullptr || value == nullptr)
        return E_POINTER;
    const VARTYPE vt = value->vt;
    if (!IsStorableType(vt))
        return DISP_E_BADVARTYPE;
    if (vt == kByteArray) {
        ScopedBstr text;
        const HRESULT hr = ByteArrayToHexString(value, text.Receive());
        return FAILED(hr) ? hr : WriteText(stream, vt, text.Get());
    }
    if (const ULONG size = FixedSize(vt); size != 0) {
        const HRESULT hr = WriteU16(stream, vt);
        // All members of the value union start at the same address, so copying `size` bytes from
        // llVal writes exactly the member of that type; a VT_I2, for example, writes its 2 bytes.
        return FAILED(hr) ? hr : WriteAll(stream, &value->llVal, size);
    }
    if (vt == VT_BSTR)
        return WriteText(stream, vt, value->bstrVal);
    // The null text writes an empty counted text; on reading, the type tag alone restores the
    // empty or null value.
    if (vt == VT_EMPTY || vt == VT_NULL)
        return WriteText(stream, vt, nullptr);
    ScopedVariant text;
    const HRESULT hr = VariantChangeType(text.Receive(), value, VARIANT_NOVALUEPROP, VT_BSTR);
    return FAILED(hr) ? hr : WriteText(stream, vt, text.Get().bstrVal);
}

HRESULT ReadVariantFromStream(IStream* stream, VARIANT* value)
{
    if (stream == nullptr || value == nullptr)
        return E_POINTER;
    // Cleared first, so a value the caller held is released before its union is overwritten; a
    // failing tag read leaves it empty.
    HRESULT hr = VariantClear(value);
    if (FAILED(hr))
        return hr;
    VARTYPE vt = VT_EMPTY;
    hr = ReadU16(stream, &vt);
    if (FAILED(hr))
        return hr;
    // An unstorable tag read back is E_FAIL, not the writer's DISP_E_BADVARTYPE.
    if (!IsStorableType(vt))
        return E_FAIL;
    if (const ULONG size = FixedSize(vt); size != 0) {
        VARIANT read;
        VariantInit(&read);
        // Read into a local copy, so a short read never leaves a half-filled value in *value.
        hr = ReadExact(stream, &read.llVal, size);
        if (FAILED(hr))
            return hr;
        read.vt = vt;
        *value = read;  // a plain number: nothing to own
        return S_OK;
    }
    ScopedBstr text;
    hr = ReadCountedText(stream, text.Receive());
    if (FAILED(hr))
        return hr;
    if (vt == kByteArray)
        return HexTextToValue(text, value);
    if (vt == VT_EMPTY || vt == VT_NULL) {
        value->vt = vt;
        return S_OK;
    }
    if (vt == VT_BSTR) {
        value->vt = VT_BSTR;
        value->bstrVal = text.Release();
        return S_OK;
    }
    ScopedVariant source;
    VARIANT* raw = source.Receive();
    raw->vt = VT_BSTR;
    raw->bstrVal = text.Release();
    // The text moves into a VARIANT that `source` owns and frees after the conversion; a failed
    // conversion returns its own error.
    return VariantChangeType(value, source.ptr(), 0, vt);
}

}  // namespace k7140
