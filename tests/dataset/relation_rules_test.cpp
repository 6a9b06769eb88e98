// The transmitter's relation rules over the real catalogue: availability, writability,
// enumeration lists and defaults, each decided from the deciding parameters' values.
#include "catalogue/relation_rules.h"

#include "dataset/relation_test_support.h"

namespace k7140::test {
namespace {

class RelationRulesTest : public RelationCatalogueTest {
protected:
    bool IsAvailable(ULONG id)
    {
        bool applies = false;
        const bool available = IsParameterAvailable(access.Get(), id, &applies);
        EXPECT_TRUE(applies) << "parameter " << id << " has an availability rule";
        return available;
    }
    LONG Writable(ULONG id)
    {
        bool applies = false;
        const LONG writable = IsParameterWritable(access.Get(), id, &applies);
        EXPECT_TRUE(applies) << "parameter " << id << " has a writability rule";
        return writable;
    }
    std::vector<std::u16string> List(ULONG id)
    {
        ScopedVariant list;
        EXPECT_EQ(S_OK, BuildEnumerationList(access.Get(), id, list.Receive()));
        return Texts(list.Get());
    }
    std::vector<LONG> ListNumbers(ULONG id)
    {
        std::vector<LONG> numbers;
        for (const std::u16string& text : List(id))
            numbers.push_back(std::stol(std::string(text.begin(), text.end())));
        return numbers;
    }
};

constexpr ULONG kTcPart[5][2] = {{200, 1100}, {203, 1096}, {206, 1097}, {209, 1098}, {212, 1099}};

TEST_F(RelationRulesTest, CustomPolynomialPartsFollowTheirCountForEitherSensor)
{
    for (ULONG typeParameter : {kLinType1, kLinType2}) {
        Put(kLinType1, 102);
        Put(kLinType2, 102);
        Put(typeParameter, 240);
        Put(kCustomTcPolyCount, 3);
        for (int k = 0; k < 5; ++k)
            for (ULONG id : kTcPart[k])
                EXPECT_EQ(k < 3, IsAvailable(id)) << "TC part " << k + 1 << ", parameter " << id;
        EXPECT_TRUE(IsAvailable(225)) << "an RJ coefficient of part 1";
        EXPECT_FALSE(IsAvailable(246)) << "the RTD polynomial belongs to the custom RTD";
    }
    Put(kLinType1, 241);
    Put(kLinType2, 102);
    Put(kCustomRtdPolyCount, 1);
    EXPECT_TRUE(IsAvailable(246));
    EXPECT_TRUE(IsAvailable(1090));
    EXPECT_FALSE(IsAvailable(249));
    EXPECT_FALSE(IsAvailable(200));
}

TEST_F(RelationRulesTest, TablePointsFollowTheActualNumberWhileATableIsInUse)
{
    Put(kLinType1, 1);
    Put(kTableActualNumber, 11);
    for (ULONG k = 1; k <= 50; ++k) {
        EXPECT_EQ(k <= 11, IsAvailable(626 + 4 * (k - 1))) << "X_" << k;
        EXPECT_EQ(k <= 11, IsAvailable(629 + 4 * (k - 1))) << "Y_" << k;
    }
    EXPECT_TRUE(IsAvailable(619));
    EXPECT_TRUE(IsAvailable(1101));
    Put(kLinType1, 0);
    Put(kLinType2, 1);
    EXPECT_TRUE(IsAvailable(626)) << "the table of sensor 2";
    Put(kLinType2, 0);
    EXPECT_FALSE(IsAvailable(626));
    EXPECT_FALSE(IsAvailable(623));
}

TEST_F(RelationRulesTest, SensorOneConnectionAndXFactor)
{
    // 245 (PtX JIS) has an X factor but lies outside the RTD range of the availability rules.
    Put(kPrimaryValueUnit, 1001);
    Put(kLinType1, 245);
    EXPECT_TRUE(IsAvailable(547));
    EXPECT_FALSE(IsAvailable(kSensorConnection1));
    for (double unit : {1342.0, 1281.0, 1284.0}) {
        Put(kPrimaryValueUnit, unit);
        EXPECT_TRUE(IsAvailable(kSensorConnection1)) << unit;
    }
    Put(kPrimaryValueUnit, 1001);
    Put(kLinType1, 244);
    EXPECT_TRUE(IsAvailable(kSensorConnection1));
    Put(kLinType1, 134);
    EXPECT_FALSE(IsAvailable(547));
    EXPECT_TRUE(IsAvailable(kRjType)) << "a thermocouple has a reference junction";
}

TEST_F(RelationRulesTest, CompensationWiresAndReferenceJunction)
{
    struct Case {
        double unit, type1, connection1;
        bool compWire1;
    };
    const Case cases[] = {
        {1001, 102, 0, true},   {1001, 102, 1, false}, {1281, 0, 0, true}, {1342, 0, 1, true},
        {1342, 0, 0, false},    {1001, 134, 0, false}, {1243, 0, 0, false},
    };
    for (const Case& c : cases) {
        Put(kPrimaryValueUnit, c.unit);
        Put(kLinType1, c.type1);
        Put(kSensorConnection1, c.connection1);
        EXPECT_EQ(c.compWire1, IsAvailable(480)) << c.unit << " " << c.type1 << " " << c.connection1;
    }
    Put(kPrimaryValueUnit, 1001);
    Put(kLinType2, 102);
    Put(kSensorConnection2, 0);
    Put(kSensorMeasType, kSensor2NotUsed);
    EXPECT_FALSE(IsAvailable(483));
    EXPECT_FALSE(IsAvailable(kSensorConnection2));
    EXPECT_FALSE(IsAvailable(438)) << "sensor 2's bias";
    Put(kSensorMeasType, 0);
    EXPECT_TRUE(IsAvailable(483));
    EXPECT_TRUE(IsAvailable(kSensorConnection2));
    EXPECT_TRUE(IsAvailable(438));

    for (double rj : {0.0, 1.0, 2.0, 3.0, 4.0}) {
        Put(kRjType, rj);
        EXPECT_EQ(rj == 2, IsAvailable(474)) << rj;
        EXPECT_EQ(rj == 3, IsAvailable(496)) << rj;
        EXPECT_EQ(rj >= 3, IsAvailable(501)) << rj;
    }
}

TEST_F(RelationRulesTest, TargetModesDecideWhatTheUserMayWrite)
{
    struct Case {
        double mode;
        LONG outValue, scale, channel;
    };
    // 8 AUTO, 16 MAN, 128 O/S.
    const Case cases[] = {{8, 1, 1, 1}, {16, 3, 3, 1}, {128, 1, 3, 3}};
    for (const Case& c : cases) {
        Put(850, c.mode);
        Put(968, c.mode);
        EXPECT_EQ(c.outValue, Writable(868)) << c.mode;
        EXPECT_EQ(c.outValue, Writable(988)) << c.mode;
        for (ULONG scale : {871u, 877u, 878u, 989u, 996u})
            EXPECT_EQ(c.scale, Writable(scale)) << c.mode << " " << scale;
        EXPECT_EQ(c.channel, Writable(882)) << c.mode;
        EXPECT_EQ(c.channel, Writable(1000)) << c.mode;
    }
    Put(519, 103);
    EXPECT_EQ(3, Writable(507));
    Put(519, 104);
    EXPECT_EQ(1, Writable(516));

    bool applies = true;
    IsParameterWritable(access.Get(), 420, &applies);
    EXPECT_FALSE(applies);
    IsParameterAvailable(access.Get(), 420, &applies);
    EXPECT_FALSE(applies);
}

TEST_F(RelationRulesTest, EnumerationListsFollowTheirDecidingValues)
{
    Put(kPrimaryValueUnit, 1211);
    EXPECT_EQ(std::vector<LONG>{220}, ListNumbers(kSensorMeasType));
    EXPECT_EQ((std::vector<LONG>{0, 1}), ListNumbers(kLinType1));
    Put(kPrimaryValueUnit, 1001);
    EXPECT_EQ((std::vector<LONG>{0, 1, 128, 129, 192, 193, 220, 221, 222}), ListNumbers(kSensorMeasType));
    EXPECT_EQ(32u, List(kLinType1).size());

    struct Connection {
        double unit, measType;
        std::vector<LONG> values;
    };
    const Connection connections[] = {
        {1342, 220, {1, 2}}, {1342, 0, {1}}, {1001, 220, {0, 1, 2}}, {1001, 0, {0, 1}},
    };
    for (const Connection& c : connections) {
        Put(kPrimaryValueUnit, c.unit);
        Put(kSensorMeasType, c.measType);
        EXPECT_EQ(c.values, ListNumbers(kSensorConnection1)) << c.unit << " " << c.measType;
    }

    struct Junction {
        double measType, type2;
        std::size_t entries;
    };
    for (const Junction& j : {Junction{220, 102, 5}, Junction{0, 134, 4}, Junction{0, 102, 3}}) {
        Put(kSensorMeasType, j.measType);
        Put(kLinType2, j.type2);
        const auto texts = List(kRjType);
        EXPECT_EQ(j.entries, texts.size()) << j.measType << " " << j.type2;
        EXPECT_EQ(u"0;No refrence", texts.front());
    }

    struct Connection2 {
        double type1, unit;
        std::vector<LONG> values;
    };
    const Connection2 second[] = {
        {134, 1001, {0, 1}}, {102, 1281, {0}}, {102, 1001, {0}}, {0, 1243, {1}}, {0, 1342, {1}},
    };
    for (const Connection2& c : second) {
        Put(kLinType1, c.type1);
        Put(kPrimaryValueUnit, c.unit);
        EXPECT_EQ(c.values, ListNumbers(kSensorConnection2)) << c.type1 << " " << c.unit;
    }

    Put(kLinType1, 1);
    EXPECT_EQ((std::vector<LONG>{0, 1}), ListNumbers(kLinType2));
    Put(kLinType1, 134);
    EXPECT_EQ(32u, List(kLinType2).size());
    // A resistance thermometer on sensor 1 offers sensor 2 no thermocouple and no custom TC.
    Put(kLinType1, 102);
    const std::vector<LONG> resistance = ListNumbers(kLinType2);
    EXPECT_EQ(20u, resistance.size());
    for (LONG type : resistance)
        EXPECT_FALSE(IsThermocouple(type)) << type;
    EXPECT_EQ(245, resistance.back());

    Put(kSensorMeasType, 220);
    EXPECT_EQ((std::vector<LONG>{281, 283, 342}), ListNumbers(882));
    Put(kSensorMeasType, 0);
    EXPECT_EQ((std::vector<LONG>{281, 283, 284, 342}), ListNumbers(1000));
    EXPECT_EQ(u"284;Sensor 2 Value", List(882)[2]);

    ScopedVariant none;
    EXPECT_EQ(S_OK, BuildEnumerationList(access.Get(), 850, none.Receive()));
    EXPECT_EQ(VT_EMPTY, none.type());
}

TEST_F(RelationRulesTest, DefaultsOfTheSensorTypes)
{
    struct Case {
        ULONG target;
        double unit, type1;
        BYTE expected;
    };
    const Case cases[] = {
        {kLinType1, 1001, 102, 102}, {kLinType1, 1243, 102, 0}, {kLinType2, 1001, 102, 102},
        {kLinType2, 1001, 1, 0},     {kLinType2, 1001, 0, 0},   {kLinType2, 1001, 134, 102},
    };
    for (const Case& c : cases) {
        Put(kPrimaryValueUnit, c.unit);
        Put(kLinType1, c.type1);
        ScopedVariant value;
        ASSERT_EQ(S_OK, GetRuleDefault(access.Get(), c.target, value.Receive()));
        EXPECT_EQ(VT_UI1, value.type());
        EXPECT_EQ(c.expected, value.Get().bVal) << c.target << " " << c.unit << " " << c.type1;
    }
    ScopedVariant none;
    EXPECT_EQ(E_INVALIDARG, GetRuleDefault(access.Get(), kSensorMeasType, none.Receive()));
}

TEST_F(RelationRulesTest, DecidingValuesThatCannotBeReadCountAsMinusOne)
{
    EXPECT_EQ(1001, GetParameterInt(access.Get(), kPrimaryValueUnit));
    EXPECT_EQ(-1, GetParameterInt(access.Get(), 2000)) << "no such parameter";
    EXPECT_EQ(-1, GetParameterInt(nullptr, kPrimaryValueUnit));
    ScopedVariant text(u"not a number");
    ASSERT_EQ(S_OK, access->SetParameterValueAndFlags(1, text.AsInput(), nullptr));
    EXPECT_EQ(-1, GetParameterInt(access.Get(), 1));
    VariantClear(&Record(kRjType).value);  // a parameter without a value reads as 0
    EXPECT_EQ(0, GetParameterInt(access.Get(), kRjType));
    // An unreadable sensor type is no thermocouple: without a reference junction.
    ScopedVariant unreadable(u"x");
    VariantClear(&Record(kLinType1).value);
    Record(kLinType1).value = unreadable.Release();
    EXPECT_FALSE(IsAvailable(kRjType));
}

}  // namespace
}  // namespace k7140::test
