// What a user types as a number against the real DTM online with the simulated transmitter,
// on the three ways a value is entered: a dialog page's edit field, the outside parameter grid
// of an information page and the TableView's grid. One table of typed texts holds for every
// way: a text is refused (the row marked invalid, nothing stored, nothing written to the
// device, Apply not answering success) or stored as the same number, rounded to the row's
// format. An integer is taken only when the exact value its digits spell is whole; an
// enumeration line takes a whole number that is one of its entries, or an entry's text; a
// text longer than 255 characters is refused, not read cut.
#include "pages/page_dtm_fixture.h"

#include <algorithm>
#include <optional>
#include <string>

#include "lib/device_layout.h"
#include "lib/user_interface_host.h"
#include "lib/window_render.h"
#include "pageframework/page_framework.h"
#include "platform/com/class_creation.h"
#include "platform/ui/commctrl.h"
#include "resources/view_resources.h"
#include "support/fake_dtm.h"
#include "views/table_view.h"

namespace k7140::test {
namespace {

enum class Way { DialogPage, InformationGrid, TableView };
// The row types a user types numbers into. Where the DTM has no editable row of a type on a
// way, the way has no place for it: no VT_R4 row shown with "%.4f" on a dialog page (all are
// display rows), no editable VT_UI1 row in the TableView (its one VT_UI1 row to edit is an
// enumeration), no enumeration typed on a dialog page (its enumerations are drop-down lists
// to choose from). The catalogue has no VT_I4 parameter, its one writable VT_UI4 parameter
// (the batch id) is on no page nor in the TableView, and its bit enumerations are read only,
// so these types have no row on any way.
enum class Row {
    FloatG,          // VT_R4 shown with "%g"
    FloatFourPlaces, // VT_R4 shown with "%.4f"
    UnsignedByte,    // VT_UI1 shown with "%u"
    UnsignedShort,   // VT_UI2 shown with "%u"
    Enumeration,     // VT_UI1 enumeration line of a grid
};
constexpr Row kRows[] = {Row::FloatG, Row::FloatFourPlaces, Row::UnsignedByte, Row::UnsignedShort, Row::Enumeration};

constexpr LONG kRowInvalid = 0x04;
constexpr int kGridLineHeight = 16;

VARTYPE TypeOf(Row row)
{
    switch (row) {
    case Row::FloatG:
    case Row::FloatFourPlaces: return VT_R4;
    case Row::UnsignedByte:
    case Row::Enumeration: return VT_UI1;
    case Row::UnsignedShort: return VT_UI2;
    }
    return VT_EMPTY;
}

// Where a row type is found on each way: the page (none for the TableView), the parameter,
// its element's size in the device, and the dialog control or the grid and its line's label.
struct Place {
    const char16_t* page;
    ULONG id;
    ULONG size;
    int control;
    const char16_t* label;
};

struct PlaceOnWay {
    Way way;
    Row row;
    Place place;
};

// The TableView's grid names the parameters as the data set does.
const PlaceOnWay kPlaces[] = {
    {Way::DialogPage, Row::FloatG, {u"Page_simulation_input_1", 936, 4, 4007, nullptr}},  // simulation value
    {Way::DialogPage, Row::UnsignedByte, {u"Page_Sensor_Cal1_Other", 289, 1, 4202, nullptr}},  // calibration minute
    {Way::DialogPage, Row::UnsignedShort, {u"Page_Sensor_Cal1_Other", 286, 2, 4198, nullptr}},  // calibration milliseconds
    {Way::InformationGrid, Row::FloatG, {u"Page_IV_AnalogInput1", 884, 4, 6005, u"Filter Time Const"}},
    {Way::InformationGrid, Row::FloatFourPlaces, {u"Page_IV_Sensor1", 435, 4, 6005, u"Bias"}},
    {Way::InformationGrid, Row::UnsignedByte, {u"Page_IV_Linearization", 623, 1, 6005, u"Actual Number"}},
    {Way::InformationGrid, Row::UnsignedShort, {u"Page_IV_Sensor1", 547, 2, 6005, u"RTDX Factor"}},
    {Way::InformationGrid, Row::Enumeration, {u"Page_IV_Sensor1", 451, 1, 6005, u"Sensor Wire Check"}},
    {Way::TableView, Row::FloatG, {nullptr, 884, 4, kTableGridId, u"func1_PV_FTIME"}},
    {Way::TableView, Row::FloatFourPlaces, {nullptr, 435, 4, kTableGridId, u"trans1_BIAS_1"}},
    {Way::TableView, Row::UnsignedShort, {nullptr, 547, 2, kTableGridId, u"trans1_RTDX_FACTOR_1"}},
    {Way::TableView, Row::Enumeration, {nullptr, 451, 1, kTableGridId, u"trans1_SENSOR_WIRE_CHECK_1"}},
};

std::optional<Place> PlaceOf(Way way, Row row)
{
    for (const PlaceOnWay& entry : kPlaces)
        if (entry.way == way && entry.row == row)
            return entry.place;
    return std::nullopt;
}

struct Typed {
    std::u16string text;
    Row row;
    std::optional<double> stored;  // none: refused
};

std::u16string Repeated(std::size_t count, char16_t c) { return std::u16string(count, c); }

// The accepted numbers lie inside every chosen parameter's range (filter time 0..500, bias
// none, calibration minute 0..59, actual number of table points 10..50, RTDX factor
// 10..1000), and so do the whole parts of the refused fractions, so that only the reading
// decides. The sensor wire check's entries are 0 to 3, its value 3. Each row's texts end
// with one that is taken: the TableView shows an invalid row's group again when applying.
const Typed kTyped[] = {
    {u"12abc", Row::FloatG, std::nullopt},
    {u"", Row::FloatG, std::nullopt},
    {u"1 000", Row::FloatG, std::nullopt},
    {u"1.5.3", Row::FloatG, std::nullopt},
    {u"1,5", Row::FloatG, std::nullopt},
    {u"1,2", Row::FloatG, std::nullopt},
    {u"1e39", Row::FloatG, std::nullopt},
    {u"2.5", Row::FloatG, 2.5},
    {u" 12.5 ", Row::FloatG, 12.5},
    {u"2e1", Row::FloatG, 20.0},
    {u"12.5" + Repeated(252, u'0'), Row::FloatG, std::nullopt},  // 256 characters
    {u"12.5" + Repeated(260, u'0') + u"x", Row::FloatG, std::nullopt},
    {u"12.5" + Repeated(251, u'0'), Row::FloatG, 12.5},  // 255 characters
    {u"1.23456789", Row::FloatG, static_cast<double>(1.23457f)},  // rounded to what "%g" shows
    {u"12abc", Row::FloatFourPlaces, std::nullopt},
    {u"", Row::FloatFourPlaces, std::nullopt},
    {u"1 000", Row::FloatFourPlaces, std::nullopt},
    {u"1.5.3", Row::FloatFourPlaces, std::nullopt},
    {u"1,5", Row::FloatFourPlaces, std::nullopt},
    {u"1e39", Row::FloatFourPlaces, std::nullopt},
    {u"-1e39", Row::FloatFourPlaces, std::nullopt},
    {u"2.5", Row::FloatFourPlaces, 2.5},
    {u" -12.5 ", Row::FloatFourPlaces, -12.5},
    {u"1,000", Row::FloatFourPlaces, 1000.0},
    {u"1.23456789", Row::FloatFourPlaces, static_cast<double>(1.2346f)},  // rounded to what "%.4f" shows
    {u"0.00004", Row::FloatFourPlaces, 0.0},
    {u"2.5e-3", Row::FloatFourPlaces, static_cast<double>(0.0025f)},
    {u"12abc", Row::UnsignedByte, std::nullopt},
    {u"", Row::UnsignedByte, std::nullopt},
    {u"1.5.3", Row::UnsignedByte, std::nullopt},
    {u"1,2", Row::UnsignedByte, std::nullopt},
    {u"2.5", Row::UnsignedByte, std::nullopt},
    {u"300", Row::UnsignedByte, std::nullopt},
    {u"256", Row::UnsignedByte, std::nullopt},
    {u"-1", Row::UnsignedByte, std::nullopt},
    {u"1e39", Row::UnsignedByte, std::nullopt},
    {u"42", Row::UnsignedByte, 42.0},
    {u" 43 ", Row::UnsignedByte, 43.0},
    {u"20.0", Row::UnsignedByte, 20.0},
    {u"20.00000000000000001", Row::UnsignedByte, std::nullopt},
    {u"1e-400", Row::UnsignedByte, std::nullopt},
    {u"1.5e1", Row::UnsignedByte, 15.0},
    {Repeated(254, u'0') + u"20", Row::UnsignedByte, std::nullopt},
    {u"20" + Repeated(300, u' ') + u"x", Row::UnsignedByte, std::nullopt},
    {Repeated(253, u'0') + u"21", Row::UnsignedByte, 21.0},
    {u"3e1", Row::UnsignedByte, 30.0},
    {u"12abc", Row::UnsignedShort, std::nullopt},
    {u"", Row::UnsignedShort, std::nullopt},
    {u"1 000", Row::UnsignedShort, std::nullopt},
    {u"1.5.3", Row::UnsignedShort, std::nullopt},
    {u"1,5", Row::UnsignedShort, std::nullopt},
    {u"1,2", Row::UnsignedShort, std::nullopt},
    {u"1e39", Row::UnsignedShort, std::nullopt},
    {u"2.5", Row::UnsignedShort, std::nullopt},
    {u"70000", Row::UnsignedShort, std::nullopt},
    {u"42", Row::UnsignedShort, 42.0},
    {u" 43 ", Row::UnsignedShort, 43.0},
    {u"20.0", Row::UnsignedShort, 20.0},
    {u"3e1", Row::UnsignedShort, 30.0},
    {u"100.00000000000000001", Row::UnsignedShort, std::nullopt},
    {u"1e-400", Row::UnsignedShort, std::nullopt},
    {u"1.5e1", Row::UnsignedShort, 15.0},
    {u"1,000", Row::UnsignedShort, 1000.0},
    {u"", Row::Enumeration, std::nullopt},
    {u"1.5", Row::Enumeration, std::nullopt},
    {u"2.4", Row::Enumeration, std::nullopt},
    {u"0.4", Row::Enumeration, std::nullopt},
    {u"7", Row::Enumeration, std::nullopt},  // whole, but no entry
    {u"disabled", Row::Enumeration, std::nullopt},  // an entry's text only as the list spells it
    {Repeated(255, u'0') + u"1", Row::Enumeration, std::nullopt},
    {Repeated(254, u'0') + u"2", Row::Enumeration, 2.0},
    {u"Lead breakage detection", Row::Enumeration, 1.0},
    {u"2", Row::Enumeration, 2.0},
};

std::string Describe(Way way)
{
    switch (way) {
    case Way::DialogPage: return "DialogPage";
    case Way::InformationGrid: return "InformationGrid";
    case Way::TableView: return "TableView";
    }
    return "?";
}

class TypedNumbers : public PageDtmTest, public ::testing::WithParamInterface<Way> {
protected:
    void TearDown() override
    {
        CloseTableView();
        PageDtmTest::TearDown();
    }

