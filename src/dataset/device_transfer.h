// One synchronous read or write of the device as its caller starts it: what it is for, and,
// once it has ended, what its own answer said. It travels with its request from the caller
// through every dispatch before the sending to the answer, so that a transfer made meanwhile
// (inside one of its waits) neither takes its purpose nor hands it its result.
#pragma once

#include <optional>
#include <string>

#include "platform/automation/scoped_variant.h"

namespace k7140 {

enum class TransferPurpose {
    Store,        // the answer enters the data set
    Online,       // an online value's: the answer goes to its caller alone, never into the data set
    DeviceCheck,  // the device check's online read: the only one made before the check's verdict
};

struct DeviceTransfer {
    explicit DeviceTransfer(TransferPurpose what = TransferPurpose::Store) : purpose(what) {}

    bool Online() const { return purpose != TransferPurpose::Store; }

    TransferPurpose purpose;
    // The outcome, filled in by its own answer (or by its end without one).
    bool succeeded = false;   // answered in time, and a success for its record
    ScopedVariant value;      // online: the record's value as the device gave it (or as written)
    std::u16string errorText; // why it failed, when a text says it
    std::optional<std::u16string> communicationError;  // the fdt:CommunicationError element of its answer
};

}  // namespace k7140
