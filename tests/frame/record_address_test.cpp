// The frame's own reader of DP-V1 record addresses: the forms the K71.40 catalogue writes,
// the forms the grammar allows beyond them, and texts that must not be taken.
#include <gtest/gtest.h>

#include "lib/record_address.h"

namespace frame {
namespace {

TEST(RecordAddressTest, ReadsBlockAddressedRecordsWithTheirElements)
{
    const auto read = ReadRecordAddress(u"drb(0,1)i(0)l(20)vs(302,1,304,1,305,1,306,1,307,4,308,2,309,2,310,2,311,1,312,2,313,2,314,1)");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->write);
    EXPECT_TRUE(read->blockAddressed);
    EXPECT_EQ(0, read->blockClass);
    EXPECT_EQ(1u, read->instance);
    EXPECT_EQ(0, read->index);
    EXPECT_EQ(20u, read->length);
    ASSERT_EQ(12u, read->elements.size());
    EXPECT_EQ(307u, read->elements[4].id);
    EXPECT_EQ(4u, read->elements[4].size);
    EXPECT_EQ(0xFFFFFFFFu, read->elements[4].mask);

    const auto write = ReadRecordAddress(u"dwb(1,2)i(81)l(8)vs(822,4,825,4)");
    ASSERT_TRUE(write);
    EXPECT_TRUE(write->write);
    EXPECT_EQ(1, write->blockClass);
    EXPECT_EQ(2u, write->instance);
    EXPECT_EQ(81, write->index);
}

TEST(RecordAddressTest, ReadsSlotAddressesFillersAndBitFields)
{
    const auto slot = ReadRecordAddress(u"drs(3)i(200)l(3)vs(n255,1,9,2)");
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->blockAddressed);
    EXPECT_EQ(3, slot->slot);
    EXPECT_EQ(200, slot->index);
    ASSERT_EQ(2u, slot->elements.size());
    EXPECT_EQ(0u, slot->elements[0].id);
    EXPECT_EQ(255, slot->elements[0].filler);
    EXPECT_EQ(9u, slot->elements[1].id);

    // Bit fields share their byte, so their sizes need not add up to the length.
    const auto bits = ReadRecordAddress(u"dws(2)i(7)l(1)vb(10,1,240,11,1,15)");
    ASSERT_TRUE(bits);
    EXPECT_TRUE(bits->bitFields);
    ASSERT_EQ(2u, bits->elements.size());
    EXPECT_EQ(240u, bits->elements[0].mask);
    EXPECT_EQ(15u, bits->elements[1].mask);

    const auto empty = ReadRecordAddress(u"drs(1)i(1)l(0)vs()");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->elements.empty());
}

TEST(RecordAddressTest, RefusesWhatTheGrammarDoesNotAllow)
{
    const char16_t* refused[] = {
        u"",
        u"vr(201)w(202)",                           // a carried parameter, no record
        u"rb(0,1)i(2)l(32)vs(317,32)",              // without "d"
        u"dxb(0,1)i(2)l(32)vs(317,32)",             // neither read nor write
        u"drb(0,1)i(2)vs(317,32)",                  // no length
        u"drb(0,1)l(32)vs(317,32)",                 // no index
        u"drb(0,1)i(2)l(32)",                       // no element list
        u"drb(0,1)i(2)l(32)vs(317,31)",             // sizes short of the length
        u"drb(0,1)i(2)l(32)vs(317,32,318)",         // an id without its size
        u"drb(0,1)i(2)l(32)vs(317,32)x",            // text left over
        u"drb(0,1)i(256)l(1)vs(5,1)",               // index beyond a byte
        u"drs(256)i(2)l(1)vs(5,1)",                 // slot beyond a byte
        u"drb(3000000000000,1)i(2)l(1)vs(5,1)",     // a number beyond 32 bits
        u"drb(0,1)i(-2)l(1)vs(5,1)",                // signed
        u"dws(2)i(7)l(1)vb(10,1,0)",                // a bit field without bits
        u"dws(2)i(7)l(1)vb(10,1)",                  // a bit field without its mask
    };
    for (const char16_t* text : refused)
        EXPECT_FALSE(ReadRecordAddress(text)) << std::string(std::u16string_view(text).begin(), std::u16string_view(text).end());
}

}  // namespace
}  // namespace frame
