#include "lib/simulated_transmitter.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace frame {
namespace {

constexpr BYTE kDirectorySlot = 1;
constexpr std::size_t kDirectoryHeaderLength = 12;
constexpr std::size_t kEntryLength = 4;
constexpr BYTE kBlockClasses = 3;  // physical, transducer, function

void PutWord(std::vector<BYTE>& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<BYTE>(value >> 8);
    bytes[at + 1] = static_cast<BYTE>(value);
}

std::vector<BYTE> Entry(BYTE first, BYTE second, unsigned word)
{
    std::vector<BYTE> entry(kEntryLength);
    entry[0] = first;
    entry[1] = second;
    PutWord(entry, 2, word);
    return entry;
}

}  // namespace

std::vector<BYTE> BigEndianBytes(unsigned long long value, std::size_t size)
{
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[size - 1 - i] = static_cast<BYTE>(value);
        value = i < 7 ? value >> 8 : 0;
    }
    return bytes;
}

std::vector<BYTE> FloatBytes(float value)
{
    return BigEndianBytes(std::bit_cast<std::uint32_t>(value), 4);
}

std::vector<BYTE> DoubleBytes(double value)
{
    return BigEndianBytes(std::bit_cast<std::uint64_t>(value), 8);
}

SimulatedTransmitter::SimulatedTransmitter(BYTE stationAddress) : stationAddress_(stationAddress) {}

BYTE SimulatedTransmitter::StationAddress() const
{
    std::lock_guard guard(lock_);
    return stationAddress_;
}

void SimulatedTransmitter::SetStationAddress(BYTE address)
{
    std::lock_guard guard(lock_);
    stationAddress_ = address;
}

bool SimulatedTransmitter::HasSlot(BYTE slot) const
{
    auto found = records_.lower_bound({slot, 0});
    return found != records_.end() && found->first.first == slot;
}

DeviceAnswer SimulatedTransmitter::Read(BYTE slot, BYTE index) const
{
    std::lock_guard guard(lock_);
    auto found = records_.find({slot, index});
    if (found == records_.end())
        return DeviceAnswer::Error(HasSlot(slot) ? kInvalidIndex : kInvalidSlot);
    DeviceAnswer answer;
    answer.data = found->second.bytes;
    return answer;
}

DeviceAnswer SimulatedTransmitter::Write(BYTE slot, BYTE index, std::span<const BYTE> bytes)
{
    std::lock_guard guard(lock_);
    auto found = records_.find({slot, index});
    if (found == records_.end())
        return DeviceAnswer::Error(HasSlot(slot) ? kInvalidIndex : kInvalidSlot);
    Record& record = found->second;
    if (!record.writable)
        return DeviceAnswer::Error(kAccessDenied);
    if (bytes.size() != record.bytes.size())
        return DeviceAnswer::Error(kWriteLengthError);
    record.bytes.assign(bytes.begin(), bytes.end());
    return {};
}

void SimulatedTransmitter::PutRecord(BYTE slot, BYTE index, std::vector<BYTE> bytes, bool writable)
{
    std::lock_guard guard(lock_);
    records_[{slot, index}] = Record{std::move(bytes), writable, false};
}

std::optional<std::vector<BYTE>> SimulatedTransmitter::RecordBytes(BYTE slot, BYTE index) const
{
    std::lock_guard guard(lock_);
    auto found = records_.find({slot, index});
    if (found == records_.end())
        return std::nullopt;
    return found->second.bytes;
}

bool SimulatedTransmitter::IsWritable(BYTE slot, BYTE index) const
{
    std::lock_guard guard(lock_);
    auto found = records_.find({slot, index});
    return found != records_.end() && found->second.writable;
}

bool SimulatedTransmitter::SetRecordBytes(BYTE slot, BYTE index, std::vector<BYTE> bytes)
{
    std::lock_guard guard(lock_);
    auto found = records_.find({slot, index});
    if (found == records_.end())
        return false;
    found->second.bytes = std::move(bytes);
    return true;
}

std::size_t SimulatedTransmitter::RecordCount() const
{
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& entry) { return !entry.second.directory; }));
}

