// Every group of the TableView that shows an editable row, online with the simulated
// transmitter: an entry typed there and left for another group is stored by OK and by Apply,
// in the DTM and the device, and dropped by Cancel and by the frame's close. The groups are
// listed by their index; a group left out says why, so that a group which stops taking edits
// fails here rather than leaving the table unseen.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "views/tree_paths.h"
#include "views_of_one_dtm.h"

namespace k7140::test {
namespace {

struct TableGroupRow {
    LONG index;
    const char16_t* path;  // its item in the view's tree
    ULONG id = 0;          // the row typed in, by its data-set name and label (0: the group is left out)
    const char* parameter = "";
    const char* label = "";
    std::vector<std::u16string> values = {};  // what the user types: the first the DTM does not hold
    const char* leftOut = nullptr;
};

void PrintTo(const TableGroupRow& group, std::ostream* out) { *out << "group " << group.index; }

constexpr char kReadOnly[] = "its rows are read-only in the table";
// The group the user goes to after the entry: it shows none of the rows typed in.
constexpr char16_t kOtherGroup[] = u"Table_Main_Specialist\\Table2_s_Identification";

TableGroupRow LeftOut(LONG index, const char16_t* path, const char* why)
{
    TableGroupRow group{index, path};
    group.leftOut = why;
    return group;
}

const std::vector<TableGroupRow>& Groups()
{
    static const std::vector<TableGroupRow> groups = {
        LeftOut(0, kOtherGroup, kReadOnly),
        {1, u"Table_Main_Specialist\\Table2_s_Identification\\Tab3_s_id_operation_unit", 366, "phys_DESCRIPTION",
         "Descriptor", {u"DESC A", u"DESC B"}},
        {2, u"Table_Main_Specialist\\Table2_s_Identification\\Tab3_s_id_device", 372, "phys_INSTALL_DATE",
         "Installation Date", {u"2024-05-01", u"2024-06-01"}},
        LeftOut(3, u"Table_Main_Specialist\\Table2_s_Input", kReadOnly),
        {4, u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_general", 420, "trans1_PRIMARY_VALUE_UNIT", "Unit",
         {u"1002", u"1001"}},
        {5, u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_sensor1", 435, "trans1_BIAS_1", "Bias", {u"0.5", u"1.5"}},
        LeftOut(6, u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_sensor1\\Table4_s_calibration1", kReadOnly),
        LeftOut(7,
                u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_sensor1\\Table4_s_calibration1\\Table5_s_Cal_Date_1",
                kReadOnly),
        {8, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1", 884, "func1_PV_FTIME",
         "Filter Time Const", {u"2.5", u"3.5"}},
        LeftOut(9, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_pv_scale_1", kReadOnly),
        {10, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_output_scale_1", 941,
         "func1_OUTPUT_UNIT_TEXT", "Out unit text", {u"degC", u"degF"}},
        {11, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_output_limits_1", 893,
         "func1_LIMIT_HYSTERESIS", "Limit Hysteresis", {u"2.5", u"3.5"}},
        LeftOut(12, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_simulation_1",
                kReadOnly),
        {13, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2", 1002, "func2_PV_FTIME",
         "Filter Time Const", {u"4.5", u"5.5"}},
        LeftOut(14, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_pv_scale_2", kReadOnly),
        {15, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_output_scale_2", 1059,
         "func2_OUTPUT_UNIT_TEXT", "Out unit text", {u"degK", u"degR"}},
        {16, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_output_limits_2", 1011,
         "func2_LIMIT_HYSTERESIS", "Limit Hysteresis", {u"4.5", u"5.5"}},
        LeftOut(17, u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_simulation_2",
                kReadOnly),
        LeftOut(18, u"Table_Main_Specialist\\Table2_s_Certification", kReadOnly),
    };
    return groups;
}

// The rows of each group by their names in the data set, in the order the grid lists them.
const std::vector<std::vector<const char*>>& RowsOfGroups()
{
    static const std::vector<std::vector<const char*>> rows = {
        {"phys_STATIC_REVISION"},
        {"phys_TAG_DESCRIPTION", "phys_DESCRIPTION", "phys_DEVICE_MESSAGE"},
        {"phys_DEVICE_MAN_ID", "phys_DEVICE_ID", "phys_SERIAL_NUMBER", "phys_SOFTWARE_REVISION",
         "phys_HARDWARE_REVISION", "phys_BLK_PROFILE_REV", "phys_IDENT_NUMBER", "phys_INSTALL_DATE"},
        {"trans1_STATIC_REVISION"},
        {"trans1_PRIMARY_VALUE_UNIT", "trans1_SENSOR_MEAS_TYPE"},
        {"trans1_LIN_TYPE_1", "trans1_RTDX_FACTOR_1", "trans1_SENSOR_WIRE_CHECK_1", "trans1_COMP_WIRE_1",
         "trans1_SENSOR_CONNECTION_1", "trans1_BIAS_1", "trans1_LOWER_SENSOR_LIMIT_1", "trans1_UPPER_SENSOR_LIMIT_1",
         "trans1_MIN_SENSOR_VALUE_1", "trans1_MAX_SENSOR_VALUE_1"},
        {"trans1_CAL_POINT_LO_1", "trans1_CAL_ACTUAL_LO_1", "trans1_CAL_POINT_HI_1", "trans1_CAL_ACTUAL_HI_1",
         "trans1_SENSOR_CAL_METHOD_1", "trans1_SENSOR_CAL_LOC_1", "trans1_SENSOR_CAL_WHO_1"},
        {"trans1_SENSOR1_CAL_DATE_INDEX1", "trans1_SENSOR1_CAL_DATE_INDEX2", "trans1_SENSOR1_CAL_DATE_INDEX3",
         "trans1_SENSOR1_CAL_DATE_INDEX4", "trans1_SENSOR1_CAL_DATE_INDEX5", "trans1_SENSOR1_CAL_DATE_INDEX6"},
        {"func1_STATIC_REVISION", "func1_CHANNEL", "func1_PV_FTIME", "func1_LIN_TYPE"},
        {"func1_PV_SCALE_LOWER", "func1_PV_SCALE_UPPER"},
        {"func1_OUTPUT_SCALE_LOWER_VALUE", "func1_OUTPUT_SCALE_UPPER_VALUE", "func1_OUTPUT_SCALE_UNIT",
         "func1_OUTPUT_UNIT_TEXT"},
        {"func1_LIMIT_HYSTERESIS", "func1_LIMIT_LO_LO", "func1_LIMIT_LO", "func1_LIMIT_HI", "func1_LIMIT_HI_HI"},
        {"func1_SIMULATION_ENABLED", "func1_SIMULATION_VALUE", "func1_SIMULATION_STATUS"},
        {"func2_STATIC_REVISION", "func2_CHANNEL", "func2_PV_FTIME", "func2_LIN_TYPE"},
        {"func2_PV_SCALE_LOWER", "func2_PV_SCALE_UPPER"},
        {"func2_OUTPUT_SCALE_LOWER_VALUE", "func2_OUTPUT_SCALE_UPPER_VALUE", "func2_OUTPUT_SCALE_UNIT",
         "func2_OUTPUT_UNIT_TEXT"},
        {"func2_LIMIT_HYSTERESIS", "func2_LIMIT_LO_LO", "func2_LIMIT_LO", "func2_LIMIT_HI", "func2_LIMIT_HI_HI"},
        {"func2_SIMULATION_ENABLED", "func2_SIMULATION_VALUE", "func2_SIMULATION_STATUS"},
        {"phys_CERTIFICATION"},
    };
    return rows;
}

// The parameter names of the grid's lines ("name = value [marks]"), in order.
std::vector<std::string> LineNames(const std::string& lines)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string line = lines.substr(at, end - at);
        const std::size_t name = line.find_first_not_of(' ');
        if (const std::size_t equals = line.find(" = "); name != std::string::npos && equals != std::string::npos)
            names.push_back(line.substr(name, equals - name));
        at = end + 1;
    }
    return names;
}

std::vector<TableGroupRow> GroupsTakingEdits()
{
    std::vector<TableGroupRow> taking;
    for (const TableGroupRow& group : Groups())
        if (group.leftOut == nullptr)
            taking.push_back(group);
    return taking;
}

enum class Ending { Ok, Apply, Cancel, FramesClose };
constexpr const char* kEndingNames[] = {"OK", "Apply", "Cancel", "FramesClose"};

class TableViewGroups : public WithViewsOfOneDtm, public ::testing::TestWithParam<std::tuple<TableGroupRow, Ending>> {
protected:
    static void TearDownTestSuite() { WithViewsOfOneDtm::TearDownTestSuite(); }

    // The user's click on the tree item of the path; false when there is none.
    static bool SelectGroup(const char16_t* path)
    {
        const bool found = frame::SelectPath(World().ViewControl(kGroupTreeId), path);
        World().DispatchPending();
        return found;
    }
};

class TableViewGroupList : public WithViewsOfOneDtm, public ::testing::Test {
protected:
    static void TearDownTestSuite() { WithViewsOfOneDtm::TearDownTestSuite(); }
};

// The list is the view's: each group at its place in the tree, and a group left out shows no
// line the user can edit.
TEST_F(TableViewGroupList, EveryGroupIsWhereTheListHasIt)
{
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(world.Started());
    ASSERT_TRUE(world.OpenTableView());
    HWND tree = world.ViewControl(kGroupTreeId);
    for (const TableGroupRow& group : Groups()) {
        ASSERT_TRUE(frame::SelectPath(tree, group.path)) << "group " << group.index << ": no tree item";
        world.DispatchPending();
        EXPECT_EQ(TreeItemValue(tree, SelectedTreeItem(tree)), group.index)
            << "group " << group.index << " is not where the list has it";
        const std::string lines = frame::HostedControlLines(world.ViewControl(kTableGridId));
        if (group.leftOut != nullptr) {
            EXPECT_EQ(lines.find("editable"), std::string::npos)
                << "group " << group.index << " is left out (" << group.leftOut << "), but shows\n" << lines;
        }
    }
}

// Each group's grid lists the group's rows and no other, in their order: a row listed under
// another group is one the user looks for where it is not.
TEST_F(TableViewGroupList, EveryRowStandsInItsGroup)
{
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(world.Started());
    ASSERT_TRUE(world.OpenTableView());
    HWND tree = world.ViewControl(kGroupTreeId);
    ASSERT_EQ(RowsOfGroups().size(), Groups().size());
    for (const TableGroupRow& group : Groups()) {
        ASSERT_TRUE(frame::SelectPath(tree, group.path)) << "group " << group.index << ": no tree item";
        world.DispatchPending();
        const std::string lines = frame::HostedControlLines(world.ViewControl(kTableGridId));
        const std::vector<const char*>& rows = RowsOfGroups()[static_cast<std::size_t>(group.index)];
        EXPECT_EQ(LineNames(lines), std::vector<std::string>(rows.begin(), rows.end()))
            << "group " << group.index << " shows\n" << lines;
    }
}

// The entry typed into the group's row and committed, another group shown, then the view
// ended: OK and Apply store the entry in the DTM and the device, and the frame's next save names
// it in its change document; Cancel and the frame's close drop it.
TEST_P(TableViewGroups, AnEntryLeftForAnotherGroup)
{
    const auto& [group, ending] = GetParam();
    const std::string what = "group " + std::to_string(group.index) + " (" + WideToUtf8(group.path) + "), " +
                             kEndingNames[static_cast<int>(ending)];
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(world.Started());
    ASSERT_TRUE(world.CloseViews());
    ASSERT_TRUE(world.OpenTableView()) << what << ": the view did not open";
    HWND tree = world.ViewControl(kGroupTreeId);
    ASSERT_TRUE(SelectGroup(group.path)) << what << ": no tree item";
    EXPECT_EQ(TreeItemValue(tree, SelectedTreeItem(tree)), group.index) << what << ": not where the list has it";
    const std::u16string before = world.Held(group.id);
    std::u16string value;
    for (const std::u16string& candidate : group.values)
        if (before != candidate) {
            value = candidate;
            break;
        }
    HWND grid = world.ViewControl(kTableGridId);
    ASSERT_TRUE(frame::TypeIntoGrid(grid, group.parameter, group.label, value))
        << what << ": no line of " << group.parameter << "\n" << frame::HostedControlLines(grid);
    world.DispatchPending();
    ASSERT_TRUE(frame::GridShowsModified(grid, group.parameter, group.label, value))
        << what << ": the entry was not taken\n" << frame::GridLine(grid, group.parameter, group.label);
    ASSERT_TRUE(SelectGroup(kOtherGroup));
    ASSERT_TRUE(frame::GridLine(grid, group.parameter, group.label).empty()) << what << ": the group is still shown";
    switch (ending) {
    case Ending::Ok: world.Click(kViewOkId); break;
    case Ending::Apply: world.Click(kViewApplyId); break;
    case Ending::Cancel: world.Click(kViewCancelId); break;
    case Ending::FramesClose: world.CloseFromTheFrame(); break;
    }
    if (ending == Ending::Apply)
        EXPECT_TRUE(world.ViewOpen()) << what << ": the view closed";
    else
        EXPECT_TRUE(PumpUntil([&] { return !world.ViewOpen() && world.Host().Closing() == 0; }))
            << what << ": the view stayed open";
    const bool stores = ending == Ending::Ok || ending == Ending::Apply;
    const std::u16string held = stores ? value : before;
    EXPECT_EQ(WideToUtf8(world.Held(group.id)), WideToUtf8(held)) << what << (stores ? ": not stored" : ": stored");
    EXPECT_TRUE(world.DeviceHolds(group.id, held))
        << what << ": the device does not hold " << WideToUtf8(held);
    if (stores) {
        EXPECT_TRUE(world.SaveNamesInItsChangeDocument(group.id)) << what << ": the next change document leaves it out";
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, TableViewGroups,
                         ::testing::Combine(::testing::ValuesIn(GroupsTakingEdits()),
                                            ::testing::Values(Ending::Ok, Ending::Apply, Ending::Cancel,
                                                              Ending::FramesClose)),
                         [](const ::testing::TestParamInfo<std::tuple<TableGroupRow, Ending>>& info) {
                             return "Group" + std::to_string(std::get<0>(info.param).index) + "_" +
                                    kEndingNames[static_cast<int>(std::get<1>(info.param))];
                         });

}  // namespace
}  // namespace k7140::test
