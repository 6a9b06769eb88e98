// Every page of the Parametrization view that takes an edit, online with the simulated
// transmitter: a change on any one of them is asked about at Close, and Apply writes it to the
// device. On the first and the last page, every answer to the question, at the user's Close and
// at the frame's close. The pages are listed by their place in the view's page list; a page left
// out says why, so that a page which stops taking edits fails here rather than leaving the
// table unseen. On the first page the user also changes another row and puts it back before
// the close: the page still holds the entry.
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/keyboard.h"
#include "views/tree_paths.h"
#include "views_of_one_dtm.h"

namespace k7140::test {
namespace {

enum class Entry { Choose, Type };
// Where Apply leaves the user's value: in the DTM and the device; in the DTM alone (a row
// whose record the DTM only reads, such as a block's output, which is the user's own in MAN);
// in the device alone (a command, which the DTM's row gives up once sent).
enum class Stored { Device, DtmOnly, Command };

struct ParametrizationPage {
    LONG index;            // its place in the view's page list
    const char* name;      // its class
    const char16_t* path;  // its item in the view's tree
    ULONG id = 0;          // the row the user edits (0: the page is left out)
    int control = 0;       // the row's control on the page
    Entry entry = Entry::Choose;
    // What the user chooses (an item by its value) or types: the first the DTM does not hold.
    std::vector<std::u16string> values = {};
    // Given to the DTM before the edit, so that the row can be edited: a block's mode, the
    // sensor configuration.
    std::vector<std::pair<ULONG, LONG>> state = {};
    Stored stored = Stored::Device;
    const char* leftOut = nullptr;
    // Another row's combo box on the page, changed after the entry and put back: the page still
    // holds the entry.
    int putBack = 0;
};

constexpr ULONG kFirstBlockMode = 850;
constexpr ULONG kSecondBlockMode = 968;
constexpr ULONG kMeasurementType = 429;
constexpr LONG kManual = 16;
constexpr LONG kOutOfService = 128;
constexpr LONG kAverage = 192;  // both sensors: the sensor-2 pages are in the tree
constexpr ULONG kWriteLocking = 360;
constexpr LONG kUnlocked = 2457;
constexpr char kModeAutoOnly[] = "its one row, the block's target mode, lists AUTO alone: no choice changes it";
constexpr char kDisplayOnly[] = "display only: none of its rows can be edited in any state";

ParametrizationPage LeftOut(LONG index, const char* name, const char16_t* path, const char* why)
{
    ParametrizationPage page{index, name, path};
    page.leftOut = why;
    return page;
}

const std::vector<ParametrizationPage>& Pages()
{
    static const std::vector<ParametrizationPage> pages = {
        {0, "Page_simulation_input_1", u"Device\\Simulation\\Simulation AI1 (Measured Value)", 936, 4007, Entry::Type,
         {u"12.5", u"7.5"}, {}, Stored::Device, nullptr, 4011},
        // The first block's output, as the second block's below (its target mode is page 8's).
        {1, "Page_simulation_output_1", u"Device\\Simulation\\Simulation AI1 (Output)", 868, 4027, Entry::Type,
         {u"42.5", u"17.5"}, {{kFirstBlockMode, kManual}}, Stored::DtmOnly},
        {2, "Page_simulation_input_2", u"Device\\Simulation\\Simulation AI2 (Measured Value)", 1058, 4039,
         Entry::Choose, {u"1", u"0"}},
        {3, "Page_simulation_output_2", u"Device\\Simulation\\Simulation AI2 (Output)", 986, 4063, Entry::Type,
         {u"42.5", u"17.5"}, {{kSecondBlockMode, kManual}}, Stored::DtmOnly},
        // The warm start; the other commands reset the device's settings or its address.
        {4, "Page_reset", u"Device\\Master Reset\\Reset", 363, 4075, Entry::Choose, {u"2506"}, {}, Stored::Command},
        LeftOut(5, "Page_Phys_Block_Mode", u"Device\\Device Mode\\Physical Block Mode", kModeAutoOnly),
        LeftOut(6, "Page_trans1_Block_Mode", u"Device\\Device Mode\\Transducer Block Mode", kModeAutoOnly),
        LeftOut(7, "Page_trans2_Block_Mode", u"Device\\Device Mode\\Custom Linerization Block Mode", kModeAutoOnly),
        {8, "Page_Func1_Block_Mode", u"Device\\Device Mode\\Analog Input 1 Block Mode", kFirstBlockMode, 4125,
         Entry::Choose, {u"16", u"8"}},
        {9, "Page_Func2_Block_Mode", u"Device\\Device Mode\\Analog Input 2 Block Mode", kSecondBlockMode, 4136,
         Entry::Choose, {u"16", u"8"}},
        {10, "Page_channel_1", u"Device\\Change Channel\\AI Block Channel 1", 882, 4145, Entry::Choose,
         {u"283", u"281"}, {{kFirstBlockMode, kOutOfService}}},
        {11, "Page_channel_2", u"Device\\Change Channel\\AI Block Channel 2", 1000, 4152, Entry::Choose,
         {u"281", u"283"}, {{kSecondBlockMode, kOutOfService}}},
        {12, "Page_Sensor_Cal1_Low", u"Device\\Sensor 1 Calibration\\Low", 507, 4161, Entry::Type, {u"1.5", u"2.5"}},
        {13, "Page_Sensor_Cal1_High", u"Device\\Sensor 1 Calibration\\High", 513, 4172, Entry::Type,
         {u"99.5", u"98.5"}},
        {14, "Page_Sensor_Cal1_Method", u"Device\\Sensor 1 Calibration\\Method", 519, 4183, Entry::Choose,
         {u"104", u"103"}},
        {15, "Page_Sensor_Cal1_Other", u"Device\\Sensor 1 Calibration\\Other", 522, 4190, Entry::Type,
         {u"LAB A", u"LAB B"}},
        {16, "Page_Sensor_Cal2_Low", u"Device\\Sensor 2 Calibration\\Low", 528, 6018, Entry::Type, {u"3.5", u"4.5"},
         {{kMeasurementType, kAverage}}},
        {17, "Page_Sensor_Cal2_High", u"Device\\Sensor 2 Calibration\\High", 530, 6024, Entry::Type,
         {u"97.5", u"96.5"}, {{kMeasurementType, kAverage}}},
        {18, "Page_Sensor_Cal2_Method", u"Device\\Sensor 2 Calibration\\Method", 532, 6029, Entry::Choose,
         {u"104", u"103"}, {{kMeasurementType, kAverage}}},
        {19, "Page_Sensor_Cal2_Other", u"Device\\Sensor 2 Calibration\\Other", 535, 6039, Entry::Type,
         {u"LAB C", u"LAB D"}, {{kMeasurementType, kAverage}}},
        // Locked: every case unlocks the device again before it edits.
        {20, "Page_write_locking", u"Device\\Write Locking", kWriteLocking, 4227, Entry::Choose, {u"0"}},
        {21, "Page_display_out", u"View\\Display\\Output", 870, 4242, Entry::Choose, {u"8", u"28"},
         {{kFirstBlockMode, kManual}}, Stored::DtmOnly},
        LeftOut(22, "Page_display_measure", u"View\\Display\\Measured Value", kDisplayOnly),
        LeftOut(23, "Page_display_scondary", u"View\\Display\\Secondary", kDisplayOnly),
        LeftOut(24, "Page_process_yt", u"View\\yt Diagram", kDisplayOnly),
        LeftOut(25, "Page_alarm_sum_1", u"View\\Alarm Status\\Analog Input 1 Alarm Summary", kDisplayOnly),
        LeftOut(26, "Page_alarm_lim_1", u"View\\Alarm Status\\Analog Input 1 Alarm Limits", kDisplayOnly),
        LeftOut(27, "Page_alarm_state_1", u"View\\Alarm Status\\Analog Input 1 Alarm States", kDisplayOnly),
        LeftOut(28, "Page_alarm_sum_2", u"View\\Alarm Status\\Analog Input 2 Alarm Summary", kDisplayOnly),
        LeftOut(29, "Page_alarm_lim_2", u"View\\Alarm Status\\Analog Input 2 Alarm Limits", kDisplayOnly),
        LeftOut(30, "Page_alarm_state_2", u"View\\Alarm Status\\Analog Input 2 Alarm States", kDisplayOnly),
        LeftOut(31, "Page_diagnosis_general", u"View\\Device Status\\General", kDisplayOnly),
        LeftOut(32, "Page_diagnosis_phys_block", u"View\\Device Status\\Physical Block", kDisplayOnly),
        {33, "Page_diagnosis_trans1_block", u"View\\Device Status\\Transducer Block", 396, 4498, Entry::Type,
         {u"TB ONE", u"TB TWO"}},
        {34, "Page_diagnosis_trans2_block", u"View\\Device Status\\Custom Lineraization Block", 568, 4536,
         Entry::Type, {u"LIN ONE", u"LIN TWO"}},
        {35, "Page_diagnosis_func1_block", u"View\\Device Status\\Analog Input Block 1", 841, 4574, Entry::Type,
         {u"AI ONE", u"AI TWO"}},
        {36, "Page_diagnosis_func2_block", u"View\\Device Status\\Analog Input Block 2", 959, 4612, Entry::Type,
         {u"AI2 ONE", u"AI2 TWO"}},
    };
    return pages;
}

std::vector<ParametrizationPage> PagesTakingEdits()
{
    std::vector<ParametrizationPage> taking;
    for (const ParametrizationPage& page : Pages())
        if (page.leftOut == nullptr)
            taking.push_back(page);
    return taking;
}

std::u16string Text(LONG value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void PrintTo(const ParametrizationPage& page, std::ostream* out) { *out << page.name; }

const ParametrizationPage& FirstPage() { return Pages().front(); }
const ParametrizationPage& LastPage() { return Pages().back(); }

// What the Parametrization view's pages need of the world: the view open on the page, the row
// edited, and what the view shows of it.
class ParametrizationAtWork : public WithViewsOfOneDtm {
protected:
    // The DTM in the row's state with the device's write locking off, the view open (opened
    // when none is), the page shown and its row usable; false with a failure when not.
    static bool ShowPage(const ParametrizationPage& page)
    {
        ViewsOfOneDtm& world = World();
        if (!world.Started())
            return false;
        std::vector<std::pair<ULONG, LONG>> state = page.state;
        state.emplace_back(kWriteLocking, kUnlocked);
        for (const auto& [id, value] : state)
            if (world.ValueText(id) != Text(value)) {
                EXPECT_TRUE(world.Put(id, value)) << page.name << ": " << id << " = " << value << " not given";
            }
        if (!world.ViewOpen() && !world.OpenFunction(ViewsOfOneDtm::kOnlineParameterize)) {
            ADD_FAILURE() << page.name << ": the view did not open";
            return false;
        }
        HWND tree = world.ViewControl(kPageTreeId);
        if (!frame::SelectPath(tree, page.path)) {
            ADD_FAILURE() << page.name << ": no tree item " << WideToUtf8(page.path);
            return false;
        }
        world.DispatchPending();
        EXPECT_EQ(TreeItemValue(tree, SelectedTreeItem(tree)), page.index)
            << page.name << " is not where the list has it";
        const bool usable = PumpUntil([&] { return Usable(Control(page)); });
        EXPECT_TRUE(usable) << page.name << ": row " << page.id << " cannot be edited\n" << world.Drawn();
        return usable;
    }
    static HWND Control(const ParametrizationPage& page) { return World().User().Find(page.control); }
    static bool Usable(HWND control)
    {
        return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control) &&
               (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) == 0;
    }
    // The user's entry on the page: the first of the page's values the DTM does not hold,
    // chosen or typed, then the page's other row changed and put back; empty (with a failure)
    // when none could be entered.
    static std::u16string Enter(const ParametrizationPage& page)
    {
        const std::u16string value = EnterValue(page);
        if (!value.empty() && page.putBack != 0)
            ChangeAndPutBack(page);
        return value;
    }
    static std::u16string EnterValue(const ParametrizationPage& page)
    {
        ViewsOfOneDtm& world = World();
        HWND control = Control(page);
        for (const std::u16string& value : page.values) {
            if (world.Held(page.id) == value)
                continue;
            if (page.entry == Entry::Type) {
                SetFocus(control);
                SendMessageW(control, EM_SETSEL, 0, -1);
                world.User().Type(value);
                world.DispatchPending();
                return value;
            }
            const std::u16string item = ItemOf(control, value);
            if (!item.empty() && world.ChooseIn(control, item))
                return value;
        }
        ADD_FAILURE() << page.name << ": none of its values could be entered in row " << page.id;
        return {};
    }
    static void ChangeAndPutBack(const ParametrizationPage& page)
    {
        ViewsOfOneDtm& world = World();
        HWND combo = world.User().Find(page.putBack);
        const LRESULT shown = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        const std::u16string before = ItemText(combo, shown);
        const std::u16string other = ItemText(combo, shown == 0 ? 1 : 0);
        EXPECT_TRUE(Usable(combo) && !before.empty() && !other.empty() && world.ChooseIn(combo, other) &&
                    world.ChooseIn(combo, before))
            << page.name << ": control " << page.putBack << " was not changed and put back";
    }
    static std::u16string ItemText(HWND combo, LRESULT index)
    {
        char16_t text[128] = {};
        if (index < 0 ||
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) < 0)
            return {};
        return text;
    }
    // The text of a combo box's item of the value; empty when it lists none.
    static std::u16string ItemOf(HWND combo, std::u16string_view value)
    {
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            if (Text(static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0))) != value)
                continue;
            char16_t text[128] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
            return text;
        }
        return {};
    }
    // What Apply leaves of the value, as the row stores it.
    static void ExpectStored(const ParametrizationPage& page, const std::u16string& value, const std::string& what)
    {
        ViewsOfOneDtm& world = World();
        if (page.stored != Stored::Command) {
            EXPECT_EQ(WideToUtf8(world.Held(page.id)), WideToUtf8(value)) << what << ": not stored in the DTM";
        }
        if (page.stored != Stored::DtmOnly) {
            EXPECT_TRUE(world.DeviceHolds(page.id, value))
                << what << ": the device does not hold " << WideToUtf8(value);
        }
    }
    // What is left after a close that dropped the value.
    static void ExpectDropped(const ParametrizationPage& page, const std::u16string& before, const std::string& what)
    {
        ViewsOfOneDtm& world = World();
        EXPECT_EQ(WideToUtf8(world.Held(page.id)), WideToUtf8(before)) << what << ": the DTM's value changed";
        if (page.stored != Stored::DtmOnly) {
            EXPECT_TRUE(world.DeviceHolds(page.id, before)) << what << ": the device's value changed";
        }
    }
};

