#include "lib/page_behaviour_demo.h"

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IHostedPage.h"
#include "interfaces/IParameterAccess.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/dpv1_channel.h"
#include "lib/dtm_online.h"
#include "lib/frame_window.h"
#include "lib/page_driver.h"
#include "lib/simulated_transmitter.h"
#include "lib/ui_driver.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

constexpr LONG kSensorConfiguration = 429;
constexpr LONG kAverage = 192;
constexpr LONG kSensor2NotUsed = 220;
constexpr int kMeasure2GroupBox = 4282;
constexpr int kSimulationEnabled = 4003;
constexpr int kSimulationValue = 4007;
constexpr int kSimulationQuality = 4011;
constexpr ULONG kSimulationIds[] = {940, 936, 939};
constexpr int kResetCommand = 4075;
constexpr ULONG kResetCommandId = 363;
constexpr int kOutputTargetMode = 4019;
constexpr int kOutputValue = 4027;
constexpr ULONG kTargetModeId = 850;

std::string Utf8(std::u16string_view text)
{
    return WideToUtf8(text);
}

std::string VariantText(const VARIANT& value)
{
    ScopedVariant text;
    if (FAILED(VariantChangeType(text.Receive(), &value, 0, VT_BSTR)) || text.type() != VT_BSTR)
        return "(no value)";
    return Utf8(text.Get().bstrVal == nullptr ? u"" : text.Get().bstrVal);
}

// The element as the transmitter keeps it (big-endian), read as the parameter's type.
std::string DeviceText(std::span<const BYTE> bytes, VARTYPE type)
{
    std::uint32_t word = 0;
    for (BYTE byte : bytes)
        word = (word << 8) | byte;
    if (type == VT_R4 && bytes.size() == 4) {
        ScopedVariant real(static_cast<double>(std::bit_cast<float>(word)), VT_R4);
        return VariantText(real.Get());
    }
    return std::to_string(word);
}

class OnlineDtm {
public:
    OnlineDtm(const ConfiguredDtm& dtm, SimulatedTransmitter& device) : device_(device)
    {
        dtm.Dtm()->QueryInterface(IID_PPV_ARGS(access_.GetAddressOf()));
    }
    bool Usable() const { return access_ != nullptr; }

    void ShowApplied(ULONG id) const { DemoLine(AppliedLine(access_.Get(), device_, id)); }
    HRESULT Set(ULONG id, LONG value) const
    {
        return access_->SetParameterValue(ScopedVariant(id).Get(), ScopedVariant(value).Get());
    }

private:
    SimulatedTransmitter& device_;
    ComPtr<IParameterAccess2> access_;
};

