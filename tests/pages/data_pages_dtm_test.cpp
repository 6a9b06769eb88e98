// The data-only dialog pages against the real DTM and the simulated transmitter: what each
// page has read cyclically, what it lets the user change offline and online, and what reaches
// the device.
#include "pages/page_dtm_fixture.h"

#include "lib/device_layout.h"
#include "platform/ui/locale.h"

namespace k7140::test {
namespace {

using Pairs = std::vector<std::pair<ULONG, ULONG>>;

TEST_F(PageDtmTest, ShownPagesListTheirRecordsForCyclicReadsHiddenPagesNone)
{
    struct Case {
        const char16_t* page;
        Pairs shown;
    };
    const Case cases[] = {
        {u"Page_alarm_state_1", {{909, 2000}, {916, 2000}, {923, 2000}, {930, 2000}}},
        {u"Page_alarm_state_2", {{1027, 2000}, {1034, 2000}, {1041, 2000}, {1048, 2000}}},
        {u"Page_alarm_sum_1", {{858, 2000}}},
        {u"Page_alarm_sum_2", {{976, 2000}}},
        {u"Page_alarm_lim_1", {}},
        {u"Page_diagnosis_general", {{349, 2000}, {351, 2000}}},
        {u"Page_diagnosis_phys_block", {{330, 2000}}},
        {u"Page_diagnosis_func1_block", {{854, 2000}}},
        {u"Page_Phys_Block_Mode", {{330, 2000}}},
        {u"Page_trans1_Block_Mode", {{409, 2000}}},
        {u"Page_trans2_Block_Mode", {{581, 2000}}},
        {u"Page_Func1_Block_Mode", {{854, 2000}}},
        {u"Page_Func2_Block_Mode", {{972, 2000}}},
        {u"Page_channel_1", {}},
        {u"Page_write_locking", {}},
        {u"Page_Sensor_Cal1_Other", {}},
        {u"Page_simulation_input_1", {}},
        {u"Page_IV_AnalogInput1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.page));
        ASSERT_EQ(S_OK, Open(c.page));
        EXPECT_EQ(c.shown, CyclicList());
        ASSERT_EQ(S_OK, Page().Show(false));
        EXPECT_EQ(Pairs{}, CyclicList());
        Close();
    }
}

TEST_F(PageDtmTest, OfflineTheRowsAUserMayChangeStayReadOnly)
{
    struct Case {
        const char16_t* page;
        int control;
    };
    for (const Case& c : {Case{u"Page_diagnosis_func1_block", 4574}, Case{u"Page_Func1_Block_Mode", 4125},
                          Case{u"Page_channel_1", 4145}, Case{u"Page_write_locking", 4227},
                          Case{u"Page_Sensor_Cal1_Low", 4161}, Case{u"Page_simulation_input_1", 4003}}) {
        SCOPED_TRACE(WideToUtf8(c.page));
        ASSERT_EQ(S_OK, Open(c.page));
        EXPECT_TRUE(ReadOnly(c.control));
        Close();
    }
}

TEST_F(PageDtmTest, OnlineATagAndTheTargetModeManReachTheDevice)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_diagnosis_func1_block"));
    ASSERT_FALSE(ReadOnly(4574));
    TypeInto(4574, u"TT-4711 AI1");
    EXPECT_TRUE(Dirty());
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(frame::ElementValueBytes(ScopedVariant(u"TT-4711 AI1").Get(), VT_BSTR, 32), Device().ElementBytes(841));

    ASSERT_EQ(S_OK, Open(u"Page_Func1_Block_Mode"));
    ASSERT_FALSE(ReadOnly(4125));
    ASSERT_TRUE(Choose(4125, u"MAN"));
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(std::vector<BYTE>{16}, Device().ElementBytes(850));
    // The actual mode is the device's: it changes with the next read of the mode record.
    EXPECT_FALSE(Dirty());
}

TEST_F(PageDtmTest, TargetModesOfferWhatTheirBlockHas)
{
    const std::vector<std::string> autoOnly{"AUTO"};
    const std::vector<std::string> analogInput{"AUTO", "MAN", "Out of Service (O/S)"};
    struct Case {
        const char16_t* page;
        int control;
        const std::vector<std::string>& entries;
    };
    for (const Case& c : {Case{u"Page_Phys_Block_Mode", 4092, autoOnly}, Case{u"Page_trans1_Block_Mode", 4103, autoOnly},
                          Case{u"Page_trans2_Block_Mode", 4114, autoOnly},
                          Case{u"Page_Func1_Block_Mode", 4125, analogInput},
                          Case{u"Page_Func2_Block_Mode", 4136, analogInput}}) {
        SCOPED_TRACE(WideToUtf8(c.page));
        ASSERT_EQ(S_OK, Open(c.page));
        EXPECT_EQ(c.entries, ComboEntries(c.control));
        EXPECT_EQ(0, ComboSelection(c.control));  // AUTO, the default
        Close();
    }
}

TEST_F(PageDtmTest, AChannelOutsideItsListSelectsNothingAndANewListKeepsTheSelection)
{
    ASSERT_EQ(S_OK, SetValue(882, ScopedVariant(LONG{300})));
    ASSERT_EQ(S_OK, Open(u"Page_channel_1"));
    EXPECT_EQ(-1, ComboSelection(4145));

    ASSERT_EQ(S_OK, SetValue(882, ScopedVariant(LONG{283})));
    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(LONG{220})));  // sensor 2 not used
    const std::vector<std::string> withoutSensor2 = ComboEntries(4145);
    EXPECT_EQ((std::vector<std::string>{"Primary Value", "Sensor 1 Value", "Internal Temperature"}), withoutSensor2);
    EXPECT_EQ(1, ComboSelection(4145));
    // Sensor 2 used again: the DTM gives the channel its longer list (10242); the page refills
    // its box and still shows the channel's value.
    ASSERT_EQ(S_OK, SetValue(429, ScopedVariant(LONG{192})));
    EXPECT_EQ((std::vector<std::string>{"Primary Value", "Sensor 1 Value", "Sensor 2 Value", "Internal Temperature"}),
              ComboEntries(4145));
    EXPECT_EQ(1, ComboSelection(4145));
}

