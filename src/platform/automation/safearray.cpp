// SAFEARRAY: descriptor, element storage, deep copies and element access.
//
// Layout: the descriptor keeps its bounds with the rightmost dimension in
// rgsabound[0]; an index vector names the dimensions from the left (indices[0]
// is dimension 1), and the elements are stored with dimension 1 varying fastest.
// The array's VARTYPE sits in the 16 bytes in front of the descriptor.
#include "platform/automation/safearray.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/automation/dispatch.h"
#include "platform/automation/vartype_size.h"
#include "platform/com/unknown.h"

namespace automation_detail {

ULONG ValueSizeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1:
        return 1;
    case VT_I2: case VT_UI2: case VT_BOOL:
        return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR:
        return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE:
        return 8;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    default:
        return 0;
    }
}

}  // namespace automation_detail

namespace {

using automation_detail::ValueSizeOf;

constexpr std::size_t kHeader = 16;

USHORT FeaturesOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_BSTR;
    case VT_UNKNOWN: return FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_DISPATCH;
    case VT_VARIANT: return FADF_VARIANT;
    default: return 0;
    }
}

VARTYPE& StoredVartype(SAFEARRAY* array)
{
    return *reinterpret_cast<VARTYPE*>(reinterpret_cast<unsigned char*>(array) - sizeof(DWORD));
}

VARTYPE VartypeOf(SAFEARRAY* array)
{
    if ((array->fFeatures & FADF_HAVEVARTYPE) != 0)
        return StoredVartype(array);
    if ((array->fFeatures & FADF_BSTR) != 0) return VT_BSTR;
    if ((array->fFeatures & FADF_UNKNOWN) != 0) return VT_UNKNOWN;
    if ((array->fFeatures & FADF_DISPATCH) != 0) return VT_DISPATCH;
    if ((array->fFeatures & FADF_VARIANT) != 0) return VT_VARIANT;
    return VT_EMPTY;
}

SAFEARRAY* AllocateDescriptor(UINT dims)
{
    const std::size_t size = kHeader + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<unsigned char*>(std::calloc(1, size));
    return block == nullptr ? nullptr : reinterpret_cast<SAFEARRAY*>(block + kHeader);
}

void FreeDescriptor(SAFEARRAY* array) { std::free(reinterpret_cast<unsigned char*>(array) - kHeader); }

// Number of elements, or false when it does not fit the address space.
bool CellCount(const SAFEARRAY* array, std::size_t& count)
{
    count = 1;
    for (USHORT i = 0; i < array->cDims; ++i) {
        const std::size_t n = array->rgsabound[i].cElements;
        if (n != 0 && count > std::numeric_limits<std::size_t>::max() / n)
            return false;
        count *= n;
    }
    return count == 0 || count <= std::numeric_limits<std::size_t>::max() / (array->cbElements == 0 ? 1 : array->cbElements);
}

std::size_t CellCount(const SAFEARRAY* array)
{
    std::size_t count = 0;
    CellCount(array, count);
    return count;
}

// Releases the resources held by count elements of type vt.
void ReleaseElements(VARTYPE vt, void* data, std::size_t count)
{
    if (data == nullptr)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        switch (vt) {
        case VT_BSTR: {
            BSTR& text = static_cast<BSTR*>(data)[i];
            SysFreeString(text);
            text = nullptr;
            break;
        }
        case VT_UNKNOWN: case VT_DISPATCH: {
            IUnknown*& unknown = static_cast<IUnknown**>(data)[i];
            if (unknown != nullptr)
                unknown->Release();
            unknown = nullptr;
            break;
        }
        case VT_VARIANT:
            VariantClear(&static_cast<VARIANT*>(data)[i]);
            break;
        default:
            return;  // plain data holds nothing
        }
    }
}