// A page of the module opened by its ProgID ("NORVEL_K7140.<name>.1") in the frame's window
// on the DTM, as a view opens it.
class OpenPage {
public:
    OpenPage(const char16_t* progIdName, HWND parent, IUnknown* dtm)
    {
        CLSID clsid{};
        const std::u16string progId = std::u16string(u"NORVEL_K7140.") + progIdName + u".1";
        opened_ = CLSIDFromProgID(progId.c_str(), &clsid);
        if (SUCCEEDED(opened_))
            opened_ = driver_.Open(clsid, parent, dtm);
    }
    ~OpenPage()
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (driver_.Page() != nullptr)
            driver_.ClosePage(&ok);
        driver_.Release();
    }
    OpenPage(const OpenPage&) = delete;
    OpenPage& operator=(const OpenPage&) = delete;

    HRESULT Opened() const { return opened_; }
    PageDriver& Driver() { return driver_; }
    HWND Item(int id) const { return GetDlgItem(driver_.Window(), id); }
    bool Choose(int id, std::u16string_view entry) const { return UiDriver(driver_.Window()).Choose(Item(id), entry); }
    void TypeInto(int id, std::u16string_view text) const
    {
        SetFocus(Item(id));
        SendMessageW(Item(id), EM_SETSEL, 0, -1);
        UiDriver(driver_.Window()).Type(text);
    }
    bool Visible(int id) const { return (GetWindowLongW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Editable(int id) const { return (GetWindowLongW(Item(id), GWL_STYLE) & ES_READONLY) == 0; }
    std::string Text(int id) const
    {
        char text[256] = {};
        GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    void Render(const std::string& heading)
    {
        DemoLine("  " + heading + ":");
        std::string rendering = RenderWindowTree(driver_.Window());
        if (!rendering.empty() && rendering.back() == '\n')
            rendering.pop_back();
        DemoLine(rendering);
    }

private:
    PageDriver driver_;
    HRESULT opened_ = E_FAIL;
};

bool Failed(const char* what, HRESULT hr)
{
    if (SUCCEEDED(hr))
        return false;
    DemoLine(std::string("  FAILED ") + what + ": " + HresultText(hr));
    return true;
}

bool ShowSensor2Line(const OnlineDtm& dtm, HWND window, IUnknown* unknown)
{
    OpenPage page(u"Page_display_me017", window, unknown);
    if (Failed("opening the measured-value display", page.Opened()))
        return false;
    bool agrees = true;
    for (const auto& [value, text] : {std::pair{kSensor2NotUsed, "sensor 2 not used"}, {kAverage, "the average of both"}}) {
        if (Failed("setting the sensor configuration", dtm.Set(kSensorConfiguration, value)))
            return false;
        const bool shown = page.Visible(kMeasure2GroupBox);
        DemoLine(std::string("  measured value display with ") + text + ": sensor 2's line " +
                 (shown ? "shown" : "hidden"));
        agrees = agrees && shown == (value == kAverage);
    }
    return agrees;
}

bool ShowSimulation(const OnlineDtm& dtm, HWND window, IUnknown* unknown)
{
    OpenPage page(u"Page_simulation002", window, unknown);
    if (Failed("opening the simulation page", page.Opened()))
        return false;
    DemoLine("  \"Enabled\", 12.5 and \"Good\" on \"" + Utf8(page.Driver().Title()) + "\", Apply:");
    if (!page.Choose(kSimulationEnabled, u"Enabled"))
        return false;
    page.TypeInto(kSimulationValue, u"12.5");
    // The quality list is longer than its drop-down: a user types the first letter.
    page.TypeInto(kSimulationQuality, u"G");
    if (page.Text(kSimulationQuality) != "Good")
        return false;
    if (Failed("Apply", page.Driver().Apply()))
        return false;
    for (ULONG id : kSimulationIds)
        dtm.ShowApplied(id);
    return true;
}

bool ShowWarmStart(const OnlineDtm& dtm, HWND window, IUnknown* unknown)
{
    OpenPage page(u"Page_reset", window, unknown);
    if (Failed("opening the reset page", page.Opened()))
        return false;
    DemoLine("  \"Warm start\" on \"" + Utf8(page.Driver().Title()) + "\", Apply:");
    if (!page.Choose(kResetCommand, u"Warm start") || Failed("Apply", page.Driver().Apply()))
        return false;
    dtm.ShowApplied(kResetCommandId);
    page.Render("the reset page after the warm start (the command back at \"No function\")");
    return page.Text(kResetCommand) == "No function";
}

bool ShowManualOutput(const OnlineDtm& dtm, HWND window, IUnknown* unknown)
{
    if (!DtmRenewsCyclicReads(unknown)) {
        DemoLine("  WRONG the DTM refuses a page's request to renew its cyclic reads");
        return false;
    }
    OpenPage page(u"Page_simulation003", window, unknown);
    if (Failed("opening the simulation output page", page.Opened()))
        return false;
    bool agrees = true;
    for (const char16_t* mode : {u"MAN", u"AUTO"}) {
        DemoLine("  \"" + Utf8(mode) + "\" on \"" + Utf8(page.Driver().Title()) + "\", Apply:");
        if (!page.Choose(kOutputTargetMode, mode) || Failed("Apply", page.Driver().Apply()))
            return false;
        DispatchUntilQuiet();
        dtm.ShowApplied(kTargetModeId);
        const bool editable = page.Editable(kOutputValue);
        DemoLine(std::string("    the output's edit is ") + (editable ? "editable" : "read-only"));
        agrees = agrees && editable == (mode[0] == u'M');
        if (mode[0] == u'M') {
            // Typed but not applied: once the output is read-only again, nothing could apply it.
            page.TypeInto(kOutputValue, u"12.5");
            DemoLine("    12.5 typed into the output, not applied");
        } else {
            const std::string shown = page.Text(kOutputValue);
            DemoLine("    the output shows " + shown + ", the DTM's value, not what was typed");
            agrees = agrees && shown != "12.5";
        }
    }
    return agrees;
}

bool ShowTrend(HWND window, IUnknown* unknown)
{
    OpenPage page(u"Page_process_yt", window, unknown);
    if (Failed("opening the trend page", page.Opened()))
        return false;
    ComPtr<IHostedPage> hosted = page.Driver().As<IHostedPage>();
    if (!hosted || Failed("fitting the trend chart", hosted->FitToParent()))
        return false;
    page.Render("\"" + Utf8(page.Driver().Title()) + "\" fitted to the frame's page area");
    return true;
}

}  // namespace

std::string AppliedLine(IUnknown* dtm, const SimulatedTransmitter& device, ULONG id)
{
    ComPtr<IParameterAccess2> access;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()))))
        return "    applied " + std::to_string(id) + ": the DTM gives no parameter access";
    ScopedBstr name;
    VARTYPE type = VT_EMPTY;
    ScopedVariant value;
    access->GetParameterInfo(ScopedVariant(id).Get(), value.Receive(), name.Receive(), &type, nullptr, nullptr,
                             nullptr, nullptr);
    const auto held = device.ElementBytes(id);
    return "    applied " + Utf8(name.View()) + " = " + VariantText(value.Get()) + "; transmitter holds " +
           (held ? DeviceText(*held, type) : std::string("nothing"));
}

