// Unit conversion of values and of differences, and the write record named by an address.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "comm/write_helper_id.h"
#include "dataset/unit_conversion.h"

namespace k7140 {
namespace {

struct ConversionCase {
    ULONG from;
    ULONG to;
    float x;
    float expected;
};

TEST(UnitConversionTest, ValuesConvertBetweenEveryPairOfTheirKind)
{
    const ConversionCase cases[] = {
        {1000, 1001, 300.0f, 26.85f},         {1000, 1002, 273.15f, 32.0f},    {1000, 1003, 0.0f, 0.0f},
        {1001, 1000, 0.0f, 273.15f},          {1001, 1002, 100.0f, 212.0f},    {1001, 1003, 0.0f, 491.67f},
        {1002, 1000, 32.0f, 273.15f},         {1002, 1001, 212.0f, 100.0f},    {1002, 1003, 32.0f, 491.67f},
        {1003, 1000, 491.67f, 273.15f},       {1003, 1001, 0.0f, -273.15f},    {1003, 1002, 491.67f, 32.0f},
        {1240, 1243, 1.5f, 1500.0f},          {1240, 1244, 0.002f, 2000.0f},   {1243, 1240, 250.0f, 0.25f},
        {1243, 1244, 2.0f, 2000.0f},          {1244, 1240, 5000.0f, 0.005f},   {1244, 1243, 20.0f, 0.02f},
        {1281, 1284, 1500.0f, 1.5f},          {1284, 1281, 0.1f, 100.0f},
    };
    for (const ConversionCase& c : cases) {
        float value = c.x;
        ASSERT_EQ(S_OK, ConvertUnitValue(c.from, c.to, &value)) << c.from << " -> " << c.to;
        EXPECT_NEAR(c.expected, value, 1e-3f * std::max(1.0f, std::abs(c.expected))) << c.from << " -> " << c.to;
    }
}

TEST(UnitConversionTest, OtherPairsAndAUnitIntoItselfFailAndKeepTheValue)
{
    const std::pair<ULONG, ULONG> refused[] = {
        {1001, 1001}, {1240, 1240}, {1001, 1240}, {1243, 1281}, {1281, 1243}, {1211, 1001}, {1001, 1342}, {0, 1000},
    };
    for (const auto& [from, to] : refused) {
        float value = 12.5f;
        EXPECT_EQ(E_FAIL, ConvertUnitValue(from, to, &value)) << from << " -> " << to;
        EXPECT_EQ(12.5f, value);
        EXPECT_EQ(E_FAIL, ConvertUnitDifference(from, to, &value)) << from << " -> " << to;
        EXPECT_EQ(12.5f, value);
    }
}

TEST(UnitConversionTest, DifferencesOnlyChangeTheirScale)
{
    // A bias of 0 stays 0 and a hysteresis of 5 stays 5 from °C to K; a Fahrenheit degree is
    // 1/1.8 of a Celsius degree.
    const ConversionCase cases[] = {
        {1001, 1000, 0.0f, 0.0f},  {1001, 1000, 5.0f, 5.0f},   {1000, 1001, 5.0f, 5.0f},  {1002, 1003, 9.0f, 9.0f},
        {1003, 1002, 9.0f, 9.0f},  {1001, 1002, 5.0f, 9.0f},   {1000, 1003, 2.0f, 3.6f},  {1002, 1001, 9.0f, 5.0f},
        {1003, 1000, 1.8f, 1.0f},  {1243, 1240, 250.0f, 0.25f}, {1281, 1284, 1500.0f, 1.5f},
    };
    for (const ConversionCase& c : cases) {
        float value = c.x;
        ASSERT_EQ(S_OK, ConvertUnitDifference(c.from, c.to, &value)) << c.from << " -> " << c.to;
        EXPECT_NEAR(c.expected, value, 1e-5f) << c.from << " -> " << c.to;
    }
}

TEST(WriteHelperIdTest, TheWriteRecordOfACarriedParameter)
{
    struct Case {
        const char16_t* address;
        HRESULT result;
        ULONG id;
    };
    const Case cases[] = {
        {u"vr(303)w(304)", S_OK, 304},
        {u"vr(1064)w(1065)", S_OK, 1065},
        {u"vw(7)", S_OK, 7},
        {u"vr(303)", E_FAIL, 0},         // read only: no write record
        {u"", E_FAIL, 0},
        {u"vr(303)w", E_FAIL, 0},        // a "w" without a number after it
        {u"vr(303)w()", E_FAIL, 0},
        {u"vr(303)w(3x4)", E_FAIL, 0},
        {u"vr(303)w(99999999999)", E_FAIL, 0},  // no 32-bit record id
        {u"vr(303)w(304", S_OK, 304},    // the number runs to the end
    };
    for (const Case& c : cases) {
        ULONG id = 0;
        EXPECT_EQ(c.result, GetWriteHelperId(c.address, &id)) << std::u16string_view(c.address).size();
        EXPECT_EQ(c.id, id);
    }
    EXPECT_EQ(E_POINTER, GetWriteHelperId(u"vr(1)w(2)", nullptr));
}

}  // namespace
}  // namespace k7140
