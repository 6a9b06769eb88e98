// The frame's outside controls: their initialisation data, their lines and the user's
// actions as their owner hears them, the status bar and the keyboard hook.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/control_lines.h"
#include "controls/init_data.h"
#include "interfaces/IKeyboardHook.h"
#include "interfaces/IKeyboardHookEvents.h"
#include "interfaces/IParameterControl.h"
#include "interfaces/IParameterControlEvents.h"
#include "interfaces/IStatusBar.h"
#include "interfaces/OutsideControlClasses.h"
#include "lib/controls_module.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/persist/hglobal_stream.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/connection_point.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keyboard.h"
#include "support/pump_until.h"
#include "support/registry_test_file.h"
#include "support/ui_recorder.h"

namespace {

using frame_controls::ExtentData;
using frame_controls::ReadExtentData;
using frame_controls::ReadTrendData;
using frame_controls::TrendData;
using namespace k7140::test;

std::vector<BYTE> Dwords(std::initializer_list<DWORD> values)
{
    std::vector<BYTE> bytes;
    for (DWORD value : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    return bytes;
}

std::vector<BYTE> Join(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The extent header of the grids, the bar and the bit list; anything short or malformed is
// refused.
TEST(OutsideControlData, ExtentHeaderAndProperties)
{
    const std::vector<BYTE> header = Dwords({0, 0x0710, 13494, 7514});
    const std::vector<BYTE> bitList = Join(header, {3, 0, 0, 0, 0, 0});
    const struct {
        const char* name;
        std::vector<BYTE> data;
        HRESULT result;
        std::size_t properties;
    } rows[] = {
        {"grid", header, S_OK, 0},
        {"bit list", bitList, S_OK, 1},
        {"empty", {}, E_FAIL, 0},
        {"short", std::vector<BYTE>(header.begin(), header.begin() + 15), E_FAIL, 0},
        {"other version", Dwords({0, 0x0711, 1, 1}), E_FAIL, 0},
        {"not zero", Dwords({1, 0x0710, 1, 1}), E_FAIL, 0},
        {"property cut", Join(header, {3, 0, 0, 0}), E_FAIL, 0},
        {"other property type", Join(header, {8, 0, 0, 0, 0, 0}), E_FAIL, 0},
        {"negative extent", Dwords({0, 0x0710, 0xFFFFFFFF, 1}), E_FAIL, 0},
    };
    for (const auto& row : rows) {
        ExtentData read;
        EXPECT_EQ(ReadExtentData(row.data, &read), row.result) << row.name;
        if (row.result == S_OK) {
            EXPECT_EQ(read.extent.cx, 13494);
            EXPECT_EQ(read.extent.cy, 7514);
            EXPECT_EQ(read.properties.size(), row.properties);
        }
    }
}

std::vector<BYTE> TrendStream(const std::u16string& text, DWORD length, std::size_t values = 6)
{
    std::vector<BYTE> data = Dwords({0, length});
    for (char16_t c : text) {
        data.push_back(static_cast<BYTE>(c & 0xFF));
        data.push_back(static_cast<BYTE>(c >> 8));
    }
    for (std::size_t i = 0; i < values; ++i)
        data = Join(data, Dwords({768u + static_cast<DWORD>(i)}));
    return data;
}

TEST(OutsideControlData, TrendStreamAndItsLengths)
{
    const std::u16string text(u"UseFixTimeIntervals: 1|Name1: Stift 1|DrawTime: 147|\0", 53);
    const DWORD length = static_cast<DWORD>(text.size() * 2);
    TrendData read;
    ASSERT_EQ(ReadTrendData(TrendStream(text, length), &read), S_OK);
    EXPECT_EQ(read.settings[u"DrawTime"], u"147");
    EXPECT_EQ(read.settings[u"Name1"], u"Stift 1");
    EXPECT_EQ(read.values.size(), 6u);
    const struct {
        const char* name;
        std::vector<BYTE> data;
    } hostile[] = {
        {"length beyond the data", TrendStream(text, 0x7FFFFFF0)},
        {"odd length", TrendStream(text, length - 1)},
        {"no terminating NUL", TrendStream(std::u16string(u"DrawTime: 147|"), 28)},
        {"values missing", TrendStream(text, length, 5)},
        {"too short", Dwords({0})},
    };
    for (const auto& row : hostile)
        EXPECT_EQ(ReadTrendData(row.data, &read), E_FAIL) << row.name;
}

// An owner that records the control's events and, when asked, answers an event 4 by
// showing the committed value again (as a page does, from inside the event).
class RecordingOwner : public ComObjectRoot, public DispatchImpl<IParameterControlEvents> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<RecordingOwner, IParameterControlEvents>()};
        return map;
    }
    HRESULT OnControlEvent(LONG controlId, LONG event, VARIANT data) override
    {
        std::string text = std::to_string(controlId) + ":" + std::to_string(event);
        if (data.vt == VT_UI4)
            text += " id " + std::to_string(data.ulVal);
        if (data.vt == (VT_ARRAY | VT_VARIANT)) {
            VARIANT value;
            VariantInit(&value);
            LONG index = 1;
            SafeArrayGetElement(data.parray, &index, &value);
            text += " value " + WideToUtf8(value.bstrVal != nullptr ? value.bstrVal : u"");
            if (control != nullptr) {
                ScopedVariant shown(u"shown " + std::u16string(value.bstrVal));
                control->SetValue(342, shown.Get());
            }
            VariantClear(&value);
        }
        events.push_back(text);
        return S_OK;
    }
    std::vector<std::string> events;
    IParameterControl* control = nullptr;
};

class OutsideControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CoInitialize(nullptr));
        ASSERT_EQ(S_OK, frame::RegisterOutsideControls());
    }
    void TearDown() override
    {
        recorder_.reset();
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    HWND Host(const char16_t* name, std::span<const BYTE> data)
    {
        ActiveXCreationData creation{data};
        return CreateWindowExW(0, AXWIN_CLASS, name, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 300, 200,
                               recorder_->Parent(), reinterpret_cast<HMENU>(6005), nullptr, &creation);
    }

    static std::u16string Lines(HWND host)
    {
        ComPtr<IUnknown> control;
        ComPtr<IControlLines> lines;
        ScopedBstr text;
        if (FAILED(AtlAxGetControl(host, control.GetAddressOf())) || FAILED(control.As(&lines)) ||
            FAILED(lines->GetLines(text.Receive())))
            return u"(no lines)";
        return text.Get() != nullptr ? std::u16string(text.Get()) : u"";
    }

    ScopedRegistryFile registry_;
    std::unique_ptr<UiRecorder> recorder_ = std::make_unique<UiRecorder>();
};

// The information grid: a line per AddParameter, in that order; a click selects a line
// (event 2), typing into an editable one tells each change (event 3), Enter commits it
// (event 4), and the owner may show a value again from inside its event.
TEST_F(OutsideControls, GridLinesAndTheUsersActions)
{
    const std::vector<BYTE> header = Dwords({0, 0x0710, 13494, 7514});
    HWND host = Host(u"{5231CC7E-9011-43D0-9A7D-530B3564A164}", header);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, AtlAxGetControl(host, unknown.GetAddressOf()));
    ComPtr<IParameterControl> grid;
    ASSERT_EQ(S_OK, unknown.As(&grid));
    ComObject<RecordingOwner>* owner = nullptr;
    ComObject<RecordingOwner>::CreateInstance(&owner);
    owner->control = grid.Get();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(S_OK, grid->SetOwner(6005, static_cast<IParameterControlEvents*>(owner), &ok));
    EXPECT_EQ(ok, VARIANT_TRUE);
    grid->AddParameter(342, ScopedBstr(u"Manufacturer").Get(), ScopedBstr(u"").Get(), &ok);
    grid->AddParameter(378, ScopedBstr(u"PROFIBUS Ident Number").Get(), ScopedBstr(u"").Get(), &ok);
    grid->SetValue(342, ScopedVariant(u"Norvel").Get());
    grid->SetValue(378, ScopedVariant(static_cast<LONG>(0x1234)).Get());
    grid->SetState(342, 0x01);
    EXPECT_EQ(Lines(host), u"  Manufacturer = Norvel [editable]\n  PROFIBUS Ident Number = 4660\n");

    HWND window = nullptr;
    ComPtr<IOleWindow> oleWindow;
    ASSERT_EQ(S_OK, unknown.As(&oleWindow));
    oleWindow->GetWindow(&window);
    ClickAt(window, POINT{20, 5});
    TypeText("NX");
    ScopedVariant typed;
    EXPECT_EQ(S_OK, grid->GetValue(342, typed.Receive()));
    EXPECT_EQ(std::u16string(typed.Get().bstrVal), u"NX");
    PressKey(VK_RETURN);
    EXPECT_EQ(owner->events, (std::vector<std::string>{"6005:2 id 342", "6005:3 id 342", "6005:3 id 342",
                                                       "6005:4 value NX"}));
    EXPECT_EQ(Lines(host), u"> Manufacturer = shown NX [editable]\n  PROFIBUS Ident Number = 4660\n");
    // A line that is not editable takes no typing.
    owner->events.clear();
    PressKey(VK_DOWN);
    TypeText("7");
    EXPECT_EQ(owner->events, std::vector<std::string>{"6005:2 id 378"});
    // The focus request of an invalid parameter's validation.
    VARIANT_BOOL handled = VARIANT_FALSE;
    EXPECT_EQ(S_OK, grid->FocusParameter(1, ScopedVariant(static_cast<ULONG>(342)).Get(), &handled));
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(S_OK, grid->ClearParameters(&ok));
    EXPECT_EQ(Lines(host), u"");
    owner->control = nullptr;
    grid = nullptr;
    unknown = nullptr;
    oleWindow = nullptr;
    DestroyWindow(host);
    // The control let its owner go when its host closed it.
    EXPECT_EQ(owner->Release(), 0u);
}

