#include "xml/variant_convert.h"

#include <cstring>
#include <vector>

#include "platform/automation/dispatch.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

// The scalar types of the conversion matrix: VT_I2..VT_DISPATCH, VT_BOOL, VT_DECIMAL, VT_I1..VT_UI4.
bool IsMatrixType(VARTYPE vt)
{
    return (vt >= VT_I2 && vt <= VT_DISPATCH) || vt == VT_BOOL || vt == VT_DECIMAL || (vt >= VT_I1 && vt <= VT_UI4);
}

bool IsMatrixTarget(VARTYPE vt) { return IsMatrixType(vt) && vt != VT_DISPATCH; }

// Bytes of a value of the matrix types, as it lies in a VARIANT or an array element.
std::size_t ValueSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_R4: return 4;
    case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_DISPATCH: return sizeof(void*);
    case VT_DECIMAL: return sizeof(DECIMAL);
    default: return 0;
    }
}

// Where a value's bytes lie in a VARIANT: at the start for a DECIMAL, else in the union.
void* DataOf(VARIANT& v, VARTYPE vt) { return vt == VT_DECIMAL ? static_cast<void*>(&v) : static_cast<void*>(&v.llVal); }

// Frees what a raw value read from an array owns: a text, a VARIANT's contents, a reference.
void ReleaseRaw(VARTYPE vt, void* value)
{
    if (vt == VT_BSTR) {
        SysFreeString(*static_cast<BSTR*>(value));
        *static_cast<BSTR*>(value) = nullptr;
    } else if (vt == VT_VARIANT) {
        VariantClear(static_cast<VARIANT*>(value));
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown*& object = *static_cast<IUnknown**>(value);
        if (object != nullptr)
            object->Release();
        object = nullptr;
    }
}

// What SafeArrayPutElement takes for an element of vt held at value: a text or an object
// as itself, any other value by its address.
void* PutArgument(VARTYPE vt, void* value)
{
    return vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN ? *static_cast<void**>(value) : value;
}

// What the array readers need of an array: its element type and its bounds, dimension 1
// first. E_POINTER without an array, E_INVALIDARG for an array without dimensions.
HRESULT ReadArrayLayout(SAFEARRAY* array, VARTYPE& elementType, std::vector<SAFEARRAYBOUND>& bounds)
{
    if (array == nullptr)
        return E_POINTER;
    const UINT dims = SafeArrayGetDim(array);
    if (dims == 0)
        return E_INVALIDARG;
    const HRESULT hr = SafeArrayGetVartype(array, &elementType);
    if (FAILED(hr))
        return hr;
    bounds.resize(dims);
    for (UINT d = 0; d < dims; ++d) {
        LONG lower = 0, upper = 0;
        SafeArrayGetLBound(array, d + 1, &lower);
        SafeArrayGetUBound(array, d + 1, &upper);
        bounds[d] = {static_cast<ULONG>(static_cast<long long>(upper) - lower + 1), lower};
    }
    return S_OK;
}

// Converts a scalar VARIANT of a matrix type into a new VARIANT of vt.
HRESULT ConvertScalarTo(const VARIANT& source, VARTYPE vt, LCID locale, ULONG flags, VARIANT& result)
{
    VARIANT converted;
    VariantInit(&converted);
    VARIANT& writable = const_cast<VARIANT&>(source);
    const HRESULT hr = ConvertBetweenVarTypes(DataOf(writable, source.vt), DataOf(converted, vt), source.vt, vt, locale, flags);
    if (FAILED(hr))
        return hr;
    converted.vt = vt;
    result = converted;
    return S_OK;
}

// Replaces *dest with value (already owned); in place this releases the source.
void Deliver(VARIANT* dest, VARIANT& value)
{
    VariantClear(dest);
    *dest = value;
}

HRESULT HexTextOf(const VARIANT* source, VARIANT* dest)
{
    ScopedBstr text;
    const HRESULT hr = ByteArrayToHexString(source, text.Receive());
    if (FAILED(hr))
        return hr;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text.Release();
    Deliver(dest, value);
    return S_OK;
}

HRESULT BytesOfHexText(const VARIANT* source, VARIANT* dest)
{
    SAFEARRAY* bytes = nullptr;
    const HRESULT hr = HexStringToByteArray(source->bstrVal, SysStringLen(source->bstrVal), &bytes);
    if (FAILED(hr))
        return hr;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = bytes;
    Deliver(dest, value);
    return S_OK;
}