// Copies one element with ownership (BSTR duplicated, interface AddRef'ed, VARIANT deep-copied)
// into uninitialised storage.
HRESULT CopyElement(VARTYPE vt, const void* from, void* to, ULONG size)
{
    switch (vt) {
    case VT_BSTR: {
        const BSTR text = *static_cast<const BSTR*>(from);
        BSTR copy = nullptr;
        if (text != nullptr) {
            copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
            if (copy == nullptr)
                return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(to) = copy;
        return S_OK;
    }
    case VT_UNKNOWN: case VT_DISPATCH: {
        IUnknown* unknown = *static_cast<IUnknown* const*>(from);
        if (unknown != nullptr)
            unknown->AddRef();
        *static_cast<IUnknown**>(to) = unknown;
        return S_OK;
    }
    case VT_VARIANT: {
        auto* target = static_cast<VARIANT*>(to);
        VariantInit(target);
        return VariantCopy(target, static_cast<const VARIANT*>(from));
    }
    default:
        std::memcpy(to, from, size);
        return S_OK;
    }
}

// Byte offset of the element at indices, or DISP_E_BADINDEX.
HRESULT OffsetOf(SAFEARRAY* array, const LONG* indices, std::size_t& offset)
{
    std::size_t cell = 0;
    std::size_t stride = 1;
    for (USHORT dim = 0; dim < array->cDims; ++dim) {
        const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - dim];
        const long long relative = static_cast<long long>(indices[dim]) - bound.lLbound;
        if (relative < 0 || relative >= static_cast<long long>(bound.cElements))
            return DISP_E_BADINDEX;
        cell += static_cast<std::size_t>(relative) * stride;
        stride *= bound.cElements;
    }
    offset = cell * array->cbElements;
    return S_OK;
}

