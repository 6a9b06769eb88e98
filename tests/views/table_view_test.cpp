// The TableView against the FakeDtm and the outside grid: its group tree, the grid of the
// selected group, edits kept across groups and stored, the range text, the attach's refusals
// and its keys and buttons.
#include <utility>

#include "controls/control_lines.h"
#include "interfaces/OutsideControlClasses.h"
#include "support/recording_parameter_control.h"
#include "view_fixture.h"
#include "views/tree_paths.h"

namespace k7140::test {
namespace {

constexpr int kGridLineHeight = 16;

// A grid that takes any initialisation data and declines to take an owner.
class DecliningGrid : public CompositeControlBase, public DispatchImpl<IParameterControl> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static const auto map = JoinInterfaceMaps(
            std::array{InterfaceEntry<DecliningGrid, IParameterControl>(),
                       InterfaceEntry<DecliningGrid, IDispatch, IParameterControl>()},
            CompositeControlEntries<DecliningGrid>());
        return map;
    }
    DecliningGrid() : CompositeControlBase(kEmpty, nullptr) {}
    HRESULT Load(IStream*) override { return S_OK; }
    using CompositeControlBase::Load;
    HRESULT SetDtm(IUnknown*, VARIANT_BOOL* ok) override { return Answer(ok, true); }
    HRESULT AddParameter(LONG, BSTR, BSTR, VARIANT_BOOL* ok) override { return Answer(ok, true); }
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT ClearParameters(VARIANT_BOOL* ok) override { return Answer(ok, true); }
    HRESULT SetValue(LONG, VARIANT) override { return S_OK; }
    HRESULT SetState(LONG, LONG) override { return S_OK; }
    HRESULT GetValue(LONG, VARIANT*) override { return E_FAIL; }
    HRESULT SetOwner(LONG, IUnknown*, VARIANT_BOOL* ok) override { return Answer(ok, false); }
    HRESULT FocusParameter(LONG, VARIANT, VARIANT_BOOL* handled) override { return Answer(handled, false); }

private:
    static HRESULT Answer(VARIANT_BOOL* out, bool yes)
    {
        if (out != nullptr)
            *out = yes ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    static constexpr DialogTemplate kEmpty{WS_CHILD | DS_CONTROL, 0, 0, 0, 10, 10, nullptr, 0, nullptr, {}, {}};
};

class TableViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        fake->state = 12;
    }
    // Opens the view; the tree's posted selection of the first group item follows.
    HRESULT OpenTable(VARIANT_BOOL* result = nullptr)
    {
        const HRESULT hr = Open(FunctionCall(1), result, CLSID_TableView);
        PumpPosted();
        return hr;
    }
    TableView& View() const
    {
        return static_cast<TableView&>(*static_cast<ITableView*>(Query<ITableView>().Get()));
    }
    HWND Tree() const { return Item(kGroupTreeId); }
    HTREEITEM Child(HTREEITEM item, const std::u16string& text) const
    {
        for (auto child = reinterpret_cast<HTREEITEM>(
                 SendMessageW(Tree(), TVM_GETNEXTITEM, item == nullptr ? TVGN_ROOT : TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
             child != nullptr; child = reinterpret_cast<HTREEITEM>(
                                   SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
            if (TreeItemText(Tree(), child) == text)
                return child;
        return nullptr;
    }
    void SelectItem(HTREEITEM item)
    {
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        PumpPosted();  // the posted selection of a folder's group item
    }
    void SelectGroup(LONG group) { SelectItem(FindTreeItem(Tree(), FirstTopLevelItem(Tree()), group)); }
    // The tree marks the group the grid shows in bold.
    bool GroupBold(LONG group) const
    {
        TVITEMW item{};
        item.mask = TVIF_STATE | TVIF_HANDLE;
        item.stateMask = TVIS_BOLD;
        item.hItem = FindTreeItem(Tree(), FirstTopLevelItem(Tree()), group);
        return item.hItem != nullptr && SendMessageW(Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) &&
               (item.state & TVIS_BOLD) != 0;
    }
    HWND GridWindow() const
    {
        ComPtr<IUnknown> control;
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (SUCCEEDED(AtlAxGetControl(Item(kTableGridId), control.GetAddressOf())) && SUCCEEDED(control.As(&window)))
            window->GetWindow(&handle);
        return handle;
    }
    std::string GridLines() const
    {
        ComPtr<IUnknown> control;
        ComPtr<IControlLines> lines;
        ScopedBstr text;
        if (FAILED(AtlAxGetControl(Item(kTableGridId), control.GetAddressOf())) || FAILED(control.As(&lines)) ||
            FAILED(lines->GetLines(text.Receive())))
            return {};
        return WideToAnsi(text.View());
    }
    void Edit(int line, const char* text)
    {
        ClickAt(GridWindow(), POINT{20, 5 + line * kGridLineHeight});
        TypeText(text);
        PressKey(VK_RETURN);
    }
    std::string RangeText() const
    {
        char text[128] = {};
        GetWindowTextA(Item(kRangeTextId), text, sizeof(text));
        return text;
    }
    void Click(int id, WORD code = BN_CLICKED)
    {
        SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
    }
    LONG RowOf(LONG id) const
    {
        const auto rows = TableViewDescriptors();
        for (LONG row = 0; row < static_cast<LONG>(rows.size()); ++row)
            if (rows[static_cast<std::size_t>(row)].parameterId == id)
                return row;
        return -1;
    }
};

// A folder shows the group of its first group item: "Table_Main_Specialist" group 0,
// "Table2_s_Output" group 8; the tree then selects that item.
TEST_F(TableViewTest, FoldersShowTheirFirstGroup)
{
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, OpenTable(&started));
    ASSERT_EQ(VARIANT_TRUE, started);
    ASSERT_TRUE(View().TreeBuilt());
    PumpPosted();
    HTREEITEM top = Child(nullptr, u"Table_Main_Specialist");
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(top, FirstTopLevelItem(Tree()));
    EXPECT_EQ(kFolderItem, TreeItemValue(Tree(), top));
    EXPECT_EQ(0, View().CurrentGroup());
    EXPECT_EQ(0, TreeItemValue(Tree(), SelectedTreeItem(Tree())));
    EXPECT_NE(std::string::npos, GridLines().find("Name 315")) << GridLines();

    HTREEITEM output = Child(top, u"Table2_s_Output");
    ASSERT_NE(nullptr, output);
    EXPECT_EQ(kFolderItem, TreeItemValue(Tree(), output));
    SelectItem(output);
    EXPECT_EQ(8, View().CurrentGroup());
    EXPECT_EQ(8, TreeItemValue(Tree(), SelectedTreeItem(Tree())));
    EXPECT_NE(std::string::npos, GridLines().find("Name 839")) << GridLines();
    // A group item that is also a folder: group 5 with group 6 below it.
    HTREEITEM input = Child(top, u"Table2_s_Input");
    EXPECT_EQ(3, TreeItemValue(Tree(), input));
    EXPECT_EQ(6, TreeItemValue(Tree(), Child(Child(input, u"Table3_s_sensor1"), u"Table4_s_calibration1")));

    // Reselecting the group shown does not fill the grid again.
    fake->Clear();
    SelectItem(output);
    EXPECT_EQ(0u, fake->Count("GetParameterAttribute 839 4"));
}

// An edit in group 5 survives a switch to group 8 and Apply stores it from the cache.
TEST_F(TableViewTest, AnEditInAHiddenGroupIsStoredFromTheCache)
{
    ASSERT_EQ(S_OK, OpenTable());
    SelectGroup(5);
    Edit(1, "77");  // 547, RTDX Factor
    EXPECT_TRUE(IsWindowEnabled(Item(kViewApplyId)));
    SelectGroup(8);
    EXPECT_EQ(8, View().CurrentGroup());
    fake->Clear();
    Click(kViewApplyId);
    // The grid's text, read as the parameter's number.
    EXPECT_TRUE(fake->Has("ApplyParameterValue 547 vt3 77")) << ::testing::PrintToString(fake->calls);
    EXPECT_FALSE(IsWindowEnabled(Item(kViewApplyId)));
    PumpPosted();
    EXPECT_EQ(0, closedByFrame);
    // OK closes after storing.
    Click(kViewOkId);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(0u, lastReleaseCount);
}

// While the changes are stored (a write waiting, the messages going on), Cancel, Escape, Apply
// and OK are ignored: one store, then OK's own close.
TEST_F(TableViewTest, NothingActsTwiceWhileTheChangesAreStored)
{
    ASSERT_EQ(S_OK, OpenTable());
    SelectGroup(5);
    Edit(1, "77");  // 547
    int applies = 0;
    fake->duringApply = [&](LONG id) {
        if (id != 547 || ++applies > 1)
            return;
        Click(kViewCancelId);
        SetFocus(Tree());
        MSG escape{Tree(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        Query<IOleInPlaceActiveObject>()->TranslateAccelerator(&escape);
        Click(kViewApplyId);
        Click(kViewOkId);
        PumpPosted();
        EXPECT_EQ(0, closedByFrame);
    };
    Click(kViewOkId);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(1, applies);
    PumpPosted();
    EXPECT_EQ(1, closedByFrame);
    EXPECT_EQ(0u, lastReleaseCount);
    fake->duringApply = nullptr;
}

// An invalid value in a group no longer shown: ValidateAll (OK) shows that group, points the
// grid at the parameter and fails; the view stays open.
TEST_F(TableViewTest, AnInvalidRowInAHiddenGroupIsShown)
{
    fake->Parameter(547).minimum.Set(LONG{0});
    fake->Parameter(547).maximum.Set(LONG{100});
    ASSERT_EQ(S_OK, OpenTable());
    SelectGroup(5);
    Edit(1, "500");
    SelectGroup(8);
    EXPECT_EQ(E_FAIL, View().ValidateAll());
    EXPECT_EQ(5, View().CurrentGroup());
    EXPECT_EQ(5, TreeItemValue(Tree(), SelectedTreeItem(Tree())));
    SelectGroup(8);
    Click(kViewOkId);
    PumpPosted();
    EXPECT_EQ(0, closedByFrame);
    EXPECT_EQ(5, View().CurrentGroup());
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue"));
}

// OK over an edit in group 5 and one in group 4 whose write makes the first one's row
// unavailable (as a thermocouple type does the wire compensation): the view stays open and
// shows group 5, whose row shows the DTM's value marked refused, not modified; the edit of
// group 4 is stored, the other is not. The next OK closes.
TEST_F(TableViewTest, AnEntryTheSameOkMadeUnavailableIsShownRefused)
{
    constexpr LONG kWireCompensation = 480;
    ASSERT_EQ(S_OK, OpenTable());
    SelectGroup(5);
    Edit(3, "7");  // 480
    SelectGroup(4);
    Edit(0, "5");  // 420
    fake->duringApply = [&](LONG id) {
        if (id != 420)
            return;
        fake->Parameter(kWireCompensation).flags |= kRowUnavailable;
        fake->Broadcast(kNotifyStateFlags, kWireCompensation);
    };
    Click(kViewOkId);
    PumpPosted();
    fake->duringApply = nullptr;
    ASSERT_EQ(0, closedByFrame);
    EXPECT_EQ(5, View().CurrentGroup());
    EXPECT_TRUE(fake->Has("ApplyParameterValue 420 vt3 5")) << ::testing::PrintToString(fake->calls);
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue 480"));
    EXPECT_EQ(kRowInvalid | kRowUnavailable,
              View().Map()[RowOf(kWireCompensation)].stateFlags & (kRowInvalid | kRowModified | kRowUnavailable));
    EXPECT_NE(std::string::npos, GridLines().find("480 [invalid, unavailable]")) << GridLines();
    Click(kViewOkId);
    EXPECT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(0u, fake->Count("ApplyParameterValue 480"));
}

// Translated titles: one without a backslash makes a top-level item; one whose last component
// changed keeps its place.
TEST_F(TableViewTest, TranslatedGroupTitles)
{
    ASSERT_TRUE(fake->LoadTranslation(
        u"<?xml version=\"1.0\"?><localization><general><languages><language lcid=\"1031\" code=\"de\"/></languages>"
        u"</general><StringList>"
        u"<TreeGroup_1><locale code=\"de\">Betriebseinheit</locale></TreeGroup_1>"
        u"<TreeGroup_2><locale code=\"de\">Table_Main_Specialist\\Table2_s_Identification\\Ger\u00E4t</locale></TreeGroup_2>"
        u"</StringList></localization>",
        1031));
    ASSERT_EQ(S_OK, OpenTable());
    HTREEITEM top = Child(nullptr, u"Table_Main_Specialist");
    HTREEITEM operation = Child(nullptr, u"Betriebseinheit");
    ASSERT_NE(nullptr, operation);
    EXPECT_EQ(1, TreeItemValue(Tree(), operation));
    HTREEITEM identification = Child(top, u"Table2_s_Identification");
    EXPECT_EQ(2, TreeItemValue(Tree(), Child(identification, u"Ger\u00E4t")));
    EXPECT_EQ(nullptr, Child(identification, u"Tab3_s_id_device"));
    EXPECT_EQ(u"Ger\u00E4t", View().Group(2)->title.substr(View().Group(2)->title.rfind(u'\\') + 1));
}

// The range of the selected parameter: enumeration, bit enumeration, limits; a failed read
// keeps the text.
TEST_F(TableViewTest, RangeTexts)
{
    fake->SetEnumeration(432, 1, {u"1;PT100", u"2;PT500"});
    fake->SetEnumeration(451, 2, {u"1;A", u"2;B"});
    fake->Parameter(435).minimum.Set(LONG{-5});
    fake->Parameter(435).maximum.Set(2.5);
    ASSERT_EQ(S_OK, OpenTable());
    SelectGroup(5);
    ComPtr<IParameterControlEvents> events = Query<IParameterControlEvents>();
    struct Case {
        ULONG id;
        const char* text;
    };
    const Case cases[] = {{432, "enumeration"}, {451, "bit enumeration"}, {435, "min: -5, max: 2.5"}};
    for (const Case& c : cases) {
        ScopedVariant id(c.id);
        EXPECT_EQ(S_OK, events->OnControlEvent(kTableGridId, kControlEventSelected, id.Get()));
        EXPECT_EQ(c.text, RangeText());
    }
    ScopedVariant unknown(ULONG{9999});
    EXPECT_NE(S_OK, events->OnControlEvent(kTableGridId, kControlEventSelected, unknown.Get()));
    EXPECT_EQ("min: -5, max: 2.5", RangeText());
    ScopedVariant wrong(LONG{432});
    EXPECT_EQ(E_UNEXPECTED, events->OnControlEvent(kTableGridId, kControlEventSelected, wrong.Get()));
    // The user selecting a line of the grid.
    ClickAt(GridWindow(), POINT{20, 5});
    EXPECT_EQ("enumeration", RangeText());
}

// The attach: a null attached pointer answers E_POINTER before anything; without the grid
// Init fails; a grid refusing its owner leaves the view open without a tree.
TEST_F(TableViewTest, AttachRefusals)
{
    ComPtr<IDtmActiveXControl> view = Create(CLSID_TableView);
    ComPtr<IPageFramework> framework;
    ASSERT_EQ(S_OK, view.As(&framework));
    fake->Clear();
    EXPECT_EQ(E_POINTER, framework->AttachDtm(fake->Unknown(), nullptr));
    EXPECT_TRUE(fake->calls.empty());
    VARIANT_BOOL attached = VARIANT_TRUE;
    EXPECT_EQ(E_POINTER, framework->AttachDtm(nullptr, &attached));
    EXPECT_EQ(VARIANT_FALSE, attached);
    control = view;
    CloseFromFrame();

    {
        ComPtr<IClassFactory> noGrid(new RefusingFactory);
        ScopedViewClass hidden(CLSID_TableViewGrid, noGrid.Get());
        VARIANT_BOOL started = VARIANT_TRUE;
        EXPECT_EQ(S_FALSE, OpenTable(&started));
        EXPECT_EQ(VARIANT_FALSE, started);
        EXPECT_TRUE(fake->registered.empty());
        CloseFromFrame();
        EXPECT_EQ(0u, lastReleaseCount);
    }
    {
        ComPtr<IClassFactory> declining;
        declining.Attach(TestClassFactory<DecliningGrid>::Create());
        ScopedViewClass grid(CLSID_TableViewGrid, declining.Get());
        VARIANT_BOOL started = VARIANT_FALSE;
        EXPECT_EQ(S_OK, OpenTable(&started));
        EXPECT_EQ(VARIANT_TRUE, started);
        EXPECT_FALSE(View().TreeBuilt());
        EXPECT_EQ(nullptr, FirstTopLevelItem(Tree()));
        CloseFromFrame();
        EXPECT_EQ(0u, lastReleaseCount);
    }
}

// Host command 16: the 75 descriptor ids in row order.
TEST_F(TableViewTest, CommandSixteenListsTheDescriptors)
{
    ASSERT_EQ(S_OK, OpenTable());
    ScopedVariant command(ULONG{16});
    ScopedVariant result;
    ASSERT_EQ(S_OK, Query<IPageCommands>()->ExecuteCommand(command.Get(), result.Receive()));
    ASSERT_EQ(VT_ARRAY | VT_UI4, result.type());
    const SAFEARRAY* ids = result.Get().parray;
    ASSERT_EQ(75u, ids->rgsabound[0].cElements);
    EXPECT_EQ(315u, static_cast<const ULONG*>(ids->pvData)[0]);
    EXPECT_EQ(358u, static_cast<const ULONG*>(ids->pvData)[74]);
}

// Escape closes the view, except when the grid takes it; the buttons act on a click only.
TEST_F(TableViewTest, EscapeAndButtonClicks)
{
    // The keys as the frame offers them to the view (its TranslateAccelerator).
    ASSERT_EQ(S_OK, OpenTable());
    SetFocus(Tree());
    MSG onTree{Tree(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_EQ(S_OK, Query<IOleInPlaceActiveObject>()->TranslateAccelerator(&onTree));
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
    EXPECT_EQ(0u, lastReleaseCount);

    ASSERT_EQ(S_OK, OpenTable());
    SetFocus(GridWindow());
    MSG escape{GridWindow(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_EQ(S_OK, Query<IOleInPlaceActiveObject>()->TranslateAccelerator(&escape));
    for (WORD code : {WORD{BN_SETFOCUS}, WORD{BN_KILLFOCUS}, WORD{1}})
        Click(kViewCancelId, code);
    PumpPosted();
    EXPECT_EQ(1, closedByFrame);
    Click(kViewCancelId);
    ASSERT_TRUE(PumpUntil([&] { return closedByFrame == 2; }));
}

// The value cache: a row beyond it E_POINTER, an entry of another id E_FAIL; an id without a
// row E_INVALIDARG.
TEST_F(TableViewTest, ValueCacheErrors)
{
    ASSERT_EQ(S_OK, OpenTable());
    ScopedVariant value;
    EXPECT_EQ(E_INVALIDARG, View().ReadParameterDisplayByID(-1, value.Receive()));
    EXPECT_EQ(E_INVALIDARG, View().ReadParameterDisplayByID(4242, value.Receive()));
    EXPECT_EQ(S_OK, View().ReadParameterDisplayByID(1059, value.Receive()));
    EXPECT_EQ("vt3 1059", DescribeValue(value.Get()));
    const VARIANT* cached = View().CachedValue(RowOf(1059));
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(nullptr, View().CachedValue(75));
}

// The TableView with a grid that dispatches its messages inside its calls, so that the user
// and the frame can act while the view fills it.
class TableViewDispatchingGridTest : public TableViewTest {
protected:
    void SetUp() override
    {
        RecordingLog() = RecordingControlLog();
        gridFactory_.Attach(NewRecordingControlFactory());
        gridClass_ = std::make_unique<ScopedViewClass>(CLSID_TableViewGrid, gridFactory_.Get());
        TableViewTest::SetUp();
    }
    void TearDown() override
    {
        RecordingLog().during = nullptr;
        TableViewTest::TearDown();
        gridClass_.reset();
        gridFactory_.Reset();
        RecordingLog() = RecordingControlLog();
    }
    // The ids the grid was given since it was last cleared.
    std::vector<LONG> GridParameters() const
    {
        std::vector<LONG> ids;
        for (const std::string& call : RecordingLog().calls) {
            const std::size_t at = call.find(' ');
            const std::string what = call.substr(at + 1);
            if (what == "ClearParameters")
                ids.clear();
            else if (what.rfind("AddParameter ", 0) == 0)
                ids.push_back(std::stol(what.substr(13)));
        }
        return ids;
    }

private:
    ComPtr<IClassFactory> gridFactory_;
    std::unique_ptr<ScopedViewClass> gridClass_;
};

// Group 5 is being filled into the grid when, inside one of the grid's calls, the user selects
// group 8 or closes the view. Another group: the grid holds that group's parameters only, the
// tree marks that group alone, and no row of group 5 is left bound to the grid. A close: the view goes when the fill has let
// it go, and nothing of it is used after.
TEST_F(TableViewDispatchingGridTest, TheUserActsWhileTheGridIsFilled)
{
    enum class Act { SelectOtherGroup, CloseView };
    struct Case {
        const char* call;  // the grid's call (without its instance) the user acts in
        Act act;
    };
    const Case cases[] = {
        {"ClearParameters", Act::SelectOtherGroup}, {"AddParameter 547 ", Act::SelectOtherGroup},
        {"SetValue 547 ", Act::SelectOtherGroup},   {"SetState 547 ", Act::SelectOtherGroup},
        {"ClearParameters", Act::CloseView},        {"AddParameter 547 ", Act::CloseView},
        {"SetValue 547 ", Act::CloseView},          {"SetState 547 ", Act::CloseView},
    };
    const std::vector<LONG> groupEight = {839, 882, 884, 879};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        closedByFrame = 0;
        ASSERT_EQ(S_OK, OpenTable());
        bool acted = false;
        RecordingLog().during = [&](const std::string& call) {
            if (acted || call.find(c.call) != call.find(' ') + 1)
                return;
            acted = true;
            if (c.act == Act::SelectOtherGroup) {
                SelectGroup(8);
            } else {
                Click(kViewCancelId);
                PumpPosted();
            }
        };
        SelectGroup(5);
        RecordingLog().during = nullptr;
        ASSERT_TRUE(acted);
        if (c.act == Act::CloseView) {
            EXPECT_EQ(1, closedByFrame);
            EXPECT_FALSE(control);
            continue;
        }
        EXPECT_EQ(8, View().CurrentGroup());
        EXPECT_EQ(groupEight, GridParameters());
        EXPECT_TRUE(GroupBold(8));
        EXPECT_FALSE(GroupBold(5));
        // A row of group 5 reads from the cache, not from a grid that does not hold it.
        for (LONG id : {LONG{547}, LONG{451}, LONG{457}}) {
            ScopedVariant value;
            EXPECT_EQ(S_OK, View().ReadParameterDisplayByID(id, value.Receive())) << id;
        }
        CloseFromFrame();
    }
}

// The DTM refreshes a parameter of the group while the grid shows another of its values, before
// that parameter's line is reached: the line shows the refreshed value, which the cache keeps.
TEST_F(TableViewDispatchingGridTest, ARefreshWhileTheGridIsFilledIsShownAndKept)
{
    ASSERT_EQ(S_OK, OpenTable());
    bool refreshed = false;
    RecordingLog().during = [&](const std::string& call) {
        if (call.find(" SetValue 547 ") == std::string::npos || std::exchange(refreshed, true))
            return;
        fake->Parameter(451).value.Set(LONG{4242});
        fake->Broadcast(9986, 451);
    };
    SelectGroup(5);
    RecordingLog().during = nullptr;
    ASSERT_TRUE(refreshed);
    std::string shown;
    for (const std::string& call : RecordingLog().calls)
        if (call.find(" SetValue 451 ") != std::string::npos)
            shown = call.substr(call.find(" SetValue 451 ") + 14);
    EXPECT_EQ("vt3 4242", shown);
    ASSERT_NE(nullptr, View().CachedValue(RowOf(451)));
    EXPECT_EQ("vt3 4242", DescribeValue(*View().CachedValue(RowOf(451))));
}

// The user commits an edit in the grid and closes the view; the view takes the edit (it checks
// the grid's text, which calls the grid) while the frame's close runs: the view goes when the
// grid's event has been handled, and nothing of it is used after.
TEST_F(TableViewDispatchingGridTest, TheViewClosedWhileItTakesAnEdit)
{
    ASSERT_EQ(S_OK, OpenTable());
    SelectGroup(5);
    RecordingLog().values[547].Set(ScopedVariant(u"77").Get());
    bool closing = false;
    RecordingLog().during = [&](const std::string& call) {
        if (call.find(" GetValue 547") == std::string::npos || std::exchange(closing, true))
            return;
        Click(kViewCancelId);
        PumpPosted();
    };
    ComPtr<IParameterControlEvents> owner = RecordingLog().owners.at(0);
    SAFEARRAY* pair = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    ScopedVariant elements[2] = {ScopedVariant(ULONG{547}), ScopedVariant(u"77")};
    for (LONG i = 0; i < 2; ++i)
        SafeArrayPutElement(pair, &i, elements[i].AsInput());
    VARIANT committed;
    VariantInit(&committed);
    committed.vt = VT_ARRAY | VT_VARIANT;
    committed.parray = pair;
    ScopedVariant data;
    data.Reset(committed);
    owner->OnControlEvent(kTableGridId, kControlEventCommitted, data.Get());
    RecordingLog().during = nullptr;
    EXPECT_TRUE(closing);
    EXPECT_EQ(1, closedByFrame);
    EXPECT_FALSE(control);
}

}  // namespace
}  // namespace k7140::test
