// The online compare's view of one read record: the bytes the data set would put into the
// record, assembled from its elements' current values as a synchronous write assembles them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "comm/write_record.h"

namespace k7140 {

// A block address (class, instance, relative index) as the slot and index it names.
using BlockToSlotFn = std::function<HRESULT(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index)>;

// The record's expected bytes as hexadecimal text: every element's value from the data set,
// cut to its length or padded (blanks for a text, zeros otherwise), a filler's constant byte;
// masks are not applied. E_FAIL when the read address lacks a part or an element list, the
// block conversion's failure, E_UNEXPECTED for element lists shorter than their count, the
// failure of a value read or its byte conversion.
HRESULT ExpectedRecordBytes(std::u16string_view address, const BlockToSlotFn& blockToSlot,
                            const ElementValueFn& valueOf, std::u16string* hex);

}  // namespace k7140
