// The bytes of a write record, assembled from the current values of its elements.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "comm/address_expression.h"
#include "platform/automation/variant.h"

namespace k7140 {

enum class WriteRecordFit {
    // Each element's value has exactly its size and the record exactly its length; anything
    // else is refused (asynchronous writes).
    Exact,
    // A longer value keeps its first bytes, a shorter one is padded with blanks (a text) or
    // zeros (synchronous writes).
    Padded,
};

// Reads an element's value from the data set.
using ElementValueFn = std::function<HRESULT(ULONG id, VARIANT* value)>;

// The record's bytes as hexadecimal text, elements in list order, masks not applied; a filler
// gives its one constant byte whatever its size. E_UNEXPECTED for a value or record that does
// not fit, and for an element longer than a DP-V1 record can be; the failure of a value read or of its byte conversion.
HRESULT AssembleWriteRecord(const std::vector<RecordElement>& elements, LONG length, WriteRecordFit fit,
                            const ElementValueFn& valueOf, std::u16string* hex);

}  // namespace k7140