bool ShowPageBehaviour(DemoContext& context)
{
    if (FAILED(RegisterOutsideControls()))
        return false;
    FrameSession& session = context.session;
    ConfiguredDtm configured(u"TT 4711", u"planningEngineer", FrameSession::DefaultSettings());
    if (Failed("configuring the DTM", configured.Configured()) ||
        Failed("laying the transmitter out", session.MakeChannel({}, configured.Dtm())))
        return false;
    IUnknown* unknown = configured.Dtm();
    VARIANT_BOOL done = VARIANT_FALSE;
    ComPtr<IDtm> fdt = configured.As<IDtm>();
    if (Failed("station address", GiveStationAddress(unknown, kTransmitterStationAddress)) || !fdt ||
        Failed("SetCommunication", fdt->SetCommunication(static_cast<IFdtCommunication*>(session.Channel()), &done)))
        return false;
    DispatchUntilQuiet();
    OnlineDtm dtm(configured, *session.Transmitter());
    bool agrees = configured.State() == 12 && dtm.Usable();
    DemoLine("  the DTM online with the simulated transmitter: state " + std::to_string(configured.State()));
    if (agrees) {
        FrameWindow window;
        agrees = ShowSensor2Line(dtm, window.Window(), unknown) && ShowSimulation(dtm, window.Window(), unknown) &&
                 ShowWarmStart(dtm, window.Window(), unknown) && ShowManualOutput(dtm, window.Window(), unknown) &&
                 ShowTrend(window.Window(), unknown);
    }
    fdt->PrepareToReleaseCommunication(&done);
    DispatchUntil([&] { return !configured.Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); });
    fdt->ReleaseCommunication(&done);
    // The channel holds the DTM's callback until it is closed.
    session.Channel()->CloseAll();
    return agrees;
}

}  // namespace frame