// Each control by class id with good data; data it refuses leaves its host empty.
TEST_F(OutsideControls, EachControlTakesItsDataAndRefusesHostileData)
{
    const std::vector<BYTE> header = Dwords({0, 0x0710, 5000, 3000});
    const std::vector<BYTE> bitList = Join(header, {3, 0, 0, 0, 0, 0});
    const std::u16string settings(u"DrawTime: 304|\0", 15);
    const std::vector<BYTE> trend = TrendStream(settings, static_cast<DWORD>(settings.size() * 2));
    const struct {
        const char16_t* name;
        std::vector<BYTE> good;
        SIZEL extent;
    } rows[] = {
        {u"{5231CC7E-9011-43D0-9A7D-530B3564A164}", header, {5000, 3000}},
        {u"{610E1CFE-E203-11D7-90D6-00105AD83182}", header, {5000, 3000}},
        {u"{85F11F12-41E8-11D8-912A-00105AD83182}", header, {5000, 3000}},
        {u"{3761A95A-14C4-4295-AF93-5F64C80A30B0}", bitList, {5000, 3000}},
        {u"{710FA9D4-58A3-11D8-9142-00105AD83182}", trend, {769, 770}},
    };
    const std::vector<BYTE> hostile = {0xFF, 0xFF, 0xFF};
    for (const auto& row : rows) {
        HWND host = Host(row.name, row.good);
        ComPtr<IUnknown> control;
        ASSERT_EQ(S_OK, AtlAxGetControl(host, control.GetAddressOf())) << WideToUtf8(row.name);
        ComPtr<IParameterControl> parameters;
        EXPECT_EQ(S_OK, control.As(&parameters));
        control = nullptr;
        parameters = nullptr;
        DestroyWindow(host);
        // The data's extent is the control's until a host sizes it.
        CLSID clsid{};
        CLSIDFromString(row.name, &clsid);
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(persist.GetAddressOf())));
        ComPtr<IStream> stream;
        CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
        stream->Write(row.good.data(), static_cast<ULONG>(row.good.size()), nullptr);
        stream->Seek(LARGE_INTEGER{0}, 0, nullptr);
        ASSERT_EQ(S_OK, persist->Load(stream.Get()));
        ComPtr<IOleObject> object;
        ASSERT_EQ(S_OK, persist.As(&object));
        SIZEL extent{};
        object->GetExtent(DVASPECT_CONTENT, &extent);
        EXPECT_EQ(extent.cx, row.extent.cx) << WideToUtf8(row.name);
        EXPECT_EQ(extent.cy, row.extent.cy) << WideToUtf8(row.name);
        HWND refused = Host(row.name, hostile);
        EXPECT_EQ(E_FAIL, AtlAxGetControl(refused, control.GetAddressOf())) << WideToUtf8(row.name);
        DestroyWindow(refused);
    }
}

