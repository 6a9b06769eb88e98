// The TableView's groups and its 75 parameter descriptors, and the groups' making.
#include "views/table_view.h"

namespace k7140 {
namespace {

// The groups by index: their path keys, also their first titles.
constexpr const char16_t* kGroupPaths[kTableGroupCount] = {
    u"Table_Main_Specialist\\Table2_s_Identification",
    u"Table_Main_Specialist\\Table2_s_Identification\\Tab3_s_id_operation_unit",
    u"Table_Main_Specialist\\Table2_s_Identification\\Tab3_s_id_device",
    u"Table_Main_Specialist\\Table2_s_Input",
    u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_general",
    u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_sensor1",
    u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_sensor1\\Table4_s_calibration1",
    u"Table_Main_Specialist\\Table2_s_Input\\Table3_s_sensor1\\Table4_s_calibration1\\Table5_s_Cal_Date_1",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_pv_scale_1",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_output_scale_1",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_output_limits_1",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_1\\Table4_s_simulation_1",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_pv_scale_2",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_output_scale_2",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_output_limits_2",
    u"Table_Main_Specialist\\Table2_s_Output\\Table3_s_Measurement_2\\Table4_s_simulation_2",
    u"Table_Main_Specialist\\Table2_s_Certification",
};

enum class Access { ReadOnly, Editable };

struct Descriptor {
    LONG group;
    LONG parameterId;
    const char* label;
    const char* format;
    Access access;
};

// The descriptor rows, in group order.
constexpr Descriptor kDescriptors[] = {
    {0, 315, "Static Revision No.", "%u", Access::ReadOnly},
    {1, 317, "TAG", "%s", Access::Editable},
    {1, 366, "Descriptor", "%s", Access::Editable},
    {1, 369, "Message", "%s", Access::Editable},
    {2, 342, "Manufacturer", "", Access::ReadOnly},
    {2, 344, "Product designation", "%s", Access::ReadOnly},
    {2, 346, "Serial Number", "%s", Access::ReadOnly},
    {2, 338, "Software Revision", "%s", Access::ReadOnly},
    {2, 340, "Hardware Revision", "%s", Access::ReadOnly},
    {2, 310, "Profile Revision", "", Access::ReadOnly},
    {2, 378, "PROFIBUS Ident Number", "", Access::Editable},
    {2, 372, "Installation Date", "%s", Access::Editable},
    {3, 394, "Static Revision No.", "%u", Access::ReadOnly},
    {4, 420, "Unit", "", Access::Editable},
    {4, 429, "Sensor Measurement Type", "", Access::Editable},
    {5, 432, "Linearization Type", "", Access::Editable},
    {5, 547, "RTDX Factor", "%u", Access::Editable},
    {5, 451, "Sensor Wire Check", "", Access::Editable},
    {5, 480, "Wire Compenstation", "%.4f", Access::Editable},
    {5, 477, "Sensor Connection", "", Access::Editable},
    {5, 435, "Bias", "%.4f", Access::Editable},
    {5, 443, "Lower Limit", "%.4f", Access::ReadOnly},
    {5, 441, "Upper Limit", "%.4f", Access::ReadOnly},
    {5, 460, "Min Value", "%.4f", Access::Editable},
    {5, 457, "Max Value", "%.4f", Access::Editable},
    {6, 507, "Low Point", "%g", Access::ReadOnly},
    {6, 510, "Actual Low", "%g", Access::ReadOnly},
    {6, 513, "High Point", "%g", Access::ReadOnly},
    {6, 516, "Actual High", "%g", Access::ReadOnly},
    {6, 519, "Calibration Method", "", Access::ReadOnly},
    {6, 522, "Calibration Location", "%s", Access::ReadOnly},
    {6, 525, "Calibration Who", "%s", Access::ReadOnly},
    {7, 286, "Milisecond", "%u", Access::ReadOnly},
    {7, 289, "Minute", "%u", Access::ReadOnly},
    {7, 290, "Hour", "%u", Access::ReadOnly},
    {7, 291, "Month", "%u", Access::ReadOnly},
    {7, 292, "Day", "%u", Access::ReadOnly},
    {7, 293, "Year (since 1900)", "%u", Access::ReadOnly},
    {8, 839, "Static Revision No.", "%u", Access::ReadOnly},
    {8, 882, "Channel", "", Access::ReadOnly},
    {8, 884, "Filter Time Const", "%g", Access::Editable},
    {8, 879, "Characterization Type", "", Access::Editable},
    {9, 873, "Lower Value [EU0%]", "%.4f", Access::ReadOnly},
    {9, 871, "Upper Value [EU100%]", "%.4f", Access::ReadOnly},
    {10, 874, "Lower Value [EU0%]", "%.4f", Access::ReadOnly},
    {10, 876, "Upper Value [EU100%]", "%.4f", Access::ReadOnly},
    {10, 877, "Unit", "", Access::ReadOnly},
    {10, 941, "Out unit text", "%s", Access::Editable},
    {11, 893, "Limit Hysteresis", "%.4f", Access::Editable},
    {11, 905, "Lower Limit Alarm", "%.4f", Access::Editable},
    {11, 902, "Lower Limit Warning", "%.4f", Access::Editable},
    {11, 899, "Upper Limit Warning", "%.4f", Access::Editable},
    {11, 896, "Upper Limit Alarm", "%.4f", Access::Editable},
    {12, 940, "Simulation AI 1", "", Access::ReadOnly},
    {12, 936, "Simulation Value AI 1", "%g", Access::ReadOnly},
    {12, 939, "Quality", "", Access::ReadOnly},
    {13, 957, "Static Revision No.", "%u", Access::ReadOnly},
    {13, 1000, "Channel", "", Access::ReadOnly},
    {13, 1002, "Filter Time Const", "%g", Access::Editable},
    {13, 997, "Characterization Type", "", Access::Editable},
    {14, 991, "Lower Value [EU0%]", "%.4f", Access::ReadOnly},
    {14, 989, "Upper Value [EU100%]", "%.4f", Access::ReadOnly},
    {15, 992, "Lower Value [EU0%]", "%.4f", Access::ReadOnly},
    {15, 994, "Upper Value [EU100%]", "%.4f", Access::ReadOnly},
    {15, 995, "Unit", "", Access::ReadOnly},
    {15, 1059, "Out unit text", "%s", Access::Editable},
    {16, 1011, "Limit Hysteresis", "%.4f", Access::Editable},
    {16, 1023, "Lower Limit Alarm", "%.4f", Access::Editable},
    {16, 1020, "Lower Limit Warning", "%.4f", Access::Editable},
    {16, 1017, "Upper Limit Warning", "%.4f", Access::Editable},
    {16, 1014, "Upper Limit Alarm", "%.4f", Access::Editable},
    {17, 1058, "Simulation AI 2", "", Access::ReadOnly},
    {17, 1054, "Simulation Value AI 2", "%g", Access::ReadOnly},
    {17, 1057, "Quality", "", Access::ReadOnly},
    {18, 358, "Device Certification", "%s", Access::ReadOnly},
};

// A read-only row keeps the control's own colours and can never be made editable.
ParameterMapRow DescriptorRow(const Descriptor& descriptor)
{
    const bool readOnly = descriptor.access == Access::ReadOnly;
    return ParameterMapRow(descriptor.parameterId, descriptor.label, 0, 0, descriptor.format, 0,
                           readOnly ? kColourWordUncoloured : 0, nullptr, nullptr, 0,
                           readOnly ? kSettableAllButEditable : kSettableAll, 0, 0);
}

}  // namespace

std::span<const ParameterMapRow> TableViewDescriptors()
{
    static const std::vector<ParameterMapRow> rows = [] {
        std::vector<ParameterMapRow> made;
        for (const Descriptor& descriptor : kDescriptors)
            made.push_back(DescriptorRow(descriptor));
        made.emplace_back();
        return made;
    }();
    return rows;
}

void TableView::AddGroup(LONG index, std::u16string pathKey, std::u16string helpKey)
{
    if (FindGroup(index) != nullptr)
        return;
    TableGroup group;
    group.index = index;
    group.title = pathKey;
    group.pathKey = std::move(pathKey);
    group.helpKey = std::move(helpKey);
    groups_.push_back(std::move(group));
}

void TableView::AddGroupParameter(LONG group, LONG parameterId)
{
    for (TableGroup& entry : groups_)
        if (entry.index == group) {
            entry.parameters.push_back(parameterId);
            return;
        }
}

const TableGroup* TableView::FindGroup(LONG index) const
{
    for (const TableGroup& group : groups_)
        if (group.index == index)
            return &group;
    return nullptr;
}

void TableView::BuildValueCache()
{
    cache_.clear();
    for (const ParameterMapRow& row : map_.Rows())
        cache_.push_back(CacheEntry{row.parameterId, ScopedVariant()});
}

void TableView::MakeGroups()
{
    for (LONG index = 0; index < kTableGroupCount; ++index)
        AddGroup(index, kGroupPaths[index], std::u16string(kGroupPaths[index]) + u" help");
    for (const Descriptor& descriptor : kDescriptors)
        AddGroupParameter(descriptor.group, descriptor.parameterId);
}

}  // namespace k7140
