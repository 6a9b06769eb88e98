// The catalogue's relation expressions at work: unit conversions after a new unit,
// availability of carried parameters and their write records, and the channel lists.
#include <algorithm>
#include <set>

#include "comm/write_helper_id.h"
#include "catalogue/device_rule_hooks.h"
#include "catalogue/relation_rules.h"
#include "dataset/relation_test_support.h"

namespace k7140::test {
namespace {

constexpr ULONG kBias1 = 435;
constexpr ULONG kBias2 = 438;
// The values that stand in the primary value unit (code 64 of 420's relation), the limits
// (set by the device rules) and the biases (differences) aside.
constexpr ULONG kConvertedByUnit[] = {457, 460, 463, 466, 474};
constexpr ULONG kLimits[] = {441, 443, 489, 491};
constexpr ULONG kUnitTargets[] = {435, 438, 441, 443, 457, 460, 463, 466, 474, 489, 491};
constexpr ULONG kFunc1Unit = 877;
constexpr ULONG kFunc1Hysteresis = 893;
constexpr ULONG kFunc1Scales[] = {874, 876};
constexpr ULONG kFunc1Limits[] = {896, 899, 902, 905};

std::u16string TextOf(const VARIANT& value)
{
    return value.vt == VT_BSTR ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : std::u16string();
}

// The numbers of a text after `start` up to its ")": "vs(480,4,481,4)" gives 480, 4, 481, 4.
std::vector<ULONG> NumbersAfter(const std::u16string& text, std::u16string_view start)
{
    std::vector<ULONG> numbers;
    const std::size_t at = text.find(start);
    if (at == std::u16string::npos)
        return numbers;
    ULONG number = 0;
    bool digits = false;
    for (std::size_t i = at + start.size(); i < text.size() && text[i] != u')'; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            number = number * 10 + static_cast<ULONG>(text[i] - u'0');
            digits = true;
        } else if (digits) {
            numbers.push_back(number);
            number = 0;
            digits = false;
        }
    }
    if (digits)
        numbers.push_back(number);
    return numbers;
}

class RelationCatalogueRulesTest : public RelationCatalogueTest {
protected:
    std::set<ULONG> Refreshed()
    {
        const std::vector<ULONG> ids = dtm->NotifiedIds(9986);
        return std::set<ULONG>(ids.begin(), ids.end());
    }
    // The write record that carries a parameter, 0 when none does.
    ULONG WriteRecordOf(ULONG id)
    {
        const std::u16string address = TextOf(Record(id).address);
        ULONG record = 0;
        if (address.starts_with(u"v") && SUCCEEDED(GetWriteHelperId(address, &record)))
            return record;
        return 0;
    }
    // Every code-16 target of the catalogue's relation expressions.
    std::set<ULONG> AvailabilityTargets()
    {
        std::set<ULONG> targets;
        for (const ParameterRecord& record : dtm->ParameterData().Records()) {
            const std::vector<ULONG> pairs = NumbersAfter(TextOf(record.relation), u"relation(");
            for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
                if (pairs[i] == 16)
                    targets.insert(pairs[i + 1]);
        }
        return targets;
    }
};

TEST_F(RelationCatalogueRulesTest, KelvinAddsToTheValuesButNotToBiasesOrLimits)
{
    for (ULONG id : kConvertedByUnit)
        Put(id, 10.0);
    Put(kBias1, 2.0);
    Put(kBias2, 0.0);
    ClearSeen();
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1000));
    for (ULONG id : kConvertedByUnit)
        EXPECT_NEAR(283.15, Value(id), 1e-4) << id;
    EXPECT_EQ(2.0, Value(kBias1)) << "a bias is a difference: K and °C degrees are the same";
    EXPECT_EQ(0.0, Value(kBias2));
    EXPECT_NEAR(73.15, Value(443), 1e-4) << "the limits come from the sensor type, converted once";
    EXPECT_NEAR(1123.15, Value(441), 1e-4);
    const std::set<ULONG> refreshed = Refreshed();
    for (ULONG id : kUnitTargets)
        EXPECT_TRUE(refreshed.count(id)) << "every target is shown again, converted or not: " << id;

    // Once converted, a Config evaluates the relation again without converting again.
    ClearSeen();
    ASSERT_EQ(S_OK, dtm->ApplyAllRelations());
    RunDeviceRuleChains(access.Get());
    EXPECT_NEAR(283.15, Value(457), 1e-4);
    EXPECT_TRUE(dtm->audits.empty());
}

TEST_F(RelationCatalogueRulesTest, FahrenheitScalesTheBiasesAndConvertsTheValues)
{
    for (ULONG id : kConvertedByUnit)
        Put(id, 10.0);
    Put(kBias1, 2.0);
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1002));
    for (ULONG id : kConvertedByUnit)
        EXPECT_NEAR(50.0, Value(id), 1e-4) << id;
    EXPECT_NEAR(3.6, Value(kBias1), 1e-5);
    EXPECT_EQ(-328.0, Value(443));
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1000));
    EXPECT_NEAR(2.0, Value(kBias1), 1e-5);
    EXPECT_NEAR(283.15, Value(457), 1e-3);
}