// Step 7: a scalar wanted from an array is the array's first element converted.
HRESULT FirstElementAs(const VARIANT* source, VARTYPE wanted, LCID locale, USHORT flags, VARIANT* dest)
{
    SAFEARRAY* array = source->parray;
    VARTYPE elementType = VT_EMPTY;
    std::vector<SAFEARRAYBOUND> bounds;
    HRESULT hr = ReadArrayLayout(array, elementType, bounds);
    if (FAILED(hr))
        return hr;
    if (!IsMatrixTarget(wanted))
        return DISP_E_BADVARTYPE;
    std::vector<LONG> indices;
    for (const SAFEARRAYBOUND& bound : bounds)
        indices.push_back(bound.lLbound);
    alignas(VARIANT) unsigned char element[sizeof(VARIANT)] = {};
    if (FAILED(hr = SafeArrayGetElement(array, indices.data(), element)))
        return hr;
    VARIANT converted;
    VariantInit(&converted);
    hr = ConvertBetweenVarTypes(element, DataOf(converted, wanted), elementType, wanted, locale, flags);
    ReleaseRaw(elementType, element);
    if (FAILED(hr))
        return hr;
    converted.vt = wanted;
    Deliver(dest, converted);
    return S_OK;
}

// Step 8: an array wanted from something that VariantChangeTypeEx could not convert.
HRESULT ArrayOf(const VARIANT* source, VARTYPE wanted, LCID locale, USHORT flags, VARIANT* dest)
{
    const VARTYPE elementType = wanted & VT_TYPEMASK;
    VARIANT value;
    VariantInit(&value);
    if (source->vt == VT_EMPTY || source->vt == VT_NULL) {
        value.parray = SafeArrayCreateVector(elementType, 0, 0);
        if (value.parray == nullptr)
            return E_OUTOFMEMORY;
    } else if ((source->vt & VT_ARRAY) != 0) {
        if (source->parray == nullptr)
            return E_POINTER;
        const HRESULT hr = ConvertSafeArray(source->parray, elementType, &value.parray);
        if (FAILED(hr))
            return hr;
    } else if (IsMatrixType(source->vt)) {
        ScopedSafeArray array(SafeArrayCreateVector(elementType, 0, 1));
        if (!array)
            return E_OUTOFMEMORY;
        VARIANT element;
        HRESULT hr = ConvertScalarTo(*source, elementType, locale, flags, element);
        if (FAILED(hr))
            return hr;
        ScopedVariant owned;
        owned.Reset(element);
        LONG index = 0;
        if (FAILED(hr = SafeArrayPutElement(array.Get(), &index, PutArgument(elementType, DataOf(*owned.AsInput(), elementType)))))
            return hr;
        value.parray = array.Release();
    } else {
        return DISP_E_BADVARTYPE;
    }
    value.vt = wanted;
    Deliver(dest, value);
    return S_OK;
}

}  // namespace