SAFEARRAY* CreateArray(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* boundsLeftFirst)
{
    const ULONG size = ValueSizeOf(vt);
    if (size == 0 || dims == 0 || dims > 0xFFFF || boundsLeftFirst == nullptr)
        return nullptr;
    SAFEARRAY* array = AllocateDescriptor(dims);
    if (array == nullptr)
        return nullptr;
    array->cDims = static_cast<USHORT>(dims);
    array->cbElements = size;
    array->fFeatures = static_cast<USHORT>(FADF_HAVEVARTYPE | FeaturesOf(vt));
    StoredVartype(array) = vt;
    for (UINT i = 0; i < dims; ++i)
        array->rgsabound[dims - 1 - i] = boundsLeftFirst[i];
    std::size_t count = 0;
    if (!CellCount(array, count)) {
        FreeDescriptor(array);
        return nullptr;
    }
    if (count != 0) {
        array->pvData = std::calloc(count, size);  // zero: empty VARIANTs, null BSTRs and pointers
        if (array->pvData == nullptr) {
            FreeDescriptor(array);
            return nullptr;
        }
    }
    return array;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) { return CreateArray(vt, dims, bounds); }

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    const SAFEARRAYBOUND bound{elements, lowerBound};
    return CreateArray(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr)
        return S_OK;
    if (std::atomic_ref<ULONG>(array->cLocks).load() != 0)
        return DISP_E_ARRAYISLOCKED;
    ReleaseElements(VartypeOf(array), array->pvData, CellCount(array));
    std::free(array->pvData);
    FreeDescriptor(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** result)
{
    if (result == nullptr)
        return E_INVALIDARG;
    *result = nullptr;
    if (source == nullptr)
        return E_INVALIDARG;
    const VARTYPE vt = VartypeOf(source);
    SAFEARRAY* copy = AllocateDescriptor(source->cDims);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    copy->cDims = source->cDims;
    copy->cbElements = source->cbElements;
    copy->fFeatures = static_cast<USHORT>(source->fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED | FADF_FIXEDSIZE));
    StoredVartype(copy) = vt;
    std::memcpy(copy->rgsabound, source->rgsabound, source->cDims * sizeof(SAFEARRAYBOUND));
    const std::size_t count = CellCount(source);
    if (count != 0 && source->pvData != nullptr) {
        copy->pvData = std::calloc(count, copy->cbElements);
        if (copy->pvData == nullptr) {
            FreeDescriptor(copy);
            return E_OUTOFMEMORY;
        }
        auto* from = static_cast<const unsigned char*>(source->pvData);
        auto* to = static_cast<unsigned char*>(copy->pvData);
        for (std::size_t i = 0; i < count; ++i) {
            const HRESULT hr = CopyElement(vt, from + i * copy->cbElements, to + i * copy->cbElements, copy->cbElements);
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);  // the elements not yet copied are zero and release nothing
                return hr;
            }
        }
    }
    *result = copy;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* newBound)
{
    if (array == nullptr || newBound == nullptr || array->cDims == 0)
        return E_INVALIDARG;
    if (array->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    if ((array->fFeatures & FADF_FIXEDSIZE) != 0)
        return E_INVALIDARG;
    // The rightmost dimension varies slowest, so changing its count extends or cuts the storage.
    const VARTYPE vt = VartypeOf(array);
    const std::size_t oldCount = CellCount(array);
    const SAFEARRAYBOUND oldBound = array->rgsabound[0];
    array->rgsabound[0] = *newBound;
    std::size_t newCount = 0;
    if (!CellCount(array, newCount)) {
        array->rgsabound[0] = oldBound;
        return E_OUTOFMEMORY;
    }
    auto* data = static_cast<unsigned char*>(array->pvData);
    if (newCount < oldCount)
        ReleaseElements(vt, data + newCount * array->cbElements, oldCount - newCount);
    if (newCount == 0) {
        std::free(array->pvData);
        array->pvData = nullptr;
        return S_OK;
    }
    auto* grown = static_cast<unsigned char*>(std::realloc(data, newCount * array->cbElements));
    if (grown == nullptr) {
        array->rgsabound[0] = oldBound;
        return E_OUTOFMEMORY;
    }
    if (newCount > oldCount)
        std::memset(grown + oldCount * array->cbElements, 0, (newCount - oldCount) * array->cbElements);
    array->pvData = grown;
    return S_OK;
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element)
{
    if (array == nullptr || indices == nullptr || element == nullptr)
        return E_INVALIDARG;
    std::size_t offset = 0;
    const HRESULT hr = OffsetOf(array, indices, offset);
    if (FAILED(hr))
        return hr;
    *element = static_cast<unsigned char*>(array->pvData) + offset;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    void* slot = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(array, indices, &slot);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = SafeArrayLock(array)))
        return hr;
    hr = CopyElement(VartypeOf(array), slot, value, array->cbElements);
    SafeArrayUnlock(array);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value)
{
    if (array == nullptr || indices == nullptr)
        return E_INVALIDARG;
    const VARTYPE vt = VartypeOf(array);
    // BSTRs and interfaces are passed as themselves, other types by address.
    const bool pointerIsValue = vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH;
    if (value == nullptr && !pointerIsValue)
        return E_INVALIDARG;
    void* slot = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(array, indices, &slot);
    if (FAILED(hr))
        return hr;
    if (FAILED(hr = SafeArrayLock(array)))
        return hr;
    // Copy first, then release the old element, so a failed copy changes nothing.
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT) > sizeof(DECIMAL) ? sizeof(VARIANT) : sizeof(DECIMAL)];
    hr = pointerIsValue ? CopyElement(vt, &value, fresh, array->cbElements)
                        : CopyElement(vt, value, fresh, array->cbElements);
    if (SUCCEEDED(hr)) {
        ReleaseElements(vt, slot, 1);
        std::memcpy(slot, fresh, array->cbElements);
    }
    SafeArrayUnlock(array);
    return hr;
}

// The lock count changes atomically: an array that never changes (a shared constant) may be
// read, and so locked, by several threads at once.
HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    std::atomic_ref<ULONG> locks(array->cLocks);
    ULONG count = locks.load();
    do {
        if (count >= 0xFFFF)
            return E_UNEXPECTED;
    } while (!locks.compare_exchange_weak(count, count + 1));
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    std::atomic_ref<ULONG> locks(array->cLocks);
    ULONG count = locks.load();
    do {
        if (count == 0)
            return E_UNEXPECTED;
    } while (!locks.compare_exchange_weak(count, count - 1));
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (array == nullptr || data == nullptr)
        return E_INVALIDARG;
    const HRESULT hr = SafeArrayLock(array);
    if (FAILED(hr))
        return hr;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array == nullptr ? 0 : array->cbElements; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dim == 0 || dim > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dim == 0 || dim > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
    *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + static_cast<long long>(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (array == nullptr || vt == nullptr)
        return E_INVALIDARG;
    const VARTYPE type = VartypeOf(array);
    if (type == VT_EMPTY)
        return E_INVALIDARG;
    *vt = type;
    return S_OK;
}