TEST_F(OutsideControls, TrendChartCountsTheValuesItIsShown)
{
    const std::u16string settings(u"DrawTime: 147|\0", 15);
    HWND host = Host(u"{710FA9D4-58A3-11D8-9142-00105AD83182}",
                     TrendStream(settings, static_cast<DWORD>(settings.size() * 2)));
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, AtlAxGetControl(host, unknown.GetAddressOf()));
    ComPtr<IParameterControl> chart;
    ASSERT_EQ(S_OK, unknown.As(&chart));
    VARIANT_BOOL ok = VARIANT_FALSE;
    chart->AddParameter(868, ScopedBstr(u"func1_OUT_VALUE").Get(), ScopedBstr(u"%g").Get(), &ok);
    for (double value : {12.5, 13.0})
        chart->SetValue(868, ScopedVariant(value).Get());
    EXPECT_EQ(Lines(host), u"trend over 147 s\n  func1_OUT_VALUE: 2 values, last 13\n");
    chart = nullptr;
    unknown = nullptr;
    DestroyWindow(host);
}

// The status bar by its ProgID: its panes as the views set them.
TEST_F(OutsideControls, StatusBarByProgId)
{
    HWND host = Host(kStatusBarProgId, {});
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(S_OK, AtlAxGetControl(host, unknown.GetAddressOf()));
    ComPtr<IStatusBar> bar;
    ASSERT_EQ(S_OK, unknown.As(&bar));
    EXPECT_EQ(S_OK, bar->SetPanes(3 | 0x10000 | 0x20000));
    EXPECT_EQ(S_OK, bar->SetPaneWidth(0x20000, 0, 80));
    EXPECT_EQ(S_OK, bar->SetPaneText(0x20000, ScopedBstr(u"Norvel").Get()));
    EXPECT_EQ(S_OK, bar->SetPaneState(1, 4));
    EXPECT_EQ(S_OK, bar->SetPaneState(2, 1));
    EXPECT_EQ(E_INVALIDARG, bar->SetPaneState(2, 5));
    EXPECT_EQ(E_INVALIDARG, bar->SetPaneText(1, ScopedBstr(u"x").Get()));
    EXPECT_EQ(E_INVALIDARG, bar->SetPanes(0x40000));
    EXPECT_EQ(Lines(host), u"state pane 1: picture 4\nstate pane 2: picture 1\ntext pane 0x10000: \"\"\n"
                           u"text pane 0x20000: \"Norvel\", 80 pixels\n");
    bar = nullptr;
    unknown = nullptr;
    DestroyWindow(host);
}

// The keyboard hook offers keys and timer ticks to its sinks while it runs; S_OK consumes.
class KeySink : public ComObjectRoot, public IKeyboardHookEvents {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {InterfaceEntry<KeySink, IKeyboardHookEvents>()};
        return map;
    }
    HRESULT OnKeyMessage(MSG* msg) override
    {
        offered.push_back(msg->message);
        return msg->message == WM_KEYDOWN && msg->wParam == VK_F2 ? S_OK : S_FALSE;
    }
    std::vector<UINT> offered;
};

TEST_F(OutsideControls, KeyboardHookOffersKeysAndTicksAndConsumes)
{
    ComPtr<IKeyboardHook> hook;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_KeyboardHook, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(hook.GetAddressOf())));
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, hook.As(&container));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IID_IKeyboardHookEvents, point.GetAddressOf()));
    ComPtr<IConnectionPoint> other;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IStatusBar, other.GetAddressOf()));
    ComObject<KeySink>* sink = nullptr;
    ComObject<KeySink>::CreateInstance(&sink);
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, point->Advise(static_cast<IKeyboardHookEvents*>(sink), &cookie));
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, recorder_->Parent(), nullptr,
                                nullptr, nullptr);
    recorder_->Watch(edit);
    SetFocus(edit);
    PressKey(VK_F2);
    EXPECT_TRUE(sink->offered.empty());  // not started
    ASSERT_EQ(S_OK, hook->Start());
    recorder_->Clear();
    PressKey(VK_F2);
    PressKey(VK_F4);
    EXPECT_EQ(sink->offered, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(recorder_->Events({WM_KEYDOWN}).size(), 1u);  // F2 was consumed, F4 went on
    sink->offered.clear();
    SetTimer(edit, 5, 10, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !sink->offered.empty(); }));
    EXPECT_EQ(sink->offered.front(), static_cast<UINT>(WM_TIMER));
    KillTimer(edit, 5);
    ASSERT_EQ(S_OK, hook->Stop());
    sink->offered.clear();
    PressKey(VK_F2);
    EXPECT_TRUE(sink->offered.empty());
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
    EXPECT_EQ(sink->Release(), 0u);
}

}  // namespace
