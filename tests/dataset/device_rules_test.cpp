// The device's consistency rules over the real catalogue: what a store of one of the five
// deciding parameters forces back into range, the sensor limits in the primary value unit,
// and a sweep after which every rule holds and Config's chains have nothing left to do.
#include <cmath>

#include "catalogue/device_rule_hooks.h"
#include "catalogue/relation_rules.h"
#include "dataset/relation_test_support.h"

namespace k7140::test {
namespace {

constexpr ULONG kUpperLimit1 = 441;
constexpr ULONG kLowerLimit1 = 443;
constexpr ULONG kLowerLimit2 = 489;
constexpr ULONG kUpperLimit2 = 491;

bool In(LONG value, LONG low, LONG high) { return value >= low && value <= high; }
bool Temperature(LONG unit) { return In(unit, 1000, 1003); }
bool Tc(LONG type) { return In(type, 128, 140) || type == 240; }
bool Resistance(LONG type) { return In(type, 100, 127) || In(type, 241, 245); }

class DeviceRulesTest : public RelationCatalogueTest {
protected:
    // The rules that do not hold now, written from the device's description (the limits,
    // R4 and R7, are checked by the chains finding nothing to store).
    std::string BrokenRules()
    {
        const LONG unit = Int(kPrimaryValueUnit), meas = Int(kSensorMeasType), type1 = Int(kLinType1),
                   type2 = Int(kLinType2), rj = Int(kRjType), connection1 = Int(kSensorConnection1),
                   connection2 = Int(kSensorConnection2);
        std::string broken;
        if (unit == 1211 && meas != 220)
            broken += " R1";
        if (Temperature(unit) ? type1 <= 1 : !In(type1, 0, 1))
            broken += " R2";
        if (meas != 220 ? (unit == 1342 ? connection1 != 1 : !In(connection1, 0, 1))
                        : (unit == 1342 && !In(connection1, 1, 2)))
            broken += " R3";
        if (In(type1, 0, 1) ? !In(type2, 0, 1) : (Tc(type1) ? !In(type2, 100, 245) : !Resistance(type2)))
            broken += " R5";
        if (Tc(type1) ? !In(connection2, 0, 1)
                      : connection2 != ((Resistance(type2) || unit == 1281 || unit == 1284) ? 0 : 1))
            broken += " R6";
        if (!In(rj, 0, meas == 220 ? 4 : (Tc(type2) ? 3 : 2)))
            broken += " R8";
        return broken;
    }

    // Config's chains on the data set as it is; true when they stored and told nothing.
    bool ChainsFindNothingToDo()
    {
        ClearSeen();
        RunDeviceRuleChains(access.Get());
        return dtm->audits.empty() && dtm->notifications.empty() && dtm->bulkUpdates.empty();
    }

    std::string Where(ULONG id, LONG value)
    {
        return "after " + std::to_string(id) + " = " + std::to_string(value) + " (unit " +
               std::to_string(Int(kPrimaryValueUnit)) + ", types " + std::to_string(Int(kLinType1)) + "/" +
               std::to_string(Int(kLinType2)) + ", measurement " + std::to_string(Int(kSensorMeasType)) + ")";
    }
};

TEST_F(DeviceRulesTest, SensorLimitsStandInThePrimaryValueUnit)
{
    struct Case {
        double unit;
        float low, high;
        double type1After;
    };
    const Case cases[] = {
        {1000, 73.15f, 1123.15f, 102},  // K
        {1002, -328.0f, 1562.0f, 102},  // °F
        {1003, 131.67f, 2021.67f, 102}, // °R
        {1243, 0.0f, 100.0f, 0},        // mV: no sensor type, the linearization-free range
        {1244, 0.0f, 100000.0f, 0},     // µV
        {1240, 0.0f, 0.1f, 0},          // V
        {1284, 0.0f, 0.1f, 0},          // kOhm
        {1001, -200.0f, 850.0f, 102},   // back to °C: a sensor type again
    };
    for (const Case& c : cases) {
        ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, c.unit));
        EXPECT_EQ(c.type1After, Value(kLinType1)) << c.unit;
        EXPECT_NEAR(c.low, Value(kLowerLimit1), 1e-3) << c.unit;
        EXPECT_NEAR(c.high, Value(kUpperLimit1), 1e-3) << c.unit;
        EXPECT_EQ(Value(kLowerLimit1), Value(kLowerLimit2)) << "sensor 2 is of the same type";
        EXPECT_EQ(Value(kUpperLimit1), Value(kUpperLimit2));
    }
    // A thermocouple's own range.
    ASSERT_EQ(S_OK, Store(kLinType1, 134));
    EXPECT_EQ(-180.0, Value(kLowerLimit1));
    EXPECT_EQ(1372.0, Value(kUpperLimit1));
}