TEST_F(RelationCatalogueRulesTest, FromATemperatureToAVoltageNothingConvertsButEverythingIsShownAgain)
{
    for (ULONG id : kConvertedByUnit)
        Put(id, 10.0);
    Put(kBias1, 2.0);
    ClearSeen();
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1240));
    for (ULONG id : kConvertedByUnit)
        EXPECT_EQ(10.0, Value(id)) << id;
    EXPECT_EQ(2.0, Value(kBias1));
    const std::set<ULONG> refreshed = Refreshed();
    for (ULONG id : kUnitTargets)
        EXPECT_TRUE(refreshed.count(id)) << id;
    for (ULONG id : kLimits)
        EXPECT_LE(Value(id), 0.1 + 1e-6) << "the limits of the linearization-free range in V: " << id;
}

TEST_F(RelationCatalogueRulesTest, OutputScaleUnitConvertsScalesAndLimitsButNotTheHysteresis)
{
    for (ULONG id : kFunc1Scales)
        Put(id, 100.0);
    for (ULONG id : kFunc1Limits)
        Put(id, 50.0);
    Put(kFunc1Hysteresis, 5.0);
    ASSERT_EQ(S_OK, Store(kFunc1Unit, 1000));
    for (ULONG id : kFunc1Scales)
        EXPECT_NEAR(373.15, Value(id), 1e-3) << id;
    for (ULONG id : kFunc1Limits)
        EXPECT_NEAR(323.15, Value(id), 1e-3) << id;
    EXPECT_EQ(5.0, Value(kFunc1Hysteresis));
}

TEST_F(RelationCatalogueRulesTest, ACarriedParametersAvailabilityFlipsItsWriteRecord)
{
    const ULONG record = WriteRecordOf(kBias2);
    ASSERT_NE(0u, record);
    ASSERT_EQ(S_OK, Store(kSensorMeasType, 0));
    EXPECT_TRUE(Available(kBias2));
    EXPECT_TRUE(Available(record));
    ASSERT_EQ(S_OK, Store(kSensorMeasType, 220));
    EXPECT_FALSE(Available(kBias2));
    EXPECT_FALSE(Available(record)) << "left out of the download";
    EXPECT_TRUE(Available(WriteRecordOf(kBias1))) << "sensor 1's bias stays";
}

TEST_F(RelationCatalogueRulesTest, EveryParameterAWriteRecordCarriesFallsUnderItsTargetsRule)
{
    // The write record follows the availability of the target that names it; the other
    // parameters it carries must never be available when it is not, nor the other way round.
    struct Carried {
        ULONG target;
        ULONG other;
    };
    std::vector<Carried> carried;
    for (ULONG target : AvailabilityTargets()) {
        const ULONG record = WriteRecordOf(target);
        if (record == 0)
            continue;
        // The element list holds pairs of a parameter id and its byte count.
        const std::vector<ULONG> elements = NumbersAfter(TextOf(Record(record).address), u"vs(");
        for (std::size_t i = 0; i + 1 < elements.size(); i += 2) {
            if (elements[i] != target)
                carried.push_back({target, elements[i]});
        }
    }
    ASSERT_GT(carried.size(), 50u);
    const double units[] = {1001, 1281, 1342, 1243};
    const double types[] = {0, 1, 102, 134, 240, 241, 242, 245};
    unsigned seed = 7;
    auto pick = [&seed](std::size_t count) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % count;
    };
    for (int state = 0; state < 80; ++state) {
        Put(kPrimaryValueUnit, units[pick(4)]);
        Put(kSensorMeasType, pick(2) == 0 ? 0 : 220);
        Put(kLinType1, types[pick(8)]);
        Put(kLinType2, types[pick(8)]);
        Put(kRjType, static_cast<double>(pick(5)));
        Put(kSensorConnection1, static_cast<double>(pick(3)));
        Put(kSensorConnection2, static_cast<double>(pick(2)));
        Put(kCustomTcPolyCount, 1.0 + static_cast<double>(pick(5)));
        Put(kCustomRtdPolyCount, 1.0 + static_cast<double>(pick(5)));
        Put(kTableActualNumber, 10.0 + static_cast<double>(pick(41)));
        for (const Carried& c : carried) {
            bool targetApplies = false, otherApplies = false;
            const bool target = IsParameterAvailable(access.Get(), c.target, &targetApplies);
            const bool other = IsParameterAvailable(access.Get(), c.other, &otherApplies);
            ASSERT_TRUE(otherApplies) << c.other << " travels with " << c.target << " but has no availability rule";
            ASSERT_EQ(target, other) << c.other << " travels with " << c.target << " in state " << state;
        }
    }
}

TEST_F(RelationCatalogueRulesTest, TheChannelsOfferSensorTwoWhileItIsUsed)
{
    ASSERT_EQ(S_OK, Store(kSensorMeasType, 0));
    EXPECT_EQ((std::vector<LONG>{281, 283, 284, 342}), ListValues(882));
    EXPECT_EQ((std::vector<LONG>{281, 283, 284, 342}), ListValues(1000));
    ASSERT_EQ(S_OK, Store(kSensorMeasType, 220));
    EXPECT_EQ((std::vector<LONG>{281, 283, 342}), ListValues(882));
    EXPECT_EQ(u"342;Internal Temperature", Texts(Record(1000).enumTexts).back());
}

}  // namespace
}  // namespace k7140::test
