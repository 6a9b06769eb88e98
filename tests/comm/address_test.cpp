// Reading address expressions: the record address forms, the records a carried parameter
// names, the element lists, one element's bytes out of a record, and a write record's bytes.
#include <gtest/gtest.h>

#include <map>

#include "comm/address_expression.h"
#include "comm/comm_values.h"
#include "comm/element_bytes.h"
#include "comm/write_record.h"

namespace k7140::test {
namespace {

std::u16string Repeat(const std::u16string& text, int times)
{
    std::u16string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

TEST(RecordAddress, ReadAndWriteForms)
{
    const struct {
        const char16_t* expression;
        RecordDirection direction;
        HRESULT answer;
        RecordAddress address;
    } rows[] = {
        {u"drb(1,2)i(13)l(24)vs(200,4,215,4)", RecordDirection::Read, S_OK, {true, 0, 1, 2, 13, 24}},
        {u"drs(3)i(40)l(5)vs(868,4,870,1)", RecordDirection::Read, S_OK, {false, 3, 0, 0, 40, 5}},
        {u"dwb(0,1)i(2)l(32)vs(317,32)", RecordDirection::Write, S_OK, {true, 0, 0, 1, 2, 32}},
        {u"dws(300)i(258)l(2)vs(1,2)", RecordDirection::Write, S_OK, {false, 44, 0, 0, 2, 2}},  // low 8 bits
        {u"drb(1,2)i(13)l(24)", RecordDirection::Read, S_OK, {true, 0, 1, 2, 13, 24}},  // no list needed
        {u"dwb(0,1)i(2)l(32)vs(317,32)", RecordDirection::Read, E_FAIL, {}},   // write form read as a read
        {u"drb(0,1)i(0)l(20)vs(302,1)", RecordDirection::Write, E_FAIL, {}},
        {u"drb(1)i(13)l(24)", RecordDirection::Read, E_FAIL, {}},              // block without instance
        {u"drb(1,2)x(13)l(24)", RecordDirection::Read, E_FAIL, {}},
        {u"drb(1,2)i(13)", RecordDirection::Read, E_FAIL, {}},                 // length missing
        {u"vr(201)w(202)", RecordDirection::Read, E_FAIL, {}},
        {u"", RecordDirection::Read, E_FAIL, {}},
    };
    for (const auto& row : rows) {
        RecordAddress parsed;
        ASSERT_EQ(ParseRecordAddress(row.expression, row.direction, &parsed), row.answer) << Narrow(row.expression);
        if (row.answer != S_OK)
            continue;
        EXPECT_EQ(parsed.blockLocation, row.address.blockLocation) << Narrow(row.expression);
        EXPECT_EQ(parsed.slot, row.address.slot) << Narrow(row.expression);
        EXPECT_EQ(parsed.blockClass, row.address.blockClass) << Narrow(row.expression);
        EXPECT_EQ(parsed.instance, row.address.instance) << Narrow(row.expression);
        EXPECT_EQ(parsed.index, row.address.index) << Narrow(row.expression);
        EXPECT_EQ(parsed.length, row.address.length) << Narrow(row.expression);
    }
}

TEST(RecordAddress, RecordsOfACarriedParameter)
{
    const struct {
        const char16_t* expression;
        HRESULT readAnswer;
        LONG read;
        HRESULT writeAnswer;
        LONG write;
    } rows[] = {
        {u"vr(201)w(202)", S_OK, 201, S_OK, 202},
        {u"vr(303)", S_OK, 303, E_FAIL, 0},
        {u"vw(9)r(8)", S_OK, 8, S_OK, 9},
        {u"vr(1)r(2)", S_OK, 2, E_FAIL, 0},  // the last one named wins
        {u"v", E_FAIL, 0, E_FAIL, 0},
        {u"", E_FAIL, 0, E_FAIL, 0},
    };
    for (const auto& row : rows) {
        LONG id = -1;
        EXPECT_EQ(GetReadRecordId(row.expression, &id), row.readAnswer) << Narrow(row.expression);
        if (row.readAnswer == S_OK) {
            EXPECT_EQ(id, row.read) << Narrow(row.expression);
        }
        EXPECT_EQ(GetWriteRecordId(row.expression, &id), row.writeAnswer) << Narrow(row.expression);
        if (row.writeAnswer == S_OK) {
            EXPECT_EQ(id, row.write) << Narrow(row.expression);
        }
    }
    EXPECT_EQ(GetReadRecordId(u"vr(1)", nullptr), E_POINTER);
}

TEST(ElementList, ValueListsAsParallelHexadecimalTexts)
{
    const struct {
        const char16_t* expression;
        unsigned count;
        const char16_t* ids;
        const char16_t* sizes;
        const char16_t* constants;
        const char16_t* masks;
    } rows[] = {
        {u"drb(1,2)i(13)l(24)vs(200,4,215,4,220,4,228,4,234,4,240,4)", 6,
         u"000000C8000000D7000000DC000000E4000000EA000000F0",
         u"000000040000000400000004000000040000000400000004", u"000000000000",
         u"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {u"dws(1)i(2)l(3)vs(n255,1,317,2)", 2, u"000000000000013D", u"0000000100000002", u"FF00",
         u"FFFFFFFFFFFFFFFF"},
        {u"drs(1)i(2)l(1)vb(5,1,240,6,1,15)", 2, u"0000000500000006", u"0000000100000001", u"0000",
         u"000000F00000000F"},
        {u"drs(1)i(2)l(1)vb(5,1,240)junk,7,1,1", 1, u"00000005", u"00000001", u"00", u"000000F0"},
        {u"drs(1)i(2)l(2)vs(7,2,8)", 1, u"00000007", u"00000002", u"00", u"FFFFFFFF"},  // a half pair is left
    };
    for (const auto& row : rows) {
        ElementListText list;
        ASSERT_EQ(ParseValueList(row.expression, &list), S_OK) << Narrow(row.expression);
        EXPECT_EQ(list.count, row.count) << Narrow(row.expression);
        EXPECT_EQ(list.ids, row.ids) << Narrow(row.expression);
        EXPECT_EQ(list.sizes, row.sizes) << Narrow(row.expression);
        EXPECT_EQ(list.constants, row.constants) << Narrow(row.expression);
        EXPECT_EQ(list.masks, row.masks) << Narrow(row.expression);
    }
    ElementListText list;
    EXPECT_EQ(ParseValueList(u"drs(1)i(2)l(3)", &list), E_FAIL);
    EXPECT_EQ(ParseValueList(u"vr(303)", &list), E_FAIL);

    std::vector<RecordElement> elements;
    ASSERT_EQ(ParseValueList(u"dws(1)i(2)l(3)vs(n255,1,317,2)", &list), S_OK);
    ASSERT_EQ(DecodeElementList(list, &elements), S_OK);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].id, 0u);
    EXPECT_EQ(elements[0].constant, 0xFF);
    EXPECT_EQ(elements[1].id, 317u);
    EXPECT_EQ(elements[1].size, 2u);
    list.masks.resize(8);  // shorter than its count
    EXPECT_EQ(DecodeElementList(list, &elements), E_UNEXPECTED);
}

TEST(ElementBytes, WholeBytesAndBitFields)
{
    const std::vector<BYTE> data = {0x42, 0x48, 0x00, 0x00, 0x80, 0xB5};
    const struct {
        const char* what;
        std::size_t offset;
        ULONG length;
        ULONG mask;
        const char16_t* text;
        std::size_t next;
    } rows[] = {
        {"four whole bytes", 0, 4, 0xFFFFFFFF, u"42480000", 4},
        {"one whole byte", 4, 1, 0xFFFFFFFF, u"80", 5},
        {"past the end: as far as the data goes", 4, 4, 0xFFFFFFFF, u"80B5", 8},
        {"high nibble: the offset stays for the low one", 5, 1, 0xF0, u"0B", 5},
        {"low nibble: then it moves on", 5, 1, 0x0F, u"05", 6},
        {"bits 3 to 5", 5, 1, 0x38, u"06", 5},
        {"bits over two bytes", 4, 2, 0x0FF0, u"000B", 5},
        {"a field beyond the data is taken whole", 5, 2, 0x00F0, u"B5", 7},
        {"a mask over the element's bytes and beyond", 4, 2, 0x00FFFF00, u"0080", 5},
    };
    for (const auto& row : rows) {
        std::size_t offset = row.offset;
        std::u16string text;
        EXPECT_EQ(ExtractElementBytes(data, &offset, row.length, row.mask, &text), S_OK) << row.what;
        EXPECT_EQ(text, row.text) << row.what;
        EXPECT_EQ(offset, row.next) << row.what;
    }
}

// A mask whose lowest bit lies above the element's own bytes would take the offset back
// before the element: the element is refused and the offset stays where it was.
TEST(ElementBytes, AMaskWhollyAboveTheElementIsRefused)
{
    const std::vector<BYTE> data = {0x42, 0x48, 0x00, 0x00, 0x80, 0xB5};
    const struct {
        const char* what;
        std::size_t offset;
        ULONG length;
        ULONG mask;
    } rows[] = {
        {"one byte, the next byte's bits", 0, 1, 0x0000FF00},
        {"two bytes, the top byte of four", 0, 2, 0xFF000000},
        {"three bytes, the top byte", 2, 3, 0xFF000000},
        {"also where the data runs short", 5, 2, 0xFFFF0000},
    };
    for (const auto& row : rows) {
        std::size_t offset = row.offset;
        std::u16string text = u"unchanged";
        EXPECT_EQ(ExtractElementBytes(data, &offset, row.length, row.mask, &text), E_INVALIDARG) << row.what;
        EXPECT_EQ(offset, row.offset) << row.what;
        EXPECT_EQ(text, u"unchanged") << row.what;
    }
}

TEST(WriteRecord, ExactAndPaddedFits)
{
    std::map<ULONG, ScopedVariant> values;
    values[1].Set(u"ABC");
    values[2].Set(static_cast<USHORT>(258));
    values[3].Set(static_cast<BYTE>(7));
    const ElementValueFn valueOf = [&values](ULONG id, VARIANT* value) {
        const auto it = values.find(id);
        return it == values.end() ? E_INVALIDARG : VariantCopy(value, it->second.ptr());
    };
    const struct {
        const char* what;
        std::vector<RecordElement> elements;
        LONG length;
        WriteRecordFit fit;
        HRESULT answer;
        std::u16string hex;
    } rows[] = {
        {"a 32-byte text padded with blanks", {{1, 32}}, 32, WriteRecordFit::Padded, S_OK, u"414243" + Repeat(u"20", 29)},
        {"the same record exactly: refused", {{1, 32}}, 32, WriteRecordFit::Exact, E_UNEXPECTED, u""},
        {"258 into one byte keeps the first", {{2, 1}}, 1, WriteRecordFit::Padded, S_OK, u"01"},
        {"258 into one byte exactly: refused", {{2, 1}}, 1, WriteRecordFit::Exact, E_UNEXPECTED, u""},
        {"a number padded with zeros", {{3, 2}}, 2, WriteRecordFit::Padded, S_OK, u"0700"},
        {"a filler is one byte whatever its size", {{0, 4, 0x5A}, {3, 1}}, 2, WriteRecordFit::Exact, S_OK, u"5A07"},
        {"elements that miss the length", {{3, 1}}, 2, WriteRecordFit::Exact, E_UNEXPECTED, u""},
        {"a padded record is not held to its length", {{3, 1}}, 2, WriteRecordFit::Padded, S_OK, u"07"},
        {"an element longer than any record", {{3, 256}}, 256, WriteRecordFit::Padded, E_UNEXPECTED, u""},
        {"a value that cannot be read", {{9, 1}}, 1, WriteRecordFit::Padded, E_INVALIDARG, u""},
    };
    for (const auto& row : rows) {
        std::u16string hex = u"untouched";
        EXPECT_EQ(AssembleWriteRecord(row.elements, row.length, row.fit, valueOf, &hex), row.answer) << row.what;
        EXPECT_EQ(hex, row.answer == S_OK ? row.hex : u"untouched") << row.what;
    }
}

}  // namespace
}  // namespace k7140::test
