// The pages with behaviour of their own against the real DTM and the simulated transmitter:
// sensor 2's controls following the sensor configuration, and the reset page's commands
// reaching the device.
#include "pages/page_dtm_fixture.h"

#include <algorithm>

#include "pageframework/page_framework.h"

namespace k7140::test {
namespace {

constexpr LONG kSensor2NotUsed = 220;
constexpr LONG kAverage = 192;

TEST_F(PageDtmTest, Sensor2sControlsHideWhileSensor2IsNotUsedAndComeBack)
{
    // Group_measure_2's block: label, edit, unit, status label, status combo box, group box.
    const int measure2[] = {4275, 4274, 4276, 4279, 4278, 4282};
    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(kAverage)));
    ASSERT_EQ(S_OK, Open(u"Page_display_measure"));
    for (int id : measure2)
        EXPECT_TRUE(Visible(id)) << id;
    EXPECT_EQ("\xB0" "C", Text(4258));  // the unit statics the page gave its rows

    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(kSensor2NotUsed)));
    for (int id : measure2)
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_TRUE(Visible(4265));  // sensor 1's line stays
    EXPECT_TRUE(Visible(4273));
    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(kAverage)));
    for (int id : measure2)
        EXPECT_TRUE(Visible(id)) << id;

    ASSERT_EQ(S_OK, Open(u"Page_display_scondary"));
    EXPECT_TRUE(Visible(4303));
    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(kSensor2NotUsed)));
    EXPECT_FALSE(Visible(4303));
    EXPECT_TRUE(Visible(4299));
    const std::vector<std::u16string> faults = ControlLines(4302);  // the list itself only shows the state
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(std::u16string::npos, faults[0].find(u"unavailable"));
    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(kAverage)));
    EXPECT_TRUE(Visible(4303));
}

bool ListsRecord(const std::vector<std::pair<ULONG, ULONG>>& list, ULONG record)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& pair) { return pair.first == record; });
}

TEST_F(PageDtmTest, ManOnlineLetsTheUserSetTheOutputUnreadAndAutoTakesItBack)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_1"));
    EXPECT_TRUE(ListsRecord(CyclicList(), 869));
    EXPECT_TRUE(ReadOnly(4027));

    ASSERT_TRUE(Choose(4019, u"MAN"));
    ASSERT_EQ(S_OK, Page().Apply());
    Settle();
    EXPECT_EQ(std::vector<BYTE>{16}, Device().ElementBytes(850));
    EXPECT_FALSE(ListsRecord(CyclicList(), 869));
    ASSERT_FALSE(ReadOnly(4027));

    // The output has no write record: what the user sets stays in the data set.
    const std::size_t writes = WriteRequests();
    TypeInto(4027, u"12.5");
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(writes, WriteRequests());
    ScopedVariant output;
    ASSERT_EQ(S_OK, VariantChangeType(output.Receive(), Value(868).ptr(), 0, VT_R8));
    EXPECT_DOUBLE_EQ(12.5, output.Get().dblVal);

    // The live display of the output follows the same mode.
    ASSERT_EQ(S_OK, Open(u"Page_display_out"));
    ASSERT_EQ(S_OK, Notify(9986, 850));
    EXPECT_FALSE(ReadOnly(4238));
    EXPECT_FALSE(ListsRecord(CyclicList(), 869));
    EXPECT_TRUE(ListsRecord(CyclicList(), 987));

    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_1"));
    ASSERT_TRUE(Choose(4019, u"AUTO"));
    ASSERT_EQ(S_OK, Page().Apply());
    Settle();
    EXPECT_EQ(std::vector<BYTE>{8}, Device().ElementBytes(850));
    EXPECT_TRUE(ListsRecord(CyclicList(), 869));
    EXPECT_TRUE(ReadOnly(4027));
}

