/*
 * Holds a fixed table of group-title ids and names, and adds the title with a given id to a data
 * set. Each title goes in as an internal text parameter that has the group-title state flag and no
 * device address.
 */
#include "catalogue/group_titles.h"

namespace k7140 {

namespace {

// Relations 429 (sensor 2), 432/493 with 607 (custom RTD polynomial), 432/493 with 592
// (custom thermocouple polynomial) and 432/493 (table points) switch titles 1080-1081 and
// 1090-1101 together with the parameters they head.
constexpr GroupTitleRow kGroupTitles[] = {
    {1078, "Sensor 1 Calibration"},
    {1079, "Sensor 1 Calibration Date"},
    {1080, "Sensor 2 Calibration"},
    {1081, "Sensor 2 Calibration Date"},
    {1082, "Process Scale Variable (AI1)"},
    {1083, "Output Scale (AI1)"},
    {1084, "Output Limits (AI1)"},
    {1085, "Simulation (AI1)"},
    {1086, "Process Scale Variable (AI2)"},
    {1087, "Output Scale (AI2)"},
    {1088, "Output Limits (AI2)"},
    {1089, "Simulation (AI2)"},
    {1090, "Polynomial Part 1"},
    {1091, "Polynomial Part 2"},
    {1092, "Polynomial Part 3"},
    {1093, "Polynomial Part 4"},
    {1094, "Polynomial Part 5"},
    {1095, "Polynomial Part 1"},
    {1096, "Polynomial Part 2"},
    {1097, "Polynomial Part 3"},
    {1098, "Polynomial Part 4"},
    {1099, "Polynomial Part 5"},
    {1100, "Polynomial Part RJ"},
    {1101, "Points"},
    {1102, "Fail Setup"},
    {1103, "Fail Setup"},
};

}  // namespace

std::span<const GroupTitleRow> GroupTitleRows()
{
    // The span views a namespace-scope array, so it stays valid for the whole run of the program.
    return kGroupTitles;
}

void AddGroupTitle(DataSet* dataSet, LONG id, const CatalogueReporter& report)
{
    // This is a linear search that stops at the first row with the id. An unknown id adds nothing
    // and never touches the reporter.
    for (const GroupTitleRow& row : kGroupTitles) {
        if (row.id != id)
            continue;
        TextParameterWithUnitIdArgs args;
        args.kind = kKindInternal;
        args.id = row.id;
        // An empty address text means the title has no place in the device.
        args.address = "";
        // The name views the constant table, so it stays valid after args is gone.
        args.name = row.name;
        args.vartype = VT_BSTR;
        args.savedWithDataSet = 1;
        args.stateFlags = kFlagGroupTitle;
        args.exportKind = 0;
        AddTextParameterWithUnitId(dataSet, args, report);
        return;
    }
}

}  // namespace k7140