    // The row's place shown to the user: its page opened, or its group chosen in the TableView.
    void Show(const Place& place)
    {
        if (GetParam() != Way::TableView) {
            ASSERT_EQ(S_OK, Open(place.page));
            return;
        }
        if (!table_) {
            ASSERT_NO_FATAL_FAILURE(OpenTableView());
        }
        ASSERT_TRUE(ChooseGroupShowing(place.label)) << WideToUtf8(place.label);
    }

    // The user's typing: in an edit field all selected and deleted, then the text; in a grid
    // the line clicked, Backspace (which starts its edit empty), the text and Enter.
    void Type(const Place& place, std::u16string_view text)
    {
        if (GetParam() == Way::DialogPage) {
            SetFocus(Item(place.control));
            SendMessageW(Item(place.control), EM_SETSEL, 0, -1);
            User().Press(VK_DELETE);
            User().Type(text);
            return;
        }
        const HWND host = GridHost(place);
        const std::optional<int> line = GridLine(host, place.label);
        ASSERT_TRUE(line) << frame::HostedControlLines(host);
        const HWND grid = GridWindowOf(host);
        SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, *line * kGridLineHeight + kGridLineHeight / 2));
        SendMessageW(grid, WM_CHAR, 0x08, 0);
        frame::UiDriver(grid).Type(text);
        // Straight to the grid: a view's dialog keys would take Enter first.
        SendMessageW(grid, WM_KEYDOWN, VK_RETURN, 0);
        Settle();
    }

