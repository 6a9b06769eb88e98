// The device's block directory read from slot 1: the header, entries gathered over several
// indexes, the blocks of each class, and directories that must be refused without a hang.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "comm/block_directory.h"

namespace k7140::test {
namespace {

using Reads = std::map<int, std::vector<BYTE>>;  // by index in slot 1

std::vector<BYTE> Header(unsigned entries, BYTE firstIndex = 1, unsigned composites = 3)
{
    return {0, 1, 0, 1, 0, 1, static_cast<BYTE>(entries >> 8), static_cast<BYTE>(entries), 0, firstIndex,
            static_cast<BYTE>(composites >> 8), static_cast<BYTE>(composites)};
}

// Composite list entries (position, count) for the three classes, then the block entries.
std::vector<BYTE> Entries(const std::vector<std::pair<BYTE, USHORT>>& composites,
                          const std::vector<std::array<BYTE, 4>>& blocks)
{
    std::vector<BYTE> bytes;
    for (const auto& [position, count] : composites)
        bytes.insert(bytes.end(), {0, position, static_cast<BYTE>(count >> 8), static_cast<BYTE>(count)});
    for (const auto& block : blocks)
        bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

struct FakeSlot1 {
    Reads reads;
    std::vector<int> asked;
    HRESULT Read(BYTE slot, BYTE index, BYTE* length, BYTE* buffer)
    {
        asked.push_back(index);
        if (slot != kDirectorySlot)
            return E_INVALIDARG;
        const auto it = reads.find(index);
        if (it == reads.end())
            return E_FAIL;
        if (it->second.size() > *length)
            return E_INVALIDARG;
        std::copy(it->second.begin(), it->second.end(), buffer);
        *length = static_cast<BYTE>(it->second.size());
        return S_OK;
    }
    BlockDirectory::ReadDirectFn Fn()
    {
        return [this](BYTE slot, BYTE index, BYTE* length, BYTE* buffer) { return Read(slot, index, length, buffer); };
    }
};

// One physical block, two transducer blocks (the second in slot 2 from index 16), one function block.
FakeSlot1 K7140Like(std::size_t bytesPerRead)
{
    const std::vector<BYTE> entries = Entries({{4, 1}, {5, 2}, {7, 1}},
                                              {{0, 16, 0, 36}, {1, 16, 0, 104}, {2, 16, 0, 81}, {3, 20, 0, 47}});
    FakeSlot1 slot;
    slot.reads[0] = Header(static_cast<unsigned>(entries.size() / 4));
    for (std::size_t at = 0, index = 1; at < entries.size(); at += bytesPerRead, ++index)
        slot.reads[static_cast<int>(index)] =
            std::vector<BYTE>(entries.begin() + static_cast<std::ptrdiff_t>(at),
                              entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), at + bytesPerRead)));
    return slot;
}

TEST(BlockDirectory, BlocksOfEachClassFromEntriesOverSeveralIndexes)
{
    for (std::size_t perRead : {28u, 8u, 4u}) {
        FakeSlot1 slot = K7140Like(perRead);
        BlockDirectory directory;
        ASSERT_EQ(directory.Read(slot.Fn()), S_OK) << perRead;
        EXPECT_TRUE(directory.IsRead());
        EXPECT_EQ(slot.asked.size(), 1 + (28 + perRead - 1) / perRead) << perRead;
        ASSERT_EQ(directory.Blocks(1).size(), 2u);
        EXPECT_EQ(directory.Blocks(1)[1].instance, 2u);
        EXPECT_EQ(directory.Blocks(1)[1].slot, 2);
        EXPECT_EQ(directory.Blocks(1)[1].firstIndex, 16);
        EXPECT_EQ(directory.Blocks(1)[1].parameterCount, 81);
        EXPECT_EQ(directory.Blocks(2)[0].slot, 3);
    }
}

