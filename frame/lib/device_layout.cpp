#include "lib/device_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>

#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"

namespace frame {
namespace {

// The field mask of IParameterAttributes that selects a record's state flags.
constexpr ULONG kStateFlagsField = 0x4000;

std::string IdText(ULONG id)
{
    return "parameter " + std::to_string(id);
}

std::optional<ULONG> AsUnsigned(const VARIANT& value)
{
    ScopedVariant converted;
    if (FAILED(VariantChangeType(converted.Receive(), &value, 0, VT_UI4)))
        return std::nullopt;
    return converted.Get().ulVal;
}

// Fits an integer's big-endian bytes to size: keeps the low bytes, or extends at the front.
std::vector<BYTE> FitInteger(std::vector<BYTE> bytes, std::size_t size, bool negative)
{
    if (bytes.size() >= size)
        return std::vector<BYTE>(bytes.end() - static_cast<std::ptrdiff_t>(size), bytes.end());
    bytes.insert(bytes.begin(), size - bytes.size(), negative ? 0xFF : 0x00);
    return bytes;
}

std::vector<BYTE> FitText(std::string text, std::size_t size)
{
    text.resize(size, ' ');
    return std::vector<BYTE>(text.begin(), text.end());
}

std::vector<BYTE> ArrayBytes(const VARIANT& value, std::size_t size)
{
    std::vector<BYTE> bytes(size, 0);
    SAFEARRAY* array = value.parray;
    if (array == nullptr || SafeArrayGetDim(array) != 1)
        return bytes;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return bytes;
    const auto count = static_cast<std::size_t>(std::max<LONG>(0, upper - lower + 1));
    std::copy_n(static_cast<const BYTE*>(data), std::min(count, size), bytes.begin());
    SafeArrayUnaccessData(array);
    return bytes;
}

// The offset at which the next element begins: bit fields that leave the low bits of their
// bytes to the next element share those bytes with it.
ULONG NextOffset(ULONG offset, const RecordElement& element)
{
    const ULONG size = element.size;
    const unsigned long long ownBits = size >= 4 ? 0xFFFFFFFFull : (1ull << (8 * size)) - 1;
    if (size > 4 || (element.mask & ownBits) == ownBits)
        return offset + size;
    const unsigned shift = static_cast<unsigned>(std::countr_zero(element.mask));
    return offset + size - (shift + 7) / 8;
}

struct ElementInfo {
    VARTYPE type = VT_EMPTY;
    ScopedVariant defaultValue;
};

ElementInfo ReadElementInfo(IParameterAccess* access, ULONG id)
{
    ElementInfo info;
    if (FAILED(access->GetParameterInfo(ScopedVariant(id).Get(), nullptr, nullptr, &info.type, nullptr, nullptr,
                                        info.defaultValue.Receive(), nullptr)))
        info.type = VT_EMPTY;
    return info;
}

// The record's first contents: each element's default where the element list puts it.
std::vector<BYTE> DefaultBytes(IParameterAccess* access, const RecordAddress& address)
{
    std::vector<BYTE> bytes(address.length, 0);
    ULONG offset = 0;
    for (const RecordElement& element : address.elements) {
        std::vector<BYTE> value(element.size, element.filler);
        if (element.id != 0) {
            const ElementInfo info = ReadElementInfo(access, element.id);
            if (element.mask == 0xFFFFFFFF || element.size > 4) {
                value = ElementValueBytes(info.defaultValue.Get(), info.type, element.size);
            } else {
                const unsigned shift = static_cast<unsigned>(std::countr_zero(element.mask));
                const ULONG raw = AsUnsigned(info.defaultValue.Get()).value_or(0);
                value = BigEndianBytes((static_cast<unsigned long long>(raw) << shift) & element.mask, element.size);
            }
        }
        for (ULONG i = 0; i < element.size && offset + i < bytes.size(); ++i)
            bytes[offset + i] |= value[i];
        offset = NextOffset(offset, element);
    }
    return bytes;
}

using PlaceKey = std::tuple<bool, BYTE, BYTE, ULONG, BYTE, ULONG>;

PlaceKey KeyOf(const RecordAddress& address)
{
    return {address.blockAddressed, address.slot, address.blockClass, address.instance, address.index, address.length};
}

}  // namespace

std::vector<BYTE> ElementValueBytes(const VARIANT& value, VARTYPE type, ULONG size)
{
    if (type == (VT_ARRAY | VT_UI1))
        return value.vt == type ? ArrayBytes(value, size) : std::vector<BYTE>(size, 0);
    ScopedVariant converted;
    if (type == VT_EMPTY || FAILED(VariantChangeType(converted.Receive(), &value, 0, type)))
        return std::vector<BYTE>(size, type == VT_BSTR ? ' ' : 0);
    const VARIANT& v = converted.Get();
    switch (type) {
    case VT_I1: return FitInteger(BigEndianBytes(static_cast<BYTE>(v.cVal), 1), size, v.cVal < 0);
    case VT_UI1: return FitInteger({v.bVal}, size, false);
    case VT_I2: return FitInteger(BigEndianBytes(static_cast<USHORT>(v.iVal), 2), size, v.iVal < 0);
    case VT_UI2: return FitInteger(BigEndianBytes(v.uiVal, 2), size, false);
    case VT_BOOL: return FitInteger(BigEndianBytes(v.boolVal != VARIANT_FALSE ? 0xFFFF : 0, 2), size, false);
    case VT_I4:
    case VT_INT: return FitInteger(BigEndianBytes(static_cast<ULONG>(v.lVal), 4), size, v.lVal < 0);
    case VT_UI4:
    case VT_UINT: return FitInteger(BigEndianBytes(v.ulVal, 4), size, false);
    case VT_R4: return size == 8 ? DoubleBytes(v.fltVal) : FitInteger(FloatBytes(v.fltVal), size, false);
    case VT_R8: return size == 4 ? FloatBytes(static_cast<float>(v.dblVal)) : FitInteger(DoubleBytes(v.dblVal), size, false);
    case VT_DATE: {
        // The time of day in milliseconds, as DP-V1 time values travel.
        const double day = v.date - std::floor(v.date);
        const auto ms = static_cast<ULONG>(std::llround(day * 86400.0) * 1000);
        return FitInteger(BigEndianBytes(ms, 4), size, false);
    }
    case VT_BSTR: return FitText(WideToAnsi(v.bstrVal == nullptr ? u"" : std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal))), size);
    default: return std::vector<BYTE>(size, 0);
    }
}

