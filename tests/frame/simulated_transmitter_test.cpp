// The simulated transmitter alone: its PA directory byte for byte, the DP-V1 read and write
// rules with their error codes, and records laid out from block addresses.
#include <gtest/gtest.h>

#include "lib/device_layout.h"
#include "lib/simulated_transmitter.h"

namespace frame {
namespace {

using Bytes = std::vector<BYTE>;

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes kBlockEntries = {0x00, 0x10, 0x00, 0x19,   // physical block: slot 0, index 16, 25 parameters
                             0x01, 0x10, 0x00, 0x5B,   // transducer block 1: slot 1, index 16, 91
                             0x01, 0x6E, 0x00, 0x52,   // transducer block 2: slot 1, index 110, 82
                             0x02, 0x10, 0x00, 0x24,   // analog input 1: slot 2, index 16, 36
                             0x03, 0x10, 0x00, 0x24};  // analog input 2: slot 3, index 16, 36

TEST(SimulatedTransmitterTest, TheDirectoryTellsWhereEachBlockSits)
{
    SimulatedTransmitter device;
    device.PutDirectory(kK7140Blocks);
    // Header: directory id, revision, one index of entries, 8 entries, composite list from
    // index 1, 3 composite list entries.
    EXPECT_EQ(Bytes({0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 0, 3}), device.Read(1, 0).data);
    // Composite list: index and position (from 1) of each class's first block, and its count.
    EXPECT_EQ(Concat({{1, 4, 0, 1, 1, 5, 0, 2, 1, 7, 0, 2}, kBlockEntries}), device.Read(1, 1).data);
    EXPECT_FALSE(device.Read(1, 1).Failed());
    EXPECT_EQ(Bytes({0x80, kInvalidIndex, 0}), device.Read(1, 2).errorCode);
    EXPECT_EQ(Bytes({0x80, kAccessDenied, 0}), device.Write(1, 0, Bytes(12, 0)).errorCode);
}

TEST(SimulatedTransmitterTest, DirectoryOptionsGiveTheShapesADeviceMayAnswer)
{
    DirectoryOptions options;
    options.entriesPerIndex = 3;
    SimulatedTransmitter spread;
    spread.PutDirectory(kK7140Blocks, options);
    EXPECT_EQ(Bytes({0, 0, 0, 1, 0, 3, 0, 8, 0, 1, 0, 3}), spread.Read(1, 0).data);
    EXPECT_EQ(Bytes({2, 4, 0, 1, 2, 5, 0, 2, 3, 7, 0, 2}), spread.Read(1, 1).data);
    EXPECT_EQ(Bytes(kBlockEntries.begin(), kBlockEntries.begin() + 12), spread.Read(1, 2).data);
    EXPECT_EQ(Bytes(kBlockEntries.begin() + 12, kBlockEntries.end()), spread.Read(1, 3).data);

    options = {};
    options.headerLength = 10;
    SimulatedTransmitter shortHeader;
    shortHeader.PutDirectory(kK7140Blocks, options);
    EXPECT_EQ(Bytes({0, 0, 0, 1, 0, 1, 0, 8, 0, 1}), shortHeader.Read(1, 0).data);

    options = {};
    options.positionZero = true;
    SimulatedTransmitter noPosition;
    noPosition.PutDirectory(kK7140Blocks, options);
    EXPECT_EQ(Concat({{1, 0, 0, 1, 1, 0, 0, 2, 1, 0, 0, 2}, kBlockEntries}), noPosition.Read(1, 1).data);

    options = {};
    options.emptyEntryRead = true;
    SimulatedTransmitter emptyFirst;
    emptyFirst.PutDirectory(kK7140Blocks, options);
    EXPECT_EQ(Bytes({0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 0, 3}), emptyFirst.Read(1, 0).data);
    EXPECT_FALSE(emptyFirst.Read(1, 1).Failed());
    EXPECT_TRUE(emptyFirst.Read(1, 1).data.empty());
    EXPECT_EQ(Concat({{2, 4, 0, 1, 2, 5, 0, 2, 2, 7, 0, 2}, kBlockEntries}), emptyFirst.Read(1, 2).data);
}

TEST(SimulatedTransmitterTest, ReadsAnswerWholeRecordsAndWritesFollowTheDeviceRules)
{
    SimulatedTransmitter device;
    device.PutRecord(0, 18, Bytes(32, ' '), true);   // a writable text
    device.PutRecord(0, 26, {0x00, 0x2A}, false);    // read-only
    device.PutRecord(3, 16, {1, 2, 3}, true);

    struct Case {
        const char* what;
        BYTE slot;
        BYTE index;
        Bytes written;
        Bytes errorCode;
    };
    const Case cases[] = {
        {"unknown slot", 4, 16, {1}, {0x80, kInvalidSlot, 0}},
        {"unknown index", 0, 17, {1}, {0x80, kInvalidIndex, 0}},
        {"read-only record", 0, 26, {0x00, 0x2B}, {0x80, kAccessDenied, 0}},
        {"record too short", 3, 16, {1, 2}, {0x80, kWriteLengthError, 0}},
        {"record too long", 3, 16, {1, 2, 3, 4}, {0x80, kWriteLengthError, 0}},
        {"whole record", 3, 16, {7, 8, 9}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DeviceAnswer answer = device.Write(c.slot, c.index, c.written);
        EXPECT_EQ(c.errorCode, answer.errorCode) << c.what;
        EXPECT_TRUE(answer.data.empty()) << c.what;
    }
    // Only the good write changed the memory.
    EXPECT_EQ(Bytes({7, 8, 9}), device.Read(3, 16).data);
    EXPECT_EQ(Bytes({0x00, 0x2A}), device.Read(0, 26).data);
    EXPECT_EQ(Bytes({0x80, kInvalidSlot, 0}), device.Read(9, 0).errorCode);
    EXPECT_EQ(Bytes({0x80, kInvalidIndex, 0}), device.Read(0, 0).errorCode);
    EXPECT_EQ(32u, device.Read(0, 18).data.size());
}

TEST(SimulatedTransmitterTest, ElementsAreSetInTheirPlaceAndSize)
{
    SimulatedTransmitter device;
    device.PutRecord(1, 24, Bytes(5, 0), false);
    device.PutRecord(0, 18, Bytes(8, 0), true);
    device.PlaceElement(417, 1, 24, 0, 4);
    device.PlaceElement(419, 1, 24, 4, 1);
    device.PlaceElement(317, 0, 18, 0, 8);

    EXPECT_TRUE(device.SetElementFloat(417, 21.5f));
    EXPECT_TRUE(device.SetElementUnsigned(419, 0x80));
    EXPECT_EQ(Bytes({0x41, 0xAC, 0x00, 0x00, 0x80}), device.Read(1, 24).data);
    EXPECT_TRUE(device.SetElementText(317, "TT 1"));
    EXPECT_EQ(Bytes({'T', 'T', ' ', '1', ' ', ' ', ' ', ' '}), device.ElementBytes(317));
    EXPECT_TRUE(device.SetElementText(317, "a text longer than eight"));
    EXPECT_EQ(Bytes({'a', ' ', 't', 'e', 'x', 't', ' ', 'l'}), device.ElementBytes(317));
    EXPECT_FALSE(device.SetElementText(999, "nowhere"));
    EXPECT_FALSE(device.ElementBytes(999));
}

TEST(SimulatedTransmitterTest, ALayoutIsPlacedByItsBlocks)
{
    DeviceLayout layout;
    LayoutRecord primary;  // transducer block 1, relative index 8, read only
    primary.blockAddressed = true;
    primary.blockClass = 1;
    primary.instance = 1;
    primary.index = 8;
    primary.length = 5;
    primary.elements = {{417, 4}, {419, 1}};
    primary.readRecord = 418;
    primary.bytes = {0, 0, 0, 0, 0};
    LayoutRecord table = primary;  // transducer block 2, its last relative index, writable
    table.instance = 2;
    table.index = 81;
    table.length = 8;
    table.elements = {{822, 4}, {825, 4}};
    table.readRecord = 823;
    table.writeRecord = 824;
    table.bytes = Bytes(8, 1);
    LayoutRecord outside = primary;  // one past the block's parameters
    outside.index = 91;
    outside.readRecord = 900;
    LayoutRecord noBlock = primary;
    noBlock.blockClass = 2;
    noBlock.instance = 3;
    noBlock.readRecord = 901;
    LayoutRecord bySlot;
    bySlot.slot = 5;
    bySlot.index = 250;
    bySlot.length = 1;
    bySlot.writeRecord = 902;
    bySlot.bytes = {9};
    layout.records = {primary, table, outside, noBlock, bySlot};

    SimulatedTransmitter device;
    const auto problems = PlaceLayout(device, layout);
    ASSERT_EQ(2u, problems.size());
    EXPECT_NE(std::string::npos, problems[0].find("900"));
    EXPECT_NE(std::string::npos, problems[1].find("901"));

    EXPECT_EQ(Bytes(5, 0), device.RecordBytes(1, 24));
    EXPECT_FALSE(device.IsWritable(1, 24));
    EXPECT_EQ(Bytes(8, 1), device.RecordBytes(1, 191));
    EXPECT_TRUE(device.IsWritable(1, 191));
    EXPECT_EQ(Bytes({9}), device.RecordBytes(5, 250));
    EXPECT_EQ(Bytes({1, 1, 1, 1}), device.ElementBytes(825));
    EXPECT_FALSE(device.RecordBytes(1, 16 + 91));
    // The directory came with the records.
    EXPECT_EQ(12u, device.Read(1, 0).data.size());
}

}  // namespace
}  // namespace frame