TEST_F(PageDtmTest, CalibrationDateFieldsAreCheckedAgainstTheirRangesAndApplyAlone)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_Sensor_Cal1_Other"));
    struct Entry {
        int control;
        const char16_t* text;
        bool valid;
    };
    for (const Entry& e : {Entry{4218, u"102", false}, Entry{4218, u"205", false}, Entry{4218, u"104", true},
                           Entry{4198, u"60000", false}, Entry{4198, u"59999", true}}) {
        SCOPED_TRACE(WideToUtf8(e.text));
        TypeInto(e.control, e.text);
        EXPECT_EQ(e.valid, SUCCEEDED(Framework()->ValidateAll()));
    }
    Close();

    // The minute alone: one row modified, one parameter applied, one write of the date record.
    ASSERT_EQ(S_OK, Open(u"Page_Sensor_Cal1_Other"));
    const std::size_t writes = WriteRequests();
    TypeInto(4202, u"42");
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(writes + 1, WriteRequests());
    EXPECT_EQ(42, Value(289).Get().bVal);
    const auto date = Device().ElementBytes(289);
    ASSERT_TRUE(date);
    EXPECT_EQ(std::vector<BYTE>{42}, *date);
}

TEST_F(PageDtmTest, TheCalibrationMethodDecidesWhetherSensor1sPointsCanBeChanged)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_Sensor_Cal1_Low"));
    EXPECT_FALSE(ReadOnly(4161));  // factory trim standard, the default
    ASSERT_EQ(S_OK, Open(u"Page_Sensor_Cal1_Method"));
    ASSERT_TRUE(Choose(4183, u"User trim standard"));
    ASSERT_EQ(S_OK, Page().Apply());
    ASSERT_EQ(S_OK, Open(u"Page_Sensor_Cal1_Low"));
    EXPECT_TRUE(ReadOnly(4161));
    EXPECT_TRUE(ReadOnly(4165));
    for (ULONG id : {507u, 510u, 513u, 516u})
        EXPECT_EQ(0u, StateFlags(id) & 0x01) << id;
}