void SimulatedTransmitter::PutDirectory(std::span<const BlockPlacement> blocks, const DirectoryOptions& options)
{
    // The block entries by class, each class in instance order, after the composite list entries.
    std::vector<BlockPlacement> ordered(blocks.begin(), blocks.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const BlockPlacement& a, const BlockPlacement& b) {
        return a.blockClass != b.blockClass ? a.blockClass < b.blockClass : a.instance < b.instance;
    });
    const std::size_t entryCount = kBlockClasses + ordered.size();
    const std::size_t perIndex = options.entriesPerIndex == 0 ? entryCount : options.entriesPerIndex;
    const BYTE firstEntryIndex = options.emptyEntryRead ? 2 : 1;
    auto indexOfEntry = [&](std::size_t entry) { return static_cast<BYTE>(firstEntryIndex + entry / perIndex); };

    std::vector<std::vector<BYTE>> entries;
    std::size_t position = kBlockClasses + 1;  // counted from 1 among all entries
    for (BYTE blockClass = 0; blockClass < kBlockClasses; ++blockClass) {
        const auto count = static_cast<unsigned>(std::count_if(
            ordered.begin(), ordered.end(), [&](const BlockPlacement& b) { return b.blockClass == blockClass; }));
        entries.push_back(Entry(indexOfEntry(position - 1), options.positionZero ? 0 : static_cast<BYTE>(position), count));
        position += count;
    }
    for (const BlockPlacement& block : ordered)
        entries.push_back(Entry(block.slot, block.firstIndex, block.parameterCount));

    const std::size_t indexCount = (entryCount + perIndex - 1) / perIndex;
    std::vector<BYTE> header(kDirectoryHeaderLength, 0);
    PutWord(header, 2, 1);  // revision of the directory
    PutWord(header, 4, static_cast<unsigned>(indexCount));
    PutWord(header, 6, static_cast<unsigned>(entryCount));
    PutWord(header, 8, 1);  // index of the first composite list entry
    PutWord(header, 10, kBlockClasses);
    header.resize(std::min(options.headerLength, kDirectoryHeaderLength));
    std::lock_guard guard(lock_);
    records_[{kDirectorySlot, 0}] = Record{std::move(header), false, true};
    if (options.emptyEntryRead)
        records_[{kDirectorySlot, 1}] = Record{{}, false, true};
    for (std::size_t at = 0; at < entryCount; at += perIndex) {
        std::vector<BYTE> bytes;
        for (std::size_t entry = at; entry < std::min(entryCount, at + perIndex); ++entry)
            bytes.insert(bytes.end(), entries[entry].begin(), entries[entry].end());
        records_[{kDirectorySlot, indexOfEntry(at)}] = Record{std::move(bytes), false, true};
    }
}

void SimulatedTransmitter::PlaceElement(ULONG id, BYTE slot, BYTE index, ULONG offset, ULONG size)
{
    std::lock_guard guard(lock_);
    elements_[id] = ElementPlace{slot, index, offset, size};
}

std::optional<std::pair<BYTE, BYTE>> SimulatedTransmitter::ElementRecord(ULONG id) const
{
    std::lock_guard guard(lock_);
    auto element = elements_.find(id);
    if (element == elements_.end())
        return std::nullopt;
    return std::pair{element->second.slot, element->second.index};
}

std::optional<std::vector<BYTE>> SimulatedTransmitter::ElementBytes(ULONG id) const
{
    std::lock_guard guard(lock_);
    auto element = elements_.find(id);
    if (element == elements_.end())
        return std::nullopt;
    const ElementPlace& place = element->second;
    auto record = records_.find({place.slot, place.index});
    if (record == records_.end() || record->second.bytes.size() < std::size_t{place.offset} + place.size)
        return std::nullopt;
    const auto begin = record->second.bytes.begin() + place.offset;
    return std::vector<BYTE>(begin, begin + place.size);
}

bool SimulatedTransmitter::SetElementBytes(ULONG id, std::span<const BYTE> bytes, BYTE padding)
{
    std::lock_guard guard(lock_);
    auto element = elements_.find(id);
    if (element == elements_.end())
        return false;
    const ElementPlace& place = element->second;
    auto record = records_.find({place.slot, place.index});
    if (record == records_.end() || record->second.bytes.size() < std::size_t{place.offset} + place.size)
        return false;
    for (ULONG i = 0; i < place.size; ++i)
        record->second.bytes[place.offset + i] = i < bytes.size() ? bytes[i] : padding;
    return true;
}

bool SimulatedTransmitter::SetElementBytes(ULONG id, std::span<const BYTE> bytes)
{
    return SetElementBytes(id, bytes, 0);
}

bool SimulatedTransmitter::SetElementText(ULONG id, std::string_view ansiText)
{
    const std::vector<BYTE> bytes(ansiText.begin(), ansiText.end());
    return SetElementBytes(id, bytes, ' ');
}

bool SimulatedTransmitter::SetElementFloat(ULONG id, float value)
{
    return SetElementBytes(id, FloatBytes(value), 0);
}

bool SimulatedTransmitter::SetElementUnsigned(ULONG id, ULONG value)
{
    std::size_t size = 0;
    {
        std::lock_guard guard(lock_);
        auto element = elements_.find(id);
        if (element == elements_.end())
            return false;
        size = element->second.size;
    }
    return SetElementBytes(id, BigEndianBytes(value, size), 0);
}

}  // namespace frame
