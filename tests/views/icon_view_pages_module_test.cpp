// Every page of the IconView takes an edit, offline and online, the optional pages with the
// sensor configuration that shows them: the user's Close and the frame's close store it in the
// data set, marked as differing from the device, and ask nothing; the frame's next save names
// it in its change document. The edit is made on the page
// the close finds shown, since a switch of group stores the pages too.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "views_of_one_dtm.h"

namespace k7140::test {
namespace {

constexpr int kInformationGrid = 6005;
constexpr ULONG kMeasurementType = 429;
constexpr ULONG kFirstLinearization = 432;
constexpr ULONG kCustomRtdPolynomials = 607;
constexpr ULONG kCustomTcPolynomials = 592;

struct IconViewPage {
    LONG index;          // its place in the view's page list
    const char* name;    // its class
    int group;           // the block group that shows it
    const char16_t* tab;
    ULONG id;            // the row the user types in, by its data-set name and its label
    const char* parameter;
    const char* label;
    std::vector<std::u16string> values;  // what the user types: the first the DTM does not hold
    // Given to the DTM before the view opens: the sensor configuration an optional page needs.
    std::vector<std::pair<ULONG, LONG>> state = {};
};

void PrintTo(const IconViewPage& page, std::ostream* out) { *out << page.name; }

const std::vector<IconViewPage>& Pages()
{
    static const std::vector<IconViewPage> pages = {
        {0, "Page_IV_Device", 0, u"Device", 372, "phys_INSTALL_DATE", "Installation Date",
         {u"2024-05-01", u"2024-06-01"}},
        {1, "Page_IV_Description", 0, u"Description", 366, "phys_DESCRIPTION", "Descriptor", {u"DESC A", u"DESC B"}},
        {2, "Page_IV_General", 1, u"General", 420, "trans1_PRIMARY_VALUE_UNIT", "Unit", {u"1002", u"1001"}},
        {3, "Page_IV_Sensor1", 1, u"Sensor1", 435, "trans1_BIAS_1", "Bias", {u"0.5", u"1.5"}},
        {4, "Page_IV_Sensor2", 1, u"Sensor2", 438, "trans1_BIAS_2", "Bias", {u"0.25", u"0.75"},
         {{kMeasurementType, 192}}},
        {5, "Page_IV_RJ", 1, u"Refrence Junction", 471, "trans1_RJ_TYPE", "Type", {u"2", u"1"},
         {{kFirstLinearization, 134}}},
        {6, "Page_IV_CustomRTD", 1, u"Custom RTD Polynomal", 610, "trans2_CUSTOM_RTD_MIN_IN", "Minimum Input",
         {u"12.5", u"13.5"}, {{kCustomRtdPolynomials, 1}, {kFirstLinearization, 241}}},
        {7, "Page_IV_CustomTC", 1, u"Custom TC Polynomal", 595, "trans2_CUSTOM_TC_MIN_IN", "Minimum Input",
         {u"-1000", u"-2000"}, {{kCustomTcPolynomials, 1}, {kFirstLinearization, 240}}},
        {8, "Page_IV_Linearization", 1, u"Linearization Table", 623, "trans2_TAB_ACTUAL_NUMBER", "Actual Number",
         {u"12", u"13"}, {{kFirstLinearization, 1}}},
        {9, "Page_IV_AnalogInput1", 2, u"Analog Input 1", 893, "func1_LIMIT_HYSTERESIS", "Limit Hysteresis",
         {u"2.5", u"3.5"}},
        {10, "Page_IV_AnalogInput2", 2, u"Analog Input 2", 1011, "func2_LIMIT_HYSTERESIS", "Limit Hysteresis",
         {u"2.5", u"3.5"}},
    };
    return pages;
}

enum class Closer { Close, FramesClose };

class IconViewPages : public WithViewsOfOneDtm,
                      public ::testing::TestWithParam<std::tuple<bool, IconViewPage, Closer>> {
protected:
    static void TearDownTestSuite() { WithViewsOfOneDtm::TearDownTestSuite(); }

    // The view opened on the page, its group selected and its tab chosen; the page's grid.
    static HWND OpenAt(const IconViewPage& page)
    {
        ViewsOfOneDtm& world = World();
        if (!world.OpenFunction(ViewsOfOneDtm::kOfflineParameterize))
            return nullptr;
        frame::SelectListItem(world.ViewControl(kIconViewGroupListId), page.group);
        world.DispatchPending();
        HWND tabs = world.ViewControl(kIconViewTabControlId);
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int tab = 0; tab < count; ++tab) {
            if (frame::TabTitle(tabs, tab) != page.tab)
                continue;
            frame::FocusTab(tabs, tab);
            world.DispatchPending();
            for (HWND shown = ::GetWindow(world.ViewControl(kIconViewPageAreaId), GW_CHILD); shown != nullptr;
                 shown = ::GetWindow(shown, GW_HWNDNEXT))
                if (IsWindowVisible(shown))
                    return GetDlgItem(shown, kInformationGrid);
        }
        return nullptr;
    }
};

// The page's row typed and committed, then the view closed: by the user's Close or by the
// frame. Nothing is asked, and the data set holds the entry, marked as differing from the
// device.
TEST_P(IconViewPages, CloseStoresTheEditWithoutAsking)
{
    const auto& [online, page, closer] = GetParam();
    const std::string what = std::string(page.name) + (online ? ", online, " : ", offline, ") +
                             (closer == Closer::Close ? "Close" : "the frame's close");
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(world.Started());
    ASSERT_TRUE(world.CloseViews());
    ASSERT_TRUE(world.BeOnline(online)) << what << ": the DTM did not get there";
    for (const auto& [id, value] : page.state)
        ASSERT_TRUE(world.Put(id, value)) << what << ": " << id << " = " << value << " not given";
    HWND grid = OpenAt(page);
    ASSERT_NE(grid, nullptr) << what << ": the page is not shown\n" << world.Drawn();
    std::u16string value;
    for (const std::u16string& candidate : page.values)
        if (world.Held(page.id) != candidate) {
            value = candidate;
            break;
        }
    ASSERT_TRUE(frame::TypeIntoGrid(grid, page.parameter, page.label, value))
        << what << ": no line of " << page.label << "\n" << frame::HostedControlLines(grid);
    world.DispatchPending();
    ASSERT_TRUE(frame::GridShowsModified(grid, page.parameter, page.label, value))
        << what << ": the entry was not taken\n" << frame::GridLine(grid, page.parameter, page.label);
    const std::size_t asked = world.Questions();
    if (closer == Closer::Close)
        world.Click(kIconViewCloseId);
    else
        world.CloseFromTheFrame();
    EXPECT_TRUE(PumpUntil([&] { return !world.ViewOpen() && world.Host().Closing() == 0; }))
        << what << ": the view stayed open";
    EXPECT_EQ(world.Questions(), asked) << what << ": the close asked";
    EXPECT_EQ(WideToUtf8(world.Held(page.id)), WideToUtf8(value)) << what << ": not stored";
    EXPECT_TRUE(world.MarkedDiffering(page.id)) << what << ": not marked as differing from the device";
    EXPECT_TRUE(world.SaveNamesInItsChangeDocument(page.id)) << what << ": the next change document leaves it out";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, IconViewPages,
    ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(Pages()),
                       ::testing::Values(Closer::Close, Closer::FramesClose)),
    [](const ::testing::TestParamInfo<std::tuple<bool, IconViewPage, Closer>>& info) {
        return std::string(std::get<1>(info.param).name) + (std::get<0>(info.param) ? "_online" : "_offline") +
               (std::get<2>(info.param) == Closer::Close ? "_Close" : "_FramesClose");
    });

}  // namespace
}  // namespace k7140::test
