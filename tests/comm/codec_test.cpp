// The byte-string codec of the DP-V1 documents, the GUID texts that name requests, the
// matching of answers to requests and connections, and the request information.
#include <gtest/gtest.h>

#include <set>

#include "comm/comm_values.h"
#include "comm/device_value_decoding.h"
#include "comm/guid_string.h"
#include "comm/identifier_match.h"
#include "comm/request_info.h"
#include "comm/value_bytes.h"
#include "xml/variant_equal.h"

namespace k7140::test {
namespace {

ScopedVariant Typed(VARTYPE vt, double number)
{
    ScopedVariant value(number);
    VariantChangeType(value.AsInput(), value.ptr(), 0, vt);
    return value;
}

TEST(FormatValueBytes, EachTypeGivesItsBigEndianBytes)
{
    ScopedVariant noon;
    noon.SetDate(0.5 + (30 * 60 + 15) / 86400.0);  // 12:30:15
    ScopedVariant dated;
    dated.SetDate(36526.25);  // 1 January 2000, 06:00: the date is dropped
    ScopedVariant trueBool(true);
    ScopedVariant oddTrue(static_cast<LONG>(1), VT_BOOL);  // any non-zero boolean is true
    const struct {
        const char* what;
        ScopedVariant value;
        const char16_t* hex;
    } rows[] = {
        {"UI1", Typed(VT_UI1, 0xAB), u"AB"},
        {"I1", Typed(VT_I1, -1), u"FF"},
        {"UI2 258", Typed(VT_UI2, 258), u"0102"},
        {"I2", Typed(VT_I2, -2), u"FFFE"},
        {"I4", Typed(VT_I4, -1), u"FFFFFFFF"},
        {"UI4", Typed(VT_UI4, 0x01020304), u"01020304"},
        {"R4 1.5", Typed(VT_R4, 1.5), u"3FC00000"},
        {"R8 1.5", Typed(VT_R8, 1.5), u"3FF8000000000000"},
        {"BOOL true", std::move(trueBool), u"FFFF"},
        {"BOOL 1", std::move(oddTrue), u"FFFF"},
        {"BOOL false", ScopedVariant(false), u"0000"},
        {"DATE 12:30:15", std::move(noon), u"02AEDFD8"},
        {"DATE 06:00 with a date", std::move(dated), u"01499700"},
        {"text A degree", ScopedVariant(u"A\u00B0"), u"41B0"},
        {"text euro (1252: 80)", ScopedVariant(u"\u20AC"), u"80"},
        {"text without a 1252 form", ScopedVariant(u"\u4E2Dz"), u"3F7A"},
        {"empty text", ScopedVariant(u""), u""},
        {"bytes", Bytes({0x00, 0x0A, 0xFF}), u"000AFF"},
        {"no bytes", Bytes({}), u""},
        {"a type the device lacks", ScopedVariant(static_cast<LONG>(1), VT_ERROR), u""},
        {"empty", ScopedVariant(), u""},
    };
    for (const auto& row : rows) {
        ScopedBstr hex;
        ASSERT_EQ(FormatValueBytes(row.value.Get(), hex.Receive()), S_OK) << row.what;
        EXPECT_EQ(hex.View(), std::u16string_view(row.hex)) << row.what;
    }
}

TEST(FormatValueBytes, ByteArraysOfOneDimensionOnly)
{
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    ScopedVariant square(SafeArrayCreate(VT_UI1, 2, bounds));
    ScopedBstr hex;
    EXPECT_EQ(FormatValueBytes(square.Get(), hex.Receive()), E_INVALIDARG);
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ARRAY | VT_UI1;
    EXPECT_EQ(FormatValueBytes(missing, hex.Receive()), E_UNEXPECTED);
    EXPECT_EQ(FormatValueBytes(missing, static_cast<BSTR*>(nullptr)), E_POINTER);
}

// What the DTM writes, the device's value decoding reads back as the same value.
TEST(FormatValueBytes, RoundTripsThroughTheDeviceValueDecoding)
{
    const SYSTEMTIME time{1984, 1, 0, 1, 6, 15, 30, 0};  // a time of day: its date is 1 January 1984
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&time, &date));
    ScopedVariant quarterPast;
    quarterPast.SetDate(date);
    const struct {
        const char* what;
        ScopedVariant value;
    } rows[] = {
        {"UI1", Typed(VT_UI1, 200)},
        {"I1", Typed(VT_I1, -100)},
        {"I2", Typed(VT_I2, -30000)},
        {"UI2", Typed(VT_UI2, 65000)},
        {"BOOL", ScopedVariant(true)},
        {"I4", Typed(VT_I4, -2000000000)},
        {"UI4", Typed(VT_UI4, 4000000000.0)},
        {"R4", Typed(VT_R4, 10.56)},
        {"R8", Typed(VT_R8, -1.0e-300)},
        {"DATE", std::move(quarterPast)},
        {"text of Windows-1252", ScopedVariant(u"A\u00B0\u20ACz \u00B5V")},
        {"bytes", Bytes({0x00, 0x7F, 0x80, 0xFF})},
    };
    for (const auto& row : rows) {
        ScopedBstr hex;
        ASSERT_EQ(FormatValueBytes(row.value.Get(), hex.Receive()), S_OK) << row.what;
        ScopedVariant back;
        ASSERT_EQ(DecodeDeviceValueBytes(hex.Get(), row.value.type(), back.Receive()), S_OK) << row.what;
        EXPECT_EQ(back.type(), row.value.type()) << row.what;
        EXPECT_TRUE(IsVariantEqual(row.value.Get(), back.Get())) << row.what;
        ScopedBstr again;
        ASSERT_EQ(FormatValueBytes(back.Get(), again.Receive()), S_OK) << row.what;
        EXPECT_EQ(again.View(), hex.View()) << row.what;
    }
}

