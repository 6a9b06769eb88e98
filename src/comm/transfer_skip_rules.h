// Which entries of the read and write lists a data-set transfer passes over, decided by the
// data set's values as they are when the entry is reached: the linearization table's points
// beyond the number in use, and the analog inputs' scaling, linearization and channel
// records, which the device takes only in certain target modes.
#pragma once

#include <functional>

#include "platform/com/wintypes.h"

namespace k7140 {

enum class TransferDirection { Upload, Download };

// The low byte of a parameter's value in the data set.
using LowByteOf = std::function<BYTE(ULONG parameterId)>;

// True when the entry is passed over entirely: no stop check, no transaction, no progress.
bool SkipTransferEntry(TransferDirection direction, ULONG recordId, const LowByteOf& lowByteOf);

}  // namespace k7140
