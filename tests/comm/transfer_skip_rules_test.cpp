// Which list entries a transfer passes over: the table points beyond the number in use, and
// the analog inputs' records the device takes only in some target modes.
#include <gtest/gtest.h>

#include <map>

#include "comm/transfer_skip_rules.h"

namespace k7140 {
namespace {

struct DataSetValues {
    std::map<ULONG, BYTE> values;
    LowByteOf Reader() const
    {
        return [this](ULONG id) { return values.count(id) != 0 ? values.at(id) : BYTE{0}; };
    }
};

TEST(TransferSkipRules, TablePointsBeyondTheNumberInUseAreNotTransferred)
{
    struct Row {
        BYTE pointsInUse;
        ULONG point;
        bool transferred;
    };
    const Row rows[] = {
        {11, 12, false}, {11, 50, false}, {12, 12, true}, {12, 13, false},
        {50, 12, true},  {50, 50, true},  {10, 11, true},  // points 1 to 11 always travel
    };
    for (const Row& row : rows) {
        DataSetValues data{{{623, row.pointsInUse}}};
        // Point n: read record 671 + 4 (n - 12), write record 672 + 4 (n - 12); point 11's
        // records are 667 and 668.
        const ULONG readRecord = row.point >= 12 ? 671 + 4 * (row.point - 12) : 667;
        EXPECT_EQ(SkipTransferEntry(TransferDirection::Upload, readRecord, data.Reader()), !row.transferred)
            << int(row.pointsInUse) << " " << row.point;
        EXPECT_EQ(SkipTransferEntry(TransferDirection::Download, readRecord + 1, data.Reader()), !row.transferred)
            << int(row.pointsInUse) << " " << row.point;
    }
    // The records between the points' first records are not affected.
    DataSetValues none{{{623, 0}}};
    for (ULONG id : {672u, 673u, 674u, 676u, 822u, 824u, 827u})
        EXPECT_FALSE(SkipTransferEntry(TransferDirection::Upload, id, none.Reader())) << id;
}

TEST(TransferSkipRules, ScalingLinearizationAndChannelAreWrittenOnlyInTheirTargetModes)
{
    // Written records of each block at AUTO (0x08), MAN (0x10) and O/S (0x80).
    struct Row {
        BYTE mode;
        bool scaling;        // PV_SCALE, OUTPUT_SCALE_VALUE
        bool linAndChannel;  // LIN_TYPE, CHANNEL
    };
    const Row rows[] = {{0x08, false, false}, {0x10, true, false}, {0x80, true, true}, {0x90, false, false}};
    struct Block {
        ULONG targetMode;
        ULONG scaling[2];
        ULONG linAndChannel[2];
    };
    const Block blocks[] = {{850, {1072, 1073}, {881, 1074}}, {968, {1075, 1076}, {999, 1077}}};
    for (const Block& block : blocks) {
        for (const Row& row : rows) {
            DataSetValues data{{{block.targetMode, row.mode}}};
            for (ULONG id : block.scaling)
                EXPECT_EQ(SkipTransferEntry(TransferDirection::Download, id, data.Reader()), !row.scaling)
                    << id << " at " << int(row.mode);
            for (ULONG id : block.linAndChannel)
                EXPECT_EQ(SkipTransferEntry(TransferDirection::Download, id, data.Reader()), !row.linAndChannel)
                    << id << " at " << int(row.mode);
            // The upload reads them whatever the mode.
            for (ULONG id : {1072u, 881u, 1075u, 999u})
                EXPECT_FALSE(SkipTransferEntry(TransferDirection::Upload, id, data.Reader()));
        }
    }
}

}  // namespace
}  // namespace k7140
