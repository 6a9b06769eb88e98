#include "comm/transfer_skip_rules.h"

namespace k7140 {
namespace {

// trans2_TAB_ACTUAL_NUMBER: how many points of the custom linearization table are in use.
constexpr ULONG kTablePointCount = 623;
// Point n (12 to 50) travels in the read record 671 + 4 (n - 12) and the write record
// 672 + 4 (n - 12); points 1 to 11 always travel.
constexpr ULONG kFirstOptionalPoint = 12;
constexpr ULONG kLastOptionalPoint = 50;
constexpr ULONG kFirstPointReadRecord = 671;
constexpr ULONG kFirstPointWriteRecord = 672;
constexpr ULONG kRecordsPerPoint = 4;

// PA block modes as the target-mode parameters hold them.
constexpr BYTE kModeOutOfService = 0x80;
constexpr BYTE kModeManual = 0x10;

// A write record the device takes only while its block's target mode is out of service, or
// also manual.
struct TargetModeRule {
    ULONG writeRecord;
    ULONG targetMode;
    bool manualToo;
};
constexpr TargetModeRule kTargetModeRules[] = {
    {1072, 850, true},   // ___W_write_func1_PV_SCALE
    {1073, 850, true},   // ___W_write_func1_OUTPUT_SCALE_VALUE
    {881, 850, false},   // ___W_write_func1_LIN_TYPE
    {1074, 850, false},  // ___W_write_func1_CHANNEL
    {1075, 968, true},   // ___W_write_func2_PV_SCALE
    {1076, 968, true},   // ___W_write_func2_OUTPUT_SCALE_VALUE
    {999, 968, false},   // ___W_write_func2_LIN_TYPE
    {1077, 968, false},  // ___W_write_func2_CHANNEL
};

// The table point a record of the direction carries, or 0 for a record of no optional point.
ULONG OptionalTablePoint(TransferDirection direction, ULONG recordId)
{
    const ULONG first = direction == TransferDirection::Upload ? kFirstPointReadRecord : kFirstPointWriteRecord;
    if (recordId < first || (recordId - first) % kRecordsPerPoint != 0)
        return 0;
    const ULONG point = kFirstOptionalPoint + (recordId - first) / kRecordsPerPoint;
    return point <= kLastOptionalPoint ? point : 0;
}

}  // namespace

bool SkipTransferEntry(TransferDirection direction, ULONG recordId, const LowByteOf& lowByteOf)
{
    if (const ULONG point = OptionalTablePoint(direction, recordId); point != 0)
        return lowByteOf(kTablePointCount) < point;
    if (direction == TransferDirection::Upload)
        return false;
    for (const TargetModeRule& rule : kTargetModeRules) {
        if (rule.writeRecord != recordId)
            continue;
        const BYTE mode = lowByteOf(rule.targetMode);
        return !(mode == kModeOutOfService || (rule.manualToo && mode == kModeManual));
    }
    return false;
}

}  // namespace k7140