TEST(BlockDirectory, BlockAddressesBecomeSlotAndIndex)
{
    FakeSlot1 slot = K7140Like(28);
    BlockDirectory directory;
    ASSERT_EQ(directory.Read(slot.Fn()), S_OK);
    const struct {
        BYTE blockClass;
        LONG instance;
        BYTE relative;
        HRESULT answer;
        BYTE slot;
        BYTE index;
    } rows[] = {
        {1, 2, 13, S_OK, 2, 29},      // drb(1,2)i(13): the second transducer block
        {1, 2, 80, S_OK, 2, 96},      // the last of its 81 parameters
        {1, 2, 81, E_UNEXPECTED, 0, 0},
        {0, 1, 0, S_OK, 0, 16},
        {2, 2, 0, E_POINTER, 0, 0},   // no second function block
        {3, 1, 0, E_INVALIDARG, 0, 0},
    };
    for (const auto& row : rows) {
        BYTE s = 0;
        BYTE i = 0;
        EXPECT_EQ(directory.ToSlotIndex(row.blockClass, row.instance, row.relative, &s, &i), row.answer)
            << int(row.blockClass) << "," << row.instance << " " << int(row.relative);
        if (row.answer == S_OK) {
            EXPECT_EQ(s, row.slot);
            EXPECT_EQ(i, row.index);
        }
    }
    BYTE s = 0;
    EXPECT_EQ(directory.ToSlotIndex(1, 1, 0, &s, nullptr), E_INVALIDARG);
}

TEST(BlockDirectory, HostileDirectoriesAreRefusedAndLeaveItUnread)
{
    const struct {
        const char* what;
        void (*spoil)(FakeSlot1&);
    } rows[] = {
        {"a 10-byte header", [](FakeSlot1& s) { s.reads[0].resize(10); }},
        {"an entry read of no bytes", [](FakeSlot1& s) { s.reads[1].clear(); }},
        {"an entry read that is not whole entries", [](FakeSlot1& s) { s.reads[1].pop_back(); }},
        {"more entries than announced", [](FakeSlot1& s) { s.reads[0][7] = 5; }},
        {"entries that would need indexes past 255",
         [](FakeSlot1& s) {
             s.reads[0][6] = 0xFF;  // some 65,000 entries, 4 at each index from 250 on
             s.reads[0][9] = 250;
             for (int i = 250; i < 256; ++i)
                 s.reads[i] = std::vector<BYTE>(4, 1);
         }},
        {"position 0", [](FakeSlot1& s) { s.reads[1][1] = 0; }},
        {"fewer than three classes announced", [](FakeSlot1& s) { s.reads[0][11] = 2; }},
        {"a block entry beyond the entries read", [](FakeSlot1& s) { s.reads[1][11] = 9; }},
        {"an entry read that fails", [](FakeSlot1& s) { s.reads.erase(1); }},
    };
    for (const auto& row : rows) {
        FakeSlot1 slot = K7140Like(28);
        row.spoil(slot);
        BlockDirectory directory;
        EXPECT_FALSE(SUCCEEDED(directory.Read(slot.Fn()))) << row.what;
        EXPECT_FALSE(directory.IsRead()) << row.what;
        EXPECT_TRUE(directory.Blocks(0).empty() && directory.Blocks(1).empty() && directory.Blocks(2).empty()) << row.what;
    }
}

TEST(BlockDirectory, ARefusedReadKeepsNoBlocksOfAnEarlierOne)
{
    FakeSlot1 slot = K7140Like(28);
    BlockDirectory directory;
    ASSERT_EQ(directory.Read(slot.Fn()), S_OK);
    slot.reads[0].resize(10);
    EXPECT_EQ(directory.Read(slot.Fn()), E_FAIL);
    EXPECT_FALSE(directory.IsRead());
    EXPECT_TRUE(directory.Blocks(1).empty());
}

}  // namespace
}  // namespace k7140::test