TEST(HexTextToBytes, PairsOfDigitsInEitherCase)
{
    const struct {
        const char16_t* text;
        unsigned capacity;
        int answer;
        std::vector<BYTE> bytes;
    } rows[] = {
        {u"0a1B", 4, 2, {0x0A, 0x1B}},
        {u"", 4, 0, {}},
        {u"0A1", 4, -1, {}},      // odd
        {u"0G", 4, -1, {}},       // not a digit
        {u"000000", 2, -1, {}},   // more than the capacity
        {u"FFFF", 2, 2, {0xFF, 0xFF}},
    };
    for (const auto& row : rows) {
        BYTE buffer[4] = {0x55, 0x55, 0x55, 0x55};
        ScopedBstr text(row.text);
        EXPECT_EQ(HexTextToBytes(text.Get(), buffer, row.capacity), row.answer) << Narrow(row.text);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(buffer[i], i < row.bytes.size() ? row.bytes[i] : 0x55) << Narrow(row.text) << " byte " << i;
    }
    EXPECT_EQ(HexTextToBytes(ScopedBstr(u"00").Get(), nullptr, 4), -1);
}

TEST(GuidString, UpperCaseWithoutBracesAndRefusedGenerators)
{
    ScopedBstr text;
    ASSERT_EQ(GuidToString(MakeGuid("{036d1499-387b-11d4-86e1-00e0987270b9}"), text.Receive()), S_OK);
    EXPECT_EQ(text.View(), u"036D1499-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(GuidToString(GUID_NULL, nullptr), E_POINTER);

    std::set<std::u16string> seen;
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(CreateGuidString(text.Receive()), S_OK);
        ASSERT_EQ(text.Length(), 36u);
        EXPECT_EQ(text.View().find_first_of(u"abcdef{}"), std::u16string_view::npos);
        EXPECT_TRUE(seen.insert(std::u16string(text.View())).second);
    }
    // A UUID unique only on this computer is still good; any other refusal is not.
    EXPECT_EQ(CreateGuidString(text.Receive(), [](UUID* uuid) { return UuidCreate(uuid) == RPC_S_OK ? RPC_S_UUID_LOCAL_ONLY : RPC_S_OK; }), S_OK);
    EXPECT_EQ(CreateGuidString(text.Receive(), [](UUID*) { return RPC_S_UUID_NO_ADDRESS; }), E_FAIL);
    EXPECT_EQ(CreateGuidString(nullptr), E_POINTER);
}