// Pages opened while the block is already in MAN (the view opened again) follow it at once:
// the output is not read, its edit is editable; AUTO brings the read back.
TEST_F(PageDtmTest, OutputPagesOpenedInManFollowItAtOnce)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_1"));
    ASSERT_TRUE(Choose(4019, u"MAN"));
    ASSERT_EQ(S_OK, Page().Apply());
    Settle();
    ASSERT_EQ(std::vector<BYTE>{16}, Device().ElementBytes(850));

    ASSERT_EQ(S_OK, Open(u"Page_display_out"));
    EXPECT_FALSE(ListsRecord(CyclicList(), 869));
    EXPECT_FALSE(ReadOnly(4238));

    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_1"));
    EXPECT_FALSE(ListsRecord(CyclicList(), 869));
    EXPECT_FALSE(ReadOnly(4027));

    ASSERT_TRUE(Choose(4019, u"AUTO"));
    ASSERT_EQ(S_OK, Page().Apply());
    Settle();
    EXPECT_TRUE(ListsRecord(CyclicList(), 869));
    EXPECT_TRUE(ReadOnly(4027));
}

// The row state flags a page holds for a parameter.
LONG PageRowFlags(const ComPtr<IPageFrameworkOperations>& framework, ULONG id)
{
    const ParameterMapCopy& map = static_cast<PageFramework*>(framework.Get())->Map();
    for (LONG row = 0; map.ValidRow(row); ++row)
        if (map[row].parameterId == static_cast<LONG>(id))
            return map[row].stateFlags;
    ADD_FAILURE() << "no row of " << id;
    return 0;
}

// What the user typed into the output in MAN and did not apply gives way when the mode goes
// back to AUTO: the output turns read-only, the device's output read again is shown, and the
// row's marks are the DTM's, not the page's.
TEST_F(PageDtmTest, ATypedOutputGivesWayWhenTheModeLeavesMan)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_1"));
    ASSERT_TRUE(Choose(4019, u"MAN"));
    ASSERT_EQ(S_OK, Page().Apply());
    Settle();
    ASSERT_FALSE(ReadOnly(4027));
    ASSERT_TRUE(Device().SetElementFloat(868, 33.0f));

    TypeInto(4027, u"12.5");
    ASSERT_EQ(0x02, PageRowFlags(Framework(), 868) & 0x06);
    ASSERT_TRUE(Choose(4019, u"AUTO"));
    EXPECT_EQ(S_OK, Page().Apply());
    Settle();
    EXPECT_TRUE(ReadOnly(4027));
    EXPECT_NE("12.5", Text(4027));  // not stored either: the output was no longer writable
    EXPECT_TRUE(ListsRecord(CyclicList(), 869));
    EXPECT_TRUE(PumpUntil([&] { return Text(4027) == "33"; })) << Text(4027);
    ScopedVariant output;
    ASSERT_EQ(S_OK, VariantChangeType(output.Receive(), Value(868).ptr(), 0, VT_R8));
    EXPECT_EQ(33.0, output.Get().dblVal);
    EXPECT_EQ(static_cast<LONG>(StateFlags(868) & 0x06), PageRowFlags(Framework(), 868) & 0x06);
}

// A calibration minute typed and not applied gives way when the page's editing is switched off
// (9994 false): the field shows the DTM's value and follows it, and Apply stores nothing.
TEST_F(PageDtmTest, ATypedMinuteGivesWayWhenEditingIsSwitchedOff)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_Sensor_Cal1_Other"));
    ASSERT_FALSE(ReadOnly(4202));
    const std::string shown = Text(4202);
    TypeInto(4202, u"42");
    ASSERT_EQ(0x02, PageRowFlags(Framework(), 289) & 0x06);

    ScopedVariant code(ULONG{9994});
    ASSERT_EQ(S_OK, Page().As<IPageFramework>()->HostNotify(code.Get(), ScopedVariant(false).Get()));
    EXPECT_TRUE(ReadOnly(4202));
    EXPECT_EQ(shown, Text(4202));
    ASSERT_EQ(S_OK, SetValue(289, ScopedVariant(LONG{7}, VT_UI1)));
    Settle();
    EXPECT_EQ("7", Text(4202));
    EXPECT_EQ(static_cast<LONG>(StateFlags(289) & 0x06), PageRowFlags(Framework(), 289) & 0x06);

    const std::size_t writes = WriteRequests();
    EXPECT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(writes, WriteRequests());
    ScopedVariant minute;
    ASSERT_EQ(S_OK, VariantChangeType(minute.Receive(), Value(289).ptr(), 0, VT_I4));
    EXPECT_EQ(7, minute.Get().lVal);
}

