// The simulated K71.40 behind the frame's DP-V1 channel: a memory of records by slot and
// index that answers DP-V1 reads and writes as the device does. A read answers the whole
// record; a write must carry exactly the record's length and is taken only by a writable
// record. Errors are the DP-V1 error responses 80 xx 00 with Error_Code_1 naming the fault.
//
// The device's PA directory sits in slot 1 from index 0: the 12-byte header, then the
// composite list entries (one per block class: position of its first block entry, counted
// from 1, and number of blocks) and the block entries (slot, first index, parameter count).
//
// Plain C++ and deterministic; a lock keeps the memory whole if a test looks at it from
// another thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/com/wintypes.h"

namespace frame {

// Error_Decode of a DP-V1 error response, and the Error_Code_1 values the device answers.
inline constexpr BYTE kDpv1ErrorDecode = 0x80;
inline constexpr BYTE kInvalidIndex = 0xB0;
inline constexpr BYTE kWriteLengthError = 0xB1;
inline constexpr BYTE kInvalidSlot = 0xB2;
inline constexpr BYTE kAccessDenied = 0xB6;

// The bus address at which the transmitter answers unless told otherwise.
inline constexpr BYTE kTransmitterStationAddress = 12;

// What the device answers to one read or write: the three bytes of the DP-V1 error code
// (all zero when the request succeeded) and, for a read, the record's bytes.
struct DeviceAnswer {
    std::vector<BYTE> errorCode{0, 0, 0};
    std::vector<BYTE> data;

    bool Failed() const { return errorCode.size() == 3 && errorCode[0] != 0; }
    static DeviceAnswer Error(BYTE errorCode1) { return {{kDpv1ErrorDecode, errorCode1, 0}, {}}; }
};

// Where one block of the device sits: its class (0 physical, 1 transducer, 2 function) and
// instance (from 1) as the DTM's block addresses name it, and its slot, first index and
// number of parameters as the directory tells them.
struct BlockPlacement {
    BYTE blockClass;
    ULONG instance;
    BYTE slot;
    BYTE firstIndex;
    WORD parameterCount;
};

// The K71.40's blocks: every absolute index stays at most 255, slot 1 keeps its first
// indexes for the directory, and each block counts one parameter more than its highest
// relative index.
inline constexpr BlockPlacement kK7140Blocks[] = {
    {0, 1, 0, 16, 25},   // physical block
    {1, 1, 1, 16, 91},   // transducer block 1
    {1, 2, 1, 110, 82},  // transducer block 2
    {2, 1, 2, 16, 36},   // analog input block 1
    {2, 2, 3, 16, 36},   // analog input block 2
};

// How the directory is laid out; the defaults are the K71.40's own, the others are for
// testing the DTM's reading of it.
struct DirectoryOptions {
    std::size_t entriesPerIndex = 0;  // 0: every entry in index 1; else this many per index
    std::size_t headerLength = 12;    // a shorter header cuts the 12 bytes
    bool positionZero = false;        // the composite list entries give position 0
    bool emptyEntryRead = false;      // index 1 answers no bytes; the entries start at index 2
};

class SimulatedTransmitter {
public:
    explicit SimulatedTransmitter(BYTE stationAddress = kTransmitterStationAddress);
    SimulatedTransmitter(const SimulatedTransmitter&) = delete;
    SimulatedTransmitter& operator=(const SimulatedTransmitter&) = delete;

    BYTE StationAddress() const;
    void SetStationAddress(BYTE address);

    // The device's answers.
    DeviceAnswer Read(BYTE slot, BYTE index) const;
    DeviceAnswer Write(BYTE slot, BYTE index, std::span<const BYTE> bytes);

    // The memory, as tests and the layout set it up; PutRecord replaces a record at that place.
    void PutRecord(BYTE slot, BYTE index, std::vector<BYTE> bytes, bool writable);
    std::optional<std::vector<BYTE>> RecordBytes(BYTE slot, BYTE index) const;
    bool IsWritable(BYTE slot, BYTE index) const;
    // Changes a record's bytes as the device itself would (its length may change); false when
    // there is no record.
    bool SetRecordBytes(BYTE slot, BYTE index, std::vector<BYTE> bytes);
    // The records that hold parameters: the directory's own are not counted.
    std::size_t RecordCount() const;

    // Writes the directory into slot 1 from index 0 (read-only records).
    void PutDirectory(std::span<const BlockPlacement> blocks, const DirectoryOptions& options = {});

    // A parameter inside a record: size bytes at offset of the record at slot and index.
    void PlaceElement(ULONG id, BYTE slot, BYTE index, ULONG offset, ULONG size);
    std::optional<std::vector<BYTE>> ElementBytes(ULONG id) const;
    // The slot and index of the record that holds the element; none for an unplaced id.
    std::optional<std::pair<BYTE, BYTE>> ElementRecord(ULONG id) const;
    // Each false when the parameter has no place; the value is cut or padded to its size.
    bool SetElementBytes(ULONG id, std::span<const BYTE> bytes);
    bool SetElementText(ULONG id, std::string_view ansiText);   // padded with blanks
    bool SetElementFloat(ULONG id, float value);                // IEEE 754, big-endian
    bool SetElementUnsigned(ULONG id, ULONG value);             // big-endian in its size

private:
    struct Record {
        std::vector<BYTE> bytes;
        bool writable = false;
        bool directory = false;
    };
    struct ElementPlace {
        BYTE slot;
        BYTE index;
        ULONG offset;
        ULONG size;
    };
    using Place = std::pair<BYTE, BYTE>;

    bool HasSlot(BYTE slot) const;
    bool SetElementBytes(ULONG id, std::span<const BYTE> bytes, BYTE padding);

    mutable std::mutex lock_;
    BYTE stationAddress_;
    std::map<Place, Record> records_;
    std::map<ULONG, ElementPlace> elements_;
};

// Big-endian bytes of the integer in `size` bytes (its low bytes), and of the IEEE 754 forms.
std::vector<BYTE> BigEndianBytes(unsigned long long value, std::size_t size);
std::vector<BYTE> FloatBytes(float value);
std::vector<BYTE> DoubleBytes(double value);

}  // namespace frame
