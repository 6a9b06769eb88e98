// The frame's own reader of a DP-V1 record address, the text a DTM's record parameter carries
// to say where its record lives: "d", "r" or "w", the location "s(slot)" or
// "b(class,instance)", "i(index)", "l(length)" and the element list "vs(id,size,...)" or
// "vb(id,size,mask,...)", where "n" and a number in place of an id is a filler byte.
//
// The frame reads the grammar strictly (whole numbers, nothing left over), so that a DTM
// whose addresses drift from it is noticed rather than followed.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/com/wintypes.h"

namespace frame {

struct RecordElement {
    ULONG id = 0;          // 0 for a filler
    ULONG size = 0;        // bytes
    ULONG mask = 0xFFFFFFFF;
    BYTE filler = 0;       // the filler's byte value
};

struct RecordAddress {
    bool write = false;            // "w": a write record; "r": a read record
    bool blockAddressed = false;   // "b(class,instance)" rather than "s(slot)"
    BYTE slot = 0;                 // slot addressing only
    BYTE blockClass = 0;           // block addressing only: 0 physical, 1 transducer, 2 function
    ULONG instance = 0;            // block addressing only, from 1
    BYTE index = 0;                // the DP-V1 index, or the index relative to the block's first
    ULONG length = 0;
    bool bitFields = false;        // "vb": elements with masks, which may share bytes
    std::vector<RecordElement> elements;
};

// Reads a record address; nothing when the text does not follow the grammar, when a slot,
// block class or index exceeds 255, or when the element sizes do not add up to the length.
std::optional<RecordAddress> ReadRecordAddress(std::u16string_view text);

}  // namespace frame