    // Apply as the user gives it: the page's Apply, or the TableView's Apply button (whose
    // answer is ValidateAll's before it stores).
    HRESULT ApplyTyped()
    {
        if (GetParam() != Way::TableView)
            return Page().Apply();
        const HRESULT valid = TableFramework().ValidateAll();
        const HWND apply = GetDlgItem(TableWindow(), kViewApplyId);
        if (IsWindowEnabled(apply))
            frame::UiDriver(TableWindow()).Click(apply);
        Settle();
        return valid;
    }

    // The row's state flags as the page or view holds them.
    LONG RowFlags(ULONG id)
    {
        PageFramework& framework = GetParam() == Way::TableView ? TableFramework() : PageObject();
        const ParameterMapCopy& map = framework.Map();
        for (LONG row = 0; map.ValidRow(row); ++row)
            if (map[row].parameterId == static_cast<LONG>(id))
                return map[row].stateFlags;
        ADD_FAILURE() << "no row of " << id;
        return 0;
    }

    // The dialog page and the TableView write an applied value to the device online; an
    // information page stores it for the next download.
    bool WritesOnline() const { return GetParam() != Way::InformationGrid; }

private:
    void OpenTableView()
    {
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_TableView, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(table_.GetAddressOf())));
        ASSERT_EQ(S_OK, window_.Show(table_.Get()));
        ComPtr<IDtm> dtm;
        ASSERT_EQ(S_OK, Dtm()->QueryInterface(IID_PPV_ARGS(dtm.GetAddressOf())));
        VARIANT_BOOL started = VARIANT_FALSE;
        ASSERT_EQ(S_OK, table_->Init(ScopedBstr(u"{3C1B5E7A-2D4F-4A68-9B0C-1E2F3A4B5C6D}"),
                                     ScopedBstr(frame::UserInterfaceHost::FunctionCall(0)), dtm.Get(), &started));
        ASSERT_EQ(VARIANT_TRUE, started);
        Settle();
    }
    void CloseTableView()
    {
        if (!table_)
            return;
        VARIANT_BOOL released = VARIANT_FALSE;
        table_->PrepareToRelease(&released);
        window_.Remove(table_.Get());
        table_.Reset();
        Settle();
    }
    HWND TableWindow() const
    {
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (table_ && SUCCEEDED(table_.As(&window)))
            window->GetWindow(&handle);
        return handle;
    }
    PageFramework& TableFramework()
    {
        ComPtr<IPageFramework> framework;
        EXPECT_EQ(S_OK, table_.As(&framework));
        return static_cast<PageFramework&>(*static_cast<IPageFrameworkOperations*>(framework.Get()));
    }
    PageFramework& PageObject()
    {
        return static_cast<PageFramework&>(*static_cast<IPageFrameworkOperations*>(
            Page().As<IPageFramework>().Get()));
    }
    HWND GridHost(const Place& place) const
    {
        return GetParam() == Way::TableView ? GetDlgItem(TableWindow(), place.control) : Item(place.control);
    }
    static HWND GridWindowOf(HWND host)
    {
        ComPtr<IUnknown> control;
        ComPtr<IOleWindow> window;
        HWND handle = nullptr;
        if (SUCCEEDED(AtlAxGetControl(host, control.GetAddressOf())) && SUCCEEDED(control.As(&window)))
            window->GetWindow(&handle);
        return handle;
    }
    // The grid's line that shows the label.
    static std::optional<int> GridLine(HWND host, const char16_t* label)
    {
        const std::string lines = frame::HostedControlLines(host);
        const std::string wanted = WideToUtf8(label) + " = ";
        int index = 0;
        for (std::size_t at = 0; at < lines.size(); ++index) {
            const std::size_t end = std::min(lines.find('\n', at), lines.size());
            if (lines.substr(at, end - at).find(wanted) != std::string::npos)
                return index;
            at = end + 1;
        }
        return std::nullopt;
    }
    // Clicks through the TableView's tree until the grid shows the label.
    bool ChooseGroupShowing(const char16_t* label)
    {
        const HWND tree = GetDlgItem(TableWindow(), kGroupTreeId);
        std::vector<HTREEITEM> items;
        const auto next = [&](UINT relation, HTREEITEM item) {
            return reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
        };
        std::vector<HTREEITEM> open{next(TVGN_ROOT, nullptr)};
        while (!open.empty()) {
            HTREEITEM item = open.back();
            open.pop_back();
            for (; item != nullptr; item = next(TVGN_NEXT, item)) {
                items.push_back(item);
                open.push_back(next(TVGN_CHILD, item));
            }
        }
        for (HTREEITEM item : items) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            Settle();
            if (GridLine(GetDlgItem(TableWindow(), kTableGridId), label))
                return true;
        }
        return false;
    }

    ComPtr<IDtmActiveXControl> table_;
};

