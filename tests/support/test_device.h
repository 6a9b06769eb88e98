// A device behind the test channel: its DP-V1 records by slot and index, its PA directory in
// slot 1, and the reference of the connection it grants. Its responders answer the DTM's
// requests as a transmitter would.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/test_channel.h"

namespace k7140::test {

struct DeviceBlock {
    BYTE slot = 0;
    BYTE firstIndex = 0;
    USHORT parameterCount = 0;
};
using DeviceBlocks = std::array<std::vector<DeviceBlock>, 3>;  // physical, transducer, function

// The blocks the tests give the K71.40: one physical, two transducer and two analog input
// blocks, each in a slot of its own (2 to 6, beside the directory's slot 1) from index 16 on.
DeviceBlocks K7140Blocks();

class TestDevice {
public:
    TestDevice();

    std::u16string reference = u"6F1C2E3A-0B4D-4E5F-8A9B-0C1D2E3F4A5B";
    // The record bytes as hexadecimal text, by slot and index.
    std::map<std::pair<int, int>, std::u16string> records;

    // The directory of these blocks: the 12-byte header at index 0, then the composite list
    // entries and the block entries, entriesPerIndex of them at each index from 1 on.
    void SetDirectory(const DeviceBlocks& blocks, int entriesPerIndex = 8);

    // Connects grant the reference, disconnects release it; reads answer the record (a record
    // the device lacks with the DP-V1 error "Invalid index"), writes store their bytes.
    ChannelReply AnswerConnect(const ChannelRequest& request) const;
    ChannelReply AnswerDisconnect(const ChannelRequest& request) const;
    ChannelReply AnswerTransaction(const ChannelRequest& request);

    // The three responders on channel, each answer coming as delivery says.
    void Serve(TestChannel& channel, Delivery delivery = Delivery::Inline);

    std::u16string& Record(int slot, int index) { return records[{slot, index}]; }
};

}  // namespace k7140::test
