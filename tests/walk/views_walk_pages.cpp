// The third walk's rows on more pages: in the Parametrization view the first page's simulation
// switch and quality of the first AI block, the method of sensor 2's calibration (a page the
// measurement type 220 takes out of the view) and the last page's tag of the second AI block, a
// text field; in the TableView rows of groups the other walks do not type in, and in the
// IconView rows of its first page and its last.
#include <string_view>
#include <vector>

#include "walk/views_walk_world.h"

namespace k7140::test {
namespace {

constexpr ULONG kMeasurementType = 429;
constexpr char16_t kSensor2Unused[] = u"220";
constexpr std::u16string_view kSensor2Pages = u"Device\\Sensor 2 Calibration\\";

// Page 0 and page 36 of the view's 37, and a page of sensor 2. The simulation's quality takes
// "Bad", "Bad, Not connected" and "Bad, Out of service"; the calibration method its two.
const WalkRow kPageRows[] = {
    {940, u"Device\\Simulation\\Simulation AI1 (Measured Value)", 4003, {0, 1}},
    {939, u"Device\\Simulation\\Simulation AI1 (Measured Value)", 4011, {0, 8, 28}},
    {532, u"Device\\Sensor 2 Calibration\\Method", 6029, {103, 104}},
    {959, u"View\\Device Status\\Analog Input Block 2", 4612, {}, {u"Boiler 2", u"AI2 walk", u"T-7"}},
};
// The fourth walk's also sensor 2's calibration location, a text field that the measurement
// type 220 leaves unavailable while it can still be edited.
const WalkRow kSensor2LocationRow{535, u"Device\\Sensor 2 Calibration\\Other", 6039, {}, {u"LAB C", u"LAB D"}};

// A row of a grid, with the texts the user types and what each stores (null: refused), and the
// IconView's page that shows it (empty: the TableView only; the TableView shows each). The
// TableView's groups of the first block's output limits, the second block and the device's
// identification; the IconView's first page and its last.
struct GridTyped {
    const char16_t* text;
    const char16_t* stores;
};
struct OtherGridRow {
    const char* name;
    const char* label;
    ULONG id;
    std::u16string_view iconTab;
    std::vector<GridTyped> values;
};
const OtherGridRow kOtherGridRows[] = {
    {"func1_LIMIT_HYSTERESIS", "Limit Hysteresis", 893, u"", {{u"2.5", u"2.5"}, {u"7", u"7"}, {u"x", nullptr}}},
    {"func2_PV_FTIME", "Filter Time Const", 1002, u"Analog Input 2",
     {{u"3.5", u"3.5"}, {u"8", u"8"}, {u"600", nullptr}}},
    {"phys_INSTALL_DATE", "Installation Date", 372, u"Device",
     {{u"2024-05-01", u"2024-05-01"}, {u"1999-12-31", u"1999-12-31"}}},
};

}  // namespace

void ViewsWalk::ChooseOnPage(unsigned pick)
{
    const unsigned count = static_cast<unsigned>(std::size(kPageRows)) + (declines_ ? 1 : 0);
    const WalkRow& row = pick % count < std::size(kPageRows) ? kPageRows[pick % count] : kSensor2LocationRow;
    Choose(row, pick / count);
}

bool ViewsWalk::PageGone(const WalkRow& row)
{
    return std::u16string_view(row.page).starts_with(kSensor2Pages) && ValueText(kMeasurementType) == kSensor2Unused;
}

void ViewsWalk::TypeInOtherGroup(bool table, unsigned pick)
{
    std::vector<const OtherGridRow*> rows;
    for (const OtherGridRow& row : kOtherGridRows)
        if (table || !row.iconTab.empty())
            rows.push_back(&row);
    const OtherGridRow& row = *rows[pick % rows.size()];
    const GridTyped& typed = row.values[pick / rows.size() % row.values.size()];
    HWND grid = GridRowOf(table, row.name, row.label, row.iconTab);
    TypeInto(grid, table, row.id, row.name, row.label, typed.text, typed.stores);
}

}  // namespace k7140::test