TEST_P(TypedNumbers, EveryWayRefusesOrStoresTheSameNumber)
{
    GoOnline();
    // A linearization with an RTDX factor on sensor 1, so that the factor can be edited, and
    // the table on sensor 2, so that the table's actual number of points can.
    ASSERT_EQ(S_OK, SetValue(432, ScopedVariant(LONG{242})));
    ASSERT_EQ(S_OK, SetValue(493, ScopedVariant(LONG{1})));
    for (Row row : kRows) {
        const std::optional<Place> shown = PlaceOf(GetParam(), row);
        if (!shown)
            continue;  // no editable row of this type on this way
        const Place& place = *shown;
        ASSERT_NO_FATAL_FAILURE(Show(place));
        for (const Typed& typed : kTyped) {
            if (typed.row != row)
                continue;
            SCOPED_TRACE("\"" + WideToUtf8(typed.text.substr(0, 40)) + "\" (" + std::to_string(typed.text.size()) +
                         " characters) as " + std::to_string(place.id));
            const ScopedVariant valueBefore = Value(place.id);
            const ULONG flagsBefore = StateFlags(place.id);
            const auto deviceBefore = Device().ElementBytes(place.id);
            const std::size_t writes = WriteRequests();

            ASSERT_NO_FATAL_FAILURE(Type(place, typed.text));
            const HRESULT applied = ApplyTyped();

            if (!typed.stored) {
                EXPECT_NE(S_OK, applied);
                EXPECT_EQ(kRowInvalid, RowFlags(place.id) & kRowInvalid);
                EXPECT_EQ(DescribeValue(valueBefore.Get()), DescribeValue(Value(place.id).Get()));
                EXPECT_EQ(flagsBefore, StateFlags(place.id));
                EXPECT_EQ(writes, WriteRequests());
                EXPECT_EQ(deviceBefore, Device().ElementBytes(place.id));
                continue;
            }
            EXPECT_EQ(S_OK, applied);
            EXPECT_EQ(0, RowFlags(place.id) & kRowInvalid);
            ScopedVariant stored;
            ASSERT_EQ(S_OK, VariantChangeType(stored.Receive(), Value(place.id).ptr(), 0, VT_R8));
            EXPECT_EQ(*typed.stored, stored.Get().dblVal);
            const VARTYPE type = TypeOf(row);
            EXPECT_EQ(type, Value(place.id).type());
            if (WritesOnline()) {
                EXPECT_EQ(frame::ElementValueBytes(Value(place.id).Get(), type, place.size), Device().ElementBytes(place.id));
            } else {
                EXPECT_EQ(deviceBefore, Device().ElementBytes(place.id));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, TypedNumbers,
                         ::testing::Values(Way::DialogPage, Way::InformationGrid, Way::TableView),
                         [](const ::testing::TestParamInfo<Way>& info) { return Describe(info.param); });

}  // namespace
}  // namespace k7140::test