bool ReadsEmptyTextAsZero(VARTYPE wanted)
{
    switch (wanted) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BOOL:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

HRESULT ConvertBetweenVarTypes(const void* from, void* to, VARTYPE fromType, VARTYPE toType, LCID locale, ULONG flags)
{
    if (from == nullptr || to == nullptr)
        return E_INVALIDARG;
    if (fromType == toType) {
        if (fromType == VT_BSTR) {
            const BSTR text = *static_cast<const BSTR*>(from);
            BSTR copy = text == nullptr ? nullptr : SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
            if (text != nullptr && copy == nullptr)
                return E_OUTOFMEMORY;
            *static_cast<BSTR*>(to) = copy;
            return S_OK;
        }
        if (fromType == VT_DISPATCH) {
            // The copy is a reference of its own, released like the element it came from.
            IDispatch* object = *static_cast<IDispatch* const*>(from);
            if (object != nullptr)
                object->AddRef();
            *static_cast<IDispatch**>(to) = object;
            return S_OK;
        }
        const std::size_t size = ValueSize(fromType);
        if (size == 0)
            return DISP_E_BADVARTYPE;
        std::memmove(to, from, size);
        return S_OK;
    }
    if (fromType == VT_INT && toType == VT_I4) {
        std::memcpy(to, from, sizeof(LONG));
        return S_OK;
    }
    if (!IsMatrixType(fromType) || !IsMatrixTarget(toType))
        return DISP_E_BADVARTYPE;
    if (fromType == VT_BOOL && toType == VT_BSTR && (flags & VARIANT_ALPHABOOL) == 0) {
        // Every non-zero boolean is true.
        const VARIANT_BOOL value = *static_cast<const VARIANT_BOOL*>(from);
        BSTR text = SysAllocString(value != 0 ? u"-1" : u"0");
        if (text == nullptr)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(to) = text;
        return S_OK;
    }
    // The pair's Var<target>From<source> conversion; under the fixed locale the text
    // conversions need no locale flags, and an object is read through its value.
    VARIANT source;
    VariantInit(&source);
    if (fromType == VT_DECIMAL)
        std::memcpy(static_cast<void*>(&source), from, sizeof(DECIMAL));
    else
        std::memcpy(&source.llVal, from, ValueSize(fromType));
    source.vt = fromType;
    const USHORT changeFlags = (toType == VT_BSTR && fromType == VT_BOOL) ? VARIANT_ALPHABOOL : 0;
    VARIANT result;
    VariantInit(&result);
    // source borrows the caller's text or object: VariantChangeTypeEx copies what it keeps.
    const HRESULT hr = VariantChangeTypeEx(&result, &source, locale, changeFlags, toType);
    if (FAILED(hr))
        return hr;
    if (toType == VT_DECIMAL)
        std::memcpy(to, &result, sizeof(DECIMAL));
    else
        std::memcpy(to, &result.llVal, ValueSize(toType));  // a text moves to the caller
    return S_OK;
}

HRESULT ConvertSafeArray(SAFEARRAY* source, VARTYPE elementType, SAFEARRAY** result)
{
    if (result == nullptr)
        return E_POINTER;
    VARTYPE sourceType = VT_EMPTY;
    std::vector<SAFEARRAYBOUND> bounds;
    HRESULT hr = ReadArrayLayout(source, sourceType, bounds);
    if (FAILED(hr))
        return hr;
    const UINT dims = static_cast<UINT>(bounds.size());
    std::vector<LONG> indices;
    for (const SAFEARRAYBOUND& bound : bounds)
        indices.push_back(bound.lLbound);
    ScopedSafeArray converted(SafeArrayCreate(elementType, dims, bounds.data()));
    if (!converted)
        return E_OUTOFMEMORY;
    // Every index vector, the first dimension fastest; an empty dimension still reads
    // the first element, whose failure is returned.
    for (;;) {
        alignas(VARIANT) unsigned char element[sizeof(VARIANT)] = {};
        alignas(VARIANT) unsigned char value[sizeof(VARIANT)] = {};
        if (FAILED(hr = SafeArrayGetElement(source, indices.data(), element)))
            return hr;
        hr = ConvertBetweenVarTypes(element, value, sourceType, elementType, 0, 0);
        ReleaseRaw(sourceType, element);
        if (FAILED(hr))
            return hr;
        hr = SafeArrayPutElement(converted.Get(), indices.data(), PutArgument(elementType, value));
        ReleaseRaw(elementType, value);
        if (FAILED(hr))
            return hr;
        UINT d = 0;
        for (; d < dims; ++d) {
            if (++indices[d] < bounds[d].lLbound + static_cast<long long>(bounds[d].cElements))
                break;
            indices[d] = bounds[d].lLbound;
        }
        if (d == dims)
            break;
    }
    *result = converted.Release();
    return S_OK;
}

HRESULT ConvertVariantType(VARIANT* dest, const VARIANT* source, VARTYPE wanted, LCID locale, USHORT flags)
{
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (source->vt == wanted)
        return dest == source ? S_OK : VariantCopy(dest, source);
    if (source->vt == VT_BSTR && SysStringLen(source->bstrVal) == 0 && ReadsEmptyTextAsZero(wanted)) {
        VARIANT zero;
        VariantInit(&zero);
        zero.vt = VT_I4;
        return VariantChangeTypeEx(dest, &zero, locale, flags & 0x1F, wanted);
    }
    if (wanted == VT_BSTR && source->vt == (VT_ARRAY | VT_UI1))
        return HexTextOf(source, dest);
    if (wanted == (VT_ARRAY | VT_UI1) && source->vt == VT_BSTR)
        return BytesOfHexText(source, dest);
    const HRESULT changed = VariantChangeTypeEx(dest, source, locale, flags & 0x1F, wanted);
    if (SUCCEEDED(changed))
        return changed;
    if ((wanted & VT_ARRAY) == 0) {
        if ((source->vt & VT_ARRAY) == 0)
            return changed;
        return FirstElementAs(source, wanted, locale, flags, dest);
    }
    return ArrayOf(source, wanted, locale, flags, dest);
}

}  // namespace k7140