TEST_F(DeviceRulesTest, DependentSelectionsAreForcedBackIntoRange)
{
    // Sensor 2 in use: a 4-wire sensor 1 is not possible any more.
    Put(kSensorConnection1, 2);
    ASSERT_EQ(S_OK, Store(kSensorMeasType, 0));
    EXPECT_EQ(0, Int(kSensorConnection1));

    // A thermocouple on sensor 1 allows any sensor on sensor 2, but no "none".
    Put(kLinType2, 0);
    Put(kSensorConnection2, 1);
    ASSERT_EQ(S_OK, Store(kLinType1, 134));
    EXPECT_EQ(102, Int(kLinType2));
    EXPECT_EQ(1, Int(kSensorConnection2)) << "2 or 3 wires both fit a thermocouple";

    // mA: sensor 2 goes, and with it the reference junction's sensor choices stay open.
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1211));
    EXPECT_EQ(220, Int(kSensorMeasType));
    EXPECT_EQ(0, Int(kLinType1));
    EXPECT_EQ("", BrokenRules());

    // A reference junction the second sensor's type no longer allows.
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1001));
    ASSERT_EQ(S_OK, Store(kSensorMeasType, 0));
    ASSERT_EQ(S_OK, Store(kLinType1, 134));
    ASSERT_EQ(S_OK, Store(kLinType2, 134));
    ASSERT_EQ(S_OK, Store(kRjType, 3));
    ASSERT_EQ(S_OK, Store(kLinType2, 102));
    EXPECT_EQ(0, Int(kRjType)) << "a sensor junction needs a thermocouple on sensor 2";
}

TEST_F(DeviceRulesTest, AConsistentDataSetIsLeftAlone)
{
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1000));
    EXPECT_EQ("", BrokenRules());
    EXPECT_TRUE(ChainsFindNothingToDo());
    // The limits are written only when they differ: a store of the same unit writes nothing.
    ClearSeen();
    ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, 1000));
    EXPECT_TRUE(dtm->audits.empty());
}

TEST_F(DeviceRulesTest, HeldChainsRunOnceWhenTheHoldEnds)
{
    ComPtr<IDataSetUpdate> update;
    ASSERT_EQ(S_OK, dtm.As(&update));
    Put(kLinType2, 0);
    update->HoldDependentUpdates(VARIANT_TRUE);
    ASSERT_EQ(S_OK, Store(kLinType1, 134));
    EXPECT_EQ(0, Int(kLinType2)) << "the chains wait";
    EXPECT_EQ(850.0, Value(kUpperLimit1));
    update->HoldDependentUpdates(VARIANT_FALSE);
    EXPECT_EQ(102, Int(kLinType2));
    EXPECT_EQ(1372.0, Value(kUpperLimit1));
    EXPECT_EQ("", BrokenRules());
}

TEST_F(DeviceRulesTest, EveryOfferedValueLeavesEveryRuleHolding)
{
    // Config first, so that the lists are those of the data set's values.
    ASSERT_EQ(S_OK, dtm->ApplyAllRelations());
    RunDeviceRuleChains(access.Get());
    const std::vector<LONG> units = ListValues(kPrimaryValueUnit);
    ASSERT_GT(units.size(), 5u);
    std::size_t stores = 0;
    for (LONG unit : units) {
        ASSERT_EQ(S_OK, Store(kPrimaryValueUnit, unit));
        ASSERT_EQ("", BrokenRules()) << Where(kPrimaryValueUnit, unit);
        ASSERT_TRUE(ChainsFindNothingToDo()) << Where(kPrimaryValueUnit, unit);
        for (ULONG id : {kSensorMeasType, kLinType1, kSensorConnection1, kLinType2}) {
            const std::vector<LONG> offered = ListValues(id);
            ASSERT_FALSE(offered.empty()) << id;
            for (LONG value : offered) {
                ASSERT_EQ(S_OK, Store(id, value)) << Where(id, value);
                ++stores;
                ASSERT_EQ("", BrokenRules()) << Where(id, value);
                ASSERT_TRUE(ChainsFindNothingToDo()) << Where(id, value);
            }
        }
    }
    EXPECT_GT(stores, 300u) << "every unit with the lists it offers";
}

}  // namespace
}  // namespace k7140::test
