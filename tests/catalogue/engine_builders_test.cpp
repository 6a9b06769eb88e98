// Address and relation expression builders, and reading the expressions back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/expression_builders.h"
#include "catalogue/transfer_record.h"

namespace k7140 {
namespace {

// Checks the builders that compose address and relation expressions, and the parsers that read
// carried and transfer-record addresses back. ReadRecord chains the builders in the order a
// read-record address is built: the block location first, then the index, the length and a "vs"
// element list, and finally the direct-address wrapper. The tests compare built texts with literal
// expectations. They also require the parsers to reject malformed or out-of-range texts.
std::string ReadRecord(LONG blockClass, LONG instance, LONG index, LONG length, std::vector<std::string> entries)
{
    return FormatDirectAddress(FormatReadRecordAddress(FormatBlockLocation(blockClass, instance), index, length,
                                                       FormatElementList("vs", entries)));
}

TEST(ExpressionBuildersTest, ComposeTheCataloguesTexts)
{
    struct Case {
        std::string built;
        std::string expected;
    };
    // Six four-byte elements give the 24 passed as the length, the same sum ElementBytes computes
    // when the address is parsed back.
    const std::vector<std::string> sixFloats = {FormatElementEntry(200, 4), FormatElementEntry(215, 4),
                                                FormatElementEntry(220, 4), FormatElementEntry(228, 4),
                                                FormatElementEntry(234, 4), FormatElementEntry(240, 4)};
    // An element entry is written as an id and then a byte count, exactly as given, so
    // 4294967295,-1 appears unchanged. An empty list or relation still keeps its parentheses.
    const Case cases[] = {
        {FormatElementEntry(4294967295u, -1), "4294967295,-1"},
        {FormatElementList("vs", std::vector<std::string>{"317,32"}), "vs(317,32)"},
        {FormatElementList("vs", std::vector<std::string>{}), "vs()"},
        {ReadRecord(1, 2, 13, 24, sixFloats), "drb(1,2)i(13)l(24)vs(200,4,215,4,220,4,228,4,234,4,240,4)"},
        {FormatDirectAddress(FormatWriteRecordAddress(FormatBlockLocation(0, 1), 2, 32, "vs(317,32)")),
         "dwb(0,1)i(2)l(32)vs(317,32)"},
        {FormatCarriedAddress(FormatReadRecordReference(303), ""), "vr(303)"},
        {FormatCarriedAddress(FormatReadRecordReference(421), FormatWriteRecordReference(422)), "vr(421)w(422)"},
        {FormatRelationExpression(std::vector<UINT>{16, 480}), "relation(16,480)"},
        {FormatRelationExpression(std::vector<UINT>{2, 507, 2, 510, 2, 513, 2, 516}),
         "relation(2,507,2,510,2,513,2,516)"},
        {FormatRelationExpression(std::vector<UINT>{}), "relation()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
}

TEST(TransferRecordTest, ReadsCarriedAddressesBack)
{
    // A carried address names a read record and, optionally, a write record after it.
    auto both = ParseCarriedAddress(u"vr(421)w(422)");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->readRecord, 421u);
    EXPECT_EQ(both->writeRecord, 422u);
    auto readOnly = ParseCarriedAddress(u"vr(345)");
    ASSERT_TRUE(readOnly);
    // writeRecord is empty when no w(...) part follows.
    EXPECT_FALSE(readOnly->writeRecord);
    // Rejected: empty or cut-off texts, an empty number, trailing text, a write part with no read
    // part, a sign, and 4294967296, one past the ULONG range. 4294967295 itself still parses.
    for (std::u16string_view bad : {u"", u"v", u"vr()", u"vr(1)x", u"vw(2)", u"vr(-1)", u"vr(4294967296)", u"r(1)"})
        EXPECT_FALSE(ParseCarriedAddress(bad)) << std::string(bad.begin(), bad.end());
    EXPECT_EQ(ParseCarriedAddress(u"vr(4294967295)")->readRecord, 4294967295u);
}

TEST(TransferRecordTest, ReadsRecordAddressesBack)
{
    // drb marks a read and dwb a write. The pairs after vs are element id and byte count, and 6 ×
    // 4 = 24 matches l(24).
    auto record = ParseTransferRecordAddress(u"drb(1,2)i(13)l(24)vs(200,4,215,4,220,4,228,4,234,4,240,4)");
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->write);
    EXPECT_EQ(record->blockClass, 1);
    EXPECT_EQ(record->instance, 2);
    EXPECT_EQ(record->index, 13u);
    EXPECT_EQ(record->length, 24u);
    ASSERT_EQ(record->elements.size(), 6u);
    EXPECT_EQ(record->elements[5].id, 240);
    EXPECT_EQ(record->ElementBytes(), 24u);
    EXPECT_TRUE(ParseTransferRecordAddress(u"dwb(0,1)i(2)l(32)vs(317,32)")->write);
    // Rejected: a pair without its byte count, a letter other than r or w, a missing close, a
    // missing l(...), trailing text, and ids or numbers above the signed 32-bit range.
    for (std::u16string_view bad : {u"drb(0,1)i(2)l(32)vs(317)", u"dxb(0,1)i(0)l(1)vs(1,1)",
                                    u"drb(0,1)i(2)l(32)vs(317,32", u"drb(0,1)i(2)vs(317,32)",
                                    u"drb(0,1)i(2)l(32)vs(317,32)x", u"drb(0,1)i(0)l(1)vs(4294967295,1)",
                                    u"drb(0,1)i(0)l(1)vs(1,2147483648)", u"drb(2147483648,1)i(0)l(1)vs(1,1)"})
        EXPECT_FALSE(ParseTransferRecordAddress(bad)) << std::string(bad.begin(), bad.end());
}

}  // namespace
}  // namespace k7140