HRESULT ReadDeviceLayout(IUnknown* dtm, DeviceLayout* layout)
{
    if (dtm == nullptr || layout == nullptr)
        return E_POINTER;
    *layout = {};
    ComPtr<IParameterAttributes> attributes;
    ComPtr<IParameterAccess> access;
    HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    if (FAILED(hr))
        return hr;
    ScopedVariant count;
    hr = attributes->GetParameterCount(count.Receive());
    if (FAILED(hr))
        return hr;
    const auto records = AsUnsigned(count.Get());
    if (!records)
        return E_UNEXPECTED;

    std::map<PlaceKey, std::size_t> byPlace;
    for (ULONG at = 0; at < *records; ++at) {
        ScopedVariant idValue;
        if (FAILED(attributes->GetParameterIdAt(ScopedVariant(at).Get(), idValue.Receive())))
            continue;
        const auto id = AsUnsigned(idValue.Get());
        ScopedVariant flags;
        if (!id || FAILED(attributes->GetParameterAttribute(idValue.Get(), ScopedVariant(kStateFlagsField).Get(),
                                                            flags.Receive())))
            continue;
        const auto flagWord = AsUnsigned(flags.Get());
        if (!flagWord || (*flagWord & kRecordParameterFlag) == 0)
            continue;
        // The DTM-internal parameters carry the flag too, with a number for an address: they
        // live in the DTM, not in the device.
        ScopedVariant text;
        if (FAILED(access->GetParameterAddress(idValue.Get(), text.Receive())) || text.type() != VT_BSTR)
            continue;
        const std::u16string_view addressText(text.Get().bstrVal, SysStringLen(text.Get().bstrVal));
        const auto address = ReadRecordAddress(addressText);
        if (!address) {
            layout->problems.push_back(IdText(*id) + ": the address \"" + WideToUtf8(addressText) + "\" does not read");
            continue;
        }
        auto [found, added] = byPlace.try_emplace(KeyOf(*address), layout->records.size());
        if (added) {
            LayoutRecord record;
            record.blockAddressed = address->blockAddressed;
            record.slot = address->slot;
            record.blockClass = address->blockClass;
            record.instance = address->instance;
            record.index = address->index;
            record.length = address->length;
            layout->records.push_back(std::move(record));
        }
        LayoutRecord& record = layout->records[found->second];
        ULONG& slotOfRecord = address->write ? record.writeRecord : record.readRecord;
        if (slotOfRecord != 0) {
            layout->problems.push_back(IdText(*id) + ": a second record at the place of " + IdText(slotOfRecord));
            continue;
        }
        slotOfRecord = *id;
        // The read record's elements say what the device holds; a write record alone says it too.
        if (!address->write || record.readRecord == 0) {
            record.elements = address->elements;
            record.bytes = DefaultBytes(access.Get(), *address);
        }
    }
    return S_OK;
}

std::vector<std::string> PlaceLayout(SimulatedTransmitter& transmitter, const DeviceLayout& layout,
                                     std::span<const BlockPlacement> blocks, const DirectoryOptions& directory)
{
    std::vector<std::string> problems;
    for (const LayoutRecord& record : layout.records) {
        BYTE slot = record.slot;
        BYTE index = record.index;
        if (record.blockAddressed) {
            auto block = std::find_if(blocks.begin(), blocks.end(), [&](const BlockPlacement& b) {
                return b.blockClass == record.blockClass && b.instance == record.instance;
            });
            const ULONG id = record.readRecord != 0 ? record.readRecord : record.writeRecord;
            if (block == blocks.end()) {
                problems.push_back(IdText(id) + ": no block " + std::to_string(record.blockClass) + "," +
                                   std::to_string(record.instance));
                continue;
            }
            if (record.index >= block->parameterCount || block->firstIndex + record.index > 0xFF) {
                problems.push_back(IdText(id) + ": relative index " + std::to_string(record.index) +
                                   " outside its block");
                continue;
            }
            slot = block->slot;
            index = static_cast<BYTE>(block->firstIndex + record.index);
        }
        transmitter.PutRecord(slot, index, record.bytes, record.Writable());
        ULONG offset = 0;
        for (const RecordElement& element : record.elements) {
            const bool whole = element.mask == 0xFFFFFFFF || element.size > 4;
            if (element.id != 0 && whole && offset + element.size <= record.bytes.size())
                transmitter.PlaceElement(element.id, slot, index, offset, element.size);
            offset = NextOffset(offset, element);
        }
    }
    transmitter.PutDirectory(blocks, directory);
    return problems;
}

}  // namespace frame