TEST(IdentifierMatch, GuidTextsMatchIgnoringCaseAndOnlyAtTheirLength)
{
    const char16_t* id = u"036D1499-387B-11D4-86E1-00E0987270B9";
    const struct {
        const char16_t* other;
        bool same;
    } rows[] = {
        {u"036D1499-387B-11D4-86E1-00E0987270B9", true},
        {u"036d1499-387b-11d4-86e1-00e0987270b9", true},
        {u"{036D1499-387B-11D4-86E1-00E0987270B9}", false},  // braced: 38 characters
        {u"036D1499-387B-11D4-86E1-00E0987270B", false},
        {u"036D1499-387B-11D4-86E1-00E0987270BA", false},
        {u"", false},
        {nullptr, false},
    };
    ScopedBstr mine(id);
    for (const auto& row : rows) {
        ScopedBstr other(row.other);
        EXPECT_EQ(SameInvokeId(mine.Get(), other.Get()), row.same) << (row.other ? Narrow(row.other) : "null");
        EXPECT_EQ(SameInvokeId(other.Get(), mine.Get()), row.same);
        EXPECT_EQ(IsSameCommunicationReference(ScopedVariant(row.other ? row.other : u"").Get(), mine.Get()),
                  row.same && row.other != nullptr);
    }
    // A reference that is not text never matches; nor does one against no kept reference.
    EXPECT_FALSE(IsSameCommunicationReference(ScopedVariant(static_cast<LONG>(5)).Get(), mine.Get()));
    EXPECT_FALSE(IsSameCommunicationReference(ScopedVariant(id).Get(), nullptr));
}

TEST(RequestInfo, PacksAndUnpacksTheThreeElements)
{
    ScopedVariant info;
    ASSERT_EQ(PackRequestInfo(869, Bytes({1, 2}), ScopedVariant(kRequestKindWrite), info.Receive()), S_OK);
    EXPECT_EQ(info.type(), VT_ARRAY | VT_VARIANT);
    ULONG id = 0;
    ScopedVariant value;
    ScopedVariant kind;
    ASSERT_EQ(UnpackRequestInfo(info.Get(), &id, value.Receive(), kind.Receive()), S_OK);
    EXPECT_EQ(id, 869u);
    EXPECT_EQ(HexOf(value.Get()), u"0102");
    EXPECT_EQ(kind.type(), VT_I4);
    EXPECT_EQ(kind.Get().lVal, kRequestKindWrite);

    EXPECT_EQ(UnpackRequestInfo(ScopedVariant().Get(), &id, value.Receive(), kind.Receive()), E_UNEXPECTED);
    EXPECT_EQ(UnpackRequestInfo(ScopedVariant(kDirectReadRequest).Get(), &id, value.Receive(), kind.Receive()),
              E_UNEXPECTED);
    // The id must be VT_UI4.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    LONG first = 0;
    ScopedVariant signedId(static_cast<LONG>(869));
    SafeArrayPutElement(array, &first, signedId.AsInput());
    ScopedVariant wrong(array);
    EXPECT_EQ(UnpackRequestInfo(wrong.Get(), &id, value.Receive(), kind.Receive()), E_FAIL);

    EXPECT_TRUE(IsDirectReadRequest(ScopedVariant(u"___direct read___").Get()));
    EXPECT_FALSE(IsDirectReadRequest(ScopedVariant(u"___Direct read___").Get()));
}

}  // namespace
}  // namespace k7140::test