TEST_F(PageDtmTest, EnablingSimulationAloneModifiesOneRowAndACommaDecimalIsRead)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_simulation_input_1"));
    const std::size_t writes = WriteRequests();
    ASSERT_TRUE(Choose(4003, u"Enabled"));
    EXPECT_TRUE(Dirty());
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(writes + 1, WriteRequests());
    EXPECT_EQ(1, Value(940).Get().bVal);

    // A user whose decimal separator is the comma types the value so.
    char previous[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, previous, sizeof previous);
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ","));
    TypeInto(4007, u"12,5");
    const HRESULT applied = Page().Apply();
    SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, previous);
    ASSERT_EQ(S_OK, applied);
    ScopedVariant value;
    ASSERT_EQ(S_OK, VariantChangeType(value.Receive(), Value(936).ptr(), 0, VT_R8));
    EXPECT_DOUBLE_EQ(12.5, value.Get().dblVal);
}

TEST_F(PageDtmTest, AlarmLimitsStayReadOnlyThoughTheDtmMarksThemWritable)
{
    GoOnline();
    EXPECT_NE(0u, StateFlags(896) & 0x01);
    ASSERT_EQ(S_OK, Open(u"Page_alarm_lim_1"));
    for (int control : {4343, 4347, 4351, 4355})
        EXPECT_TRUE(ReadOnly(control)) << control;
}

TEST_F(PageDtmTest, TheBlocksUnitShowsBesideItsLimitsAndAlarmValues)
{
    ASSERT_EQ(S_OK, Open(u"Page_alarm_lim_1"));
    EXPECT_EQ("\xB0" "C", Text(4345));  // the ANSI code page's degree sign
    ASSERT_EQ(S_OK, SetValue(877, ScopedVariant(LONG{1002})));
    for (int unit : {4345, 4349, 4353, 4357})
        EXPECT_EQ("\xB0" "F", Text(unit)) << unit;
    ASSERT_EQ(S_OK, Open(u"Page_alarm_state_1"));
    for (int unit : {6082, 6097, 6110, 6123})
        EXPECT_EQ("\xB0" "F", Text(unit)) << unit;
    // The page puts nothing into its statics for a parameter outside its table.
    ASSERT_EQ(S_OK, Open(u"Page_alarm_lim_1"));
    SetWindowTextA(Item(4345), "kept");
    EXPECT_EQ(S_OK, Framework()->UpdateUnitLabel(877));
    EXPECT_EQ("kept", Text(4345));
}

TEST_F(PageDtmTest, AnUnavailableLimitHidesItsUnitWhileAnAlarmValueKeepsIt)
{
    ASSERT_EQ(S_OK, Open(u"Page_alarm_lim_1"));
    ASSERT_EQ(S_OK, attributes_->SetParameterAttribute(ScopedVariant(ULONG{899}).Get(), ScopedVariant(ULONG{0x4000}).Get(),
                                                       ScopedVariant(StateFlags(899) | 0x08).Get()));
    ASSERT_EQ(S_OK, Notify(9995, 899));
    EXPECT_FALSE(Visible(4347));
    EXPECT_FALSE(Visible(4349));
    EXPECT_TRUE(Visible(4345));

    ASSERT_EQ(S_OK, Open(u"Page_alarm_state_1"));
    ASSERT_EQ(S_OK, attributes_->SetParameterAttribute(ScopedVariant(ULONG{914}).Get(), ScopedVariant(ULONG{0x4000}).Get(),
                                                       ScopedVariant(StateFlags(914) | 0x08).Get()));
    ASSERT_EQ(S_OK, Notify(9995, 914));
    EXPECT_FALSE(Visible(6083));
    EXPECT_TRUE(Visible(6082));  // the state pages' units are no row's
}

TEST_F(PageDtmTest, TimeStampsOf2To31AndAboveShowUnsigned)
{
    ASSERT_EQ(S_OK, SetValue(911, ScopedVariant(ULONG{0x80000000})));
    ASSERT_EQ(S_OK, SetValue(1050, ScopedVariant(ULONG{0xFFFFFFFF})));
    ASSERT_EQ(S_OK, Open(u"Page_alarm_state_1"));
    EXPECT_EQ("2147483648", Text(6077));
    ASSERT_EQ(S_OK, Open(u"Page_alarm_state_2"));
    EXPECT_EQ("4294967295", Text(6168));
}

}  // namespace
}  // namespace k7140::test