// The reset command in the device: a 16-bit number, big-endian.
std::vector<BYTE> CommandBytes(USHORT command)
{
    return {static_cast<BYTE>(command >> 8), static_cast<BYTE>(command & 0xFF)};
}

TEST_F(PageDtmTest, AWarmStartIsWrittenMarkedInTheDiagnosisAndTheCommandShowsNoFunctionAgain)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_reset"));
    ASSERT_FALSE(ReadOnly(4075));
    ASSERT_TRUE(Choose(4075, u"Warm start"));
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(CommandBytes(2506), Device().ElementBytes(363));
    ScopedVariant diagnosis;
    ASSERT_EQ(S_OK, VariantChangeType(diagnosis.Receive(), Value(348).ptr(), 0, VT_UI4));
    EXPECT_NE(0u, diagnosis.Get().ulVal & 0x800);
    EXPECT_EQ(0, ComboSelection(4075));
    EXPECT_EQ("No function", ComboEntries(4075)[0]);
    ScopedVariant command;
    ASSERT_EQ(S_OK, VariantChangeType(command.Receive(), Value(363).ptr(), 0, VT_I4));
    EXPECT_EQ(0, command.Get().lVal);
    // The bit list shows the warm start's bit (0x800) among the diagnosis bits.
    const std::vector<std::u16string> lines = ControlLines(4079);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::u16string::npos, lines[0].find(u" 11")) << WideToUtf8(lines[0]);
    // The chosen command is gone: the command follows the DTM's value again.
    ASSERT_EQ(S_OK, SetValue(363, ScopedVariant(USHORT{1}, VT_UI2)));
    Settle();
    EXPECT_EQ(1, ComboSelection(4075));
}

TEST_F(PageDtmTest, OtherResetsLeaveTheDiagnosisAndAnUnwritableCommandWritesNothing)
{
    GoOnline();
    const ScopedVariant before = Value(348);
    for (const auto& [entry, code] : {std::pair{u"Factory Reset", USHORT{1}}, {u"Reset Address to '126'", USHORT{2712}}}) {
        SCOPED_TRACE(WideToUtf8(entry));
        ASSERT_EQ(S_OK, Open(u"Page_reset"));
        ASSERT_TRUE(Choose(4075, entry));
        ASSERT_EQ(S_OK, Page().Apply());
        EXPECT_EQ(CommandBytes(code), Device().ElementBytes(363));
        EXPECT_EQ(0, ComboSelection(4075));
        EXPECT_EQ(before.Get().ulVal, Value(348).Get().ulVal);
    }

    // The DTM no longer lets the user write the command: nothing reaches the device, no warm
    // start is marked, and the command still shows "No function" again.
    ASSERT_EQ(S_OK, Open(u"Page_reset"));
    ASSERT_TRUE(Choose(4075, u"Warm start"));
    ASSERT_EQ(S_OK, attributes_->SetParameterAttribute(ScopedVariant(ULONG{363}).Get(), ScopedVariant(ULONG{0x4000}).Get(),
                                                       ScopedVariant(StateFlags(363) & ~0x01u).Get()));
    const std::size_t writes = WriteRequests();
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(writes, WriteRequests());
    EXPECT_EQ(0u, Value(348).Get().ulVal & 0x800);
    EXPECT_EQ(0, ComboSelection(4075));
}

}  // namespace
}  // namespace k7140::test
