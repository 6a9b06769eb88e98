// The layout of the K71.40's DP-V1 records as the frame learns it from a DTM of the device:
// it walks the DTM's record parameters (state flag 0x40) through the interfaces a frame may
// call (IParameterAttributes for the walk and the flags; IParameterAccess for the addresses,
// the element types and the catalogue defaults) and reads each address with its own reader.
// A read record and a write record at one place, index and length are one device record,
// writable when the write record exists. The frame never links the DTM's code, which is what
// the simulated device tests.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lib/record_address.h"
#include "lib/simulated_transmitter.h"
#include "platform/automation/variant.h"
#include "platform/com/unknown.h"

namespace frame {

// The state flag of a parameter that stands for a whole DP-V1 record.
inline constexpr ULONG kRecordParameterFlag = 0x40;

struct LayoutRecord {
    bool blockAddressed = false;
    BYTE slot = 0;         // slot addressing
    BYTE blockClass = 0;   // block addressing
    ULONG instance = 0;
    BYTE index = 0;        // absolute, or relative to the block's first index
    ULONG length = 0;
    std::vector<RecordElement> elements;
    ULONG readRecord = 0;   // the DTM's record parameters; 0 when there is none
    ULONG writeRecord = 0;
    std::vector<BYTE> bytes;  // the record's first contents: each element's catalogue default

    bool Writable() const { return writeRecord != 0; }
};

struct DeviceLayout {
    std::vector<LayoutRecord> records;
    std::vector<std::string> problems;  // records the frame could not read or place
};

// Reads the layout from a DTM; fails with the HRESULT of a missing interface or of the walk.
HRESULT ReadDeviceLayout(IUnknown* dtm, DeviceLayout* layout);

// The bytes of an element holding value, of the element's VARTYPE, in `size` bytes: integers
// and IEEE 754 reals big-endian, texts in the ANSI code page padded with blanks, byte arrays
// as they are. A value that does not convert to the type gives zero bytes.
std::vector<BYTE> ElementValueBytes(const VARIANT& value, VARTYPE type, ULONG size);

// Puts the layout's records into the transmitter at the slots and indexes the blocks give,
// places every whole element, and writes the directory. Records whose block is not among the
// blocks, or whose relative index is not below the block's parameter count, are left out and
// named in the problems.
std::vector<std::string> PlaceLayout(SimulatedTransmitter& transmitter, const DeviceLayout& layout,
                                     std::span<const BlockPlacement> blocks = kK7140Blocks,
                                     const DirectoryOptions& directory = {});

}  // namespace frame
