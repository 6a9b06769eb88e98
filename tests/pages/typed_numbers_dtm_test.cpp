// What a user types as a number against the real DTM online with the simulated transmitter,
// on the three ways a value is entered: a dialog page's edit field, the outside parameter grid
// of an information page and the TableView's grid. One table of typed texts holds for every
// way: a text is refused (the row marked invalid, nothing stored, nothing written to the
// device, Apply not answering success) or stored as the same number, rounded to the row's
// format.
#include "pages/page_dtm_fixture.h"

#include <algorithm>
#include <optional>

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
enum class Row { FloatG, UnsignedShort };  // VT_R4 shown with "%g", VT_UI2 shown with "%u"

constexpr LONG kRowInvalid = 0x04;
constexpr int kGridLineHeight = 16;

// Where a row type is found on each way: the page (none for the TableView), the parameter,
// its element's size in the device, and the dialog control or the grid and its line's label.
struct Place {
    const char16_t* page;
    ULONG id;
    ULONG size;
    int control;
    const char16_t* label;
};

Place PlaceOf(Way way, Row row)
{
    const bool floatRow = row == Row::FloatG;
    switch (way) {
    case Way::DialogPage:
        return floatRow ? Place{u"Page_simulation_input_1", 936, 4, 4007, nullptr}  // simulation value
                        : Place{u"Page_Sensor_Cal1_Other", 286, 2, 4198, nullptr};   // calibration milliseconds
    case Way::InformationGrid:
        return floatRow ? Place{u"Page_IV_AnalogInput1", 884, 4, 6005, u"Filter Time Const"}
                        : Place{u"Page_IV_Sensor1", 547, 2, 6005, u"RTDX Factor"};
    case Way::TableView:
        // The TableView's grid names the parameters as the data set does.
        return floatRow ? Place{nullptr, 884, 4, kTableGridId, u"func1_PV_FTIME"}
                        : Place{nullptr, 547, 2, kTableGridId, u"trans1_RTDX_FACTOR_1"};
    }
    return {};
}

struct Typed {
    const char16_t* text;
    Row row;
    std::optional<double> stored;  // none: refused
};

// The accepted numbers lie inside every chosen parameter's range (filter time 0..500, RTDX
// factor 10..1000), so that only the reading decides.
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
    {u"1.23456789", Row::FloatG, static_cast<double>(1.23457f)},  // rounded to what "%g" shows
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
    {u"1,000", Row::UnsignedShort, 1000.0},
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
        frame::DispatchUntilQuiet();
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
        frame::DispatchUntilQuiet();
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
        frame::DispatchUntilQuiet();
    }
    void CloseTableView()
    {
        if (!table_)
            return;
        VARIANT_BOOL released = VARIANT_FALSE;
        table_->PrepareToRelease(&released);
        window_.Remove(table_.Get());
        table_.Reset();
        frame::DispatchUntilQuiet();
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
            frame::DispatchUntilQuiet();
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
    // A linearization with an RTDX factor, so that the factor can be edited.
    ASSERT_EQ(S_OK, SetValue(432, ScopedVariant(LONG{242})));
    for (Row row : {Row::FloatG, Row::UnsignedShort}) {
        const Place place = PlaceOf(GetParam(), row);
        ASSERT_NO_FATAL_FAILURE(Show(place));
        for (const Typed& typed : kTyped) {
            if (typed.row != row)
                continue;
            SCOPED_TRACE("\"" + WideToUtf8(typed.text) + "\" as " + std::to_string(place.id));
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
            const VARTYPE type = row == Row::FloatG ? VT_R4 : VT_UI2;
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