// The controls of the page shown that the user could change something in: an edit field that
// is not read-only, a combo box with more than one item; each by its id.
std::string ChangeableControls(HWND pageArea)
{
    std::string found;
    for (HWND page = ::GetWindow(pageArea, GW_CHILD); page != nullptr; page = ::GetWindow(page, GW_HWNDNEXT)) {
        if (!IsWindowVisible(page))
            continue;
        EnumChildWindows(
            page,
            [](HWND control, LPARAM text) -> BOOL {
                char kind[32] = {};
                GetClassNameA(control, kind, sizeof kind);
                const std::string_view name(kind);
                const bool usable = IsWindowVisible(control) && IsWindowEnabled(control);
                const bool changeable =
                    (name == "Edit" && (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) == 0) ||
                    (name == "ComboBox" && SendMessageW(control, CB_GETCOUNT, 0, 0) > 1);
                if (usable && changeable)
                    *reinterpret_cast<std::string*>(text) += " " + std::to_string(GetDlgCtrlID(control));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
    }
    return found;
}

class ParametrizationPageList : public ParametrizationAtWork, public ::testing::Test {
protected:
    static void TearDownTestSuite() { WithViewsOfOneDtm::TearDownTestSuite(); }
};

// The list is the view's: each page at its place in the tree (sensor 2 in use, so that its
// pages are there), and a page left out offers the user nothing to change.
TEST_F(ParametrizationPageList, EveryPageIsWhereTheListHasIt)
{
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(world.Started());
    ASSERT_TRUE(world.Put(kMeasurementType, kAverage));
    ASSERT_TRUE(world.OpenFunction(ViewsOfOneDtm::kOnlineParameterize));
    HWND tree = world.ViewControl(kPageTreeId);
    std::size_t leaves = 0;
    for (const frame::TreeEntry& entry : frame::TreeOf(tree))
        leaves += entry.leaf ? 1 : 0;
    EXPECT_EQ(leaves, Pages().size());
    for (const ParametrizationPage& page : Pages()) {
        ASSERT_TRUE(frame::SelectPath(tree, page.path)) << page.name << ": no tree item " << WideToUtf8(page.path);
        world.DispatchPending();
        EXPECT_EQ(TreeItemValue(tree, SelectedTreeItem(tree)), page.index)
            << page.name << " is not where the list has it";
        if (page.leftOut != nullptr) {
            EXPECT_EQ(ChangeableControls(world.ViewControl(kParametrizationPageAreaId)), "")
                << page.name << " is left out (" << page.leftOut << "), but these controls take edits";
        }
    }
}

class ParametrizationPages : public ParametrizationAtWork, public ::testing::TestWithParam<ParametrizationPage> {
protected:
    static void TearDownTestSuite() { WithViewsOfOneDtm::TearDownTestSuite(); }
};

// A change on the page is asked about at Close; answered Cancel, the view stays open with the
// change, and Apply writes it to the device; the frame's next save names it in its change
// document.
TEST_P(ParametrizationPages, CloseAsksAboutAChangeAndApplyStoresIt)
{
    const ParametrizationPage& page = GetParam();
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(ShowPage(page));
    const std::u16string value = Enter(page);
    ASSERT_FALSE(value.empty());
    const std::size_t asked = world.Questions();
    world.Answer(u"buttonCancel");
    world.Click(kViewCancelId);
    EXPECT_EQ(world.Questions(), asked + 1) << page.name << ": Close did not ask about the change";
    ASSERT_TRUE(world.ViewOpen()) << page.name << ": the view closed over the change";
    world.Click(kViewApplyId);
    ExpectStored(page, value, page.name);
    EXPECT_FALSE(IsWindowEnabled(world.ViewControl(kViewApplyId))) << page.name << ": Apply left something to store";
    if (page.stored != Stored::Command) {
        EXPECT_TRUE(world.SaveNamesInItsChangeDocument(page.id)) << page.name << ": the next change document leaves it out";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ParametrizationPages, ::testing::ValuesIn(PagesTakingEdits()),
                         [](const ::testing::TestParamInfo<ParametrizationPage>& info) { return info.param.name; });

// How a close of the view ends, and what becomes of the change.
struct Closing {
    const char* name;
    bool byTheFrame;
    const char16_t* button;
    bool stores;
    bool staysOpen;
};
void PrintTo(const Closing& closing, std::ostream* out) { *out << closing.name; }

constexpr Closing kClosings[] = {
    {"Close_Yes", false, u"buttonYes", true, false},
    {"Close_No", false, u"buttonNo", false, false},
    {"Close_Cancel", false, u"buttonCancel", false, true},
    {"FramesClose_Yes", true, u"buttonYes", true, false},
    {"FramesClose_No", true, u"buttonNo", false, false},
    {"FramesClose_Cancel", true, u"buttonCancel", false, false},
};

class ParametrizationAnswers : public ParametrizationAtWork,
                               public ::testing::TestWithParam<std::tuple<ParametrizationPage, Closing>> {
protected:
    static void TearDownTestSuite() { WithViewsOfOneDtm::TearDownTestSuite(); }
};

// The question at the user's Close and at the frame's close, on the first and the last page:
// Yes stores the change; the user's No drops it and Cancel keeps the view open with the page
// changed; the frame's close goes ahead whatever the answer, and only its Yes stores.
TEST_P(ParametrizationAnswers, EachAnswerToTheQuestion)
{
    const auto& [page, closing] = GetParam();
    const std::string what = std::string(page.name) + ", " + closing.name;
    ViewsOfOneDtm& world = World();
    ASSERT_TRUE(ShowPage(page));
    const std::u16string before = world.Held(page.id);
    const std::u16string value = Enter(page);
    ASSERT_FALSE(value.empty());
    const std::size_t asked = world.Questions();
    world.Answer(closing.button);
    if (closing.byTheFrame)
        world.CloseFromTheFrame();
    else
        world.Click(kViewCancelId);
    EXPECT_EQ(world.Questions(), asked + 1) << what << ": not asked once";
    if (closing.staysOpen) {
        ASSERT_TRUE(world.ViewOpen()) << what << ": the view closed";
        EXPECT_TRUE(IsWindowEnabled(world.ViewControl(kViewApplyId))) << what << ": the change is not kept\n"
                                                                       << world.Drawn();
    } else {
        EXPECT_TRUE(PumpUntil([&] { return !world.ViewOpen() && world.Host().Closing() == 0; }))
            << what << ": the view stayed open";
    }
    if (closing.stores)
        ExpectStored(page, value, what);
    else
        ExpectDropped(page, before, what);
    if (closing.staysOpen) {
        // The frame's close asks again, and its No drops what the page holds.
        EXPECT_TRUE(world.CloseViews());
        ExpectDropped(page, before, what + ", then the frame's close answered No");
    }
}

INSTANTIATE_TEST_SUITE_P(FirstAndLastPage, ParametrizationAnswers,
                         ::testing::Combine(::testing::Values(FirstPage(), LastPage()), ::testing::ValuesIn(kClosings)),
                         [](const ::testing::TestParamInfo<std::tuple<ParametrizationPage, Closing>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace k7140::test
