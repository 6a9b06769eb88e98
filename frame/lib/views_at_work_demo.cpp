/*
 * Drives three of a DTM's views as a user would, against a transmitter simulated behind a DPV1
 * channel, checking each step through the DTM's parameter access, its function list, the channel's
 * requests and what the transmitter holds. ShowViewsAtWork brings a configured DTM online, then
 * runs TableView, Parametrization and IconView in that order on one ViewsAtWork, which shares the
 * frame window's UiDriver and the DTM's interfaces. Every user action is followed by Settle or
 * DispatchUntil so the view's and the DTM worker's reactions have run before anything is read.
 */
#include "lib/views_at_work_demo.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/IDtm.h"
#include "interfaces/IDtmActiveXControl.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/configured_dtm.h"
#include "lib/controls_module.h"
#include "lib/dpv1_channel.h"
#include "lib/dtm_online.h"
#include "lib/functions_demo.h"
#include "lib/page_behaviour_demo.h"
#include "lib/transfers_demo.h"
#include "lib/ui_driver.h"
#include "lib/user_interface_host.h"
#include "lib/view_controls.h"
#include "lib/window_render.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/system/sync.h"
#include "platform/ui/ax_host.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/ole_control.h"
#include "platform/ui/window.h"

namespace frame {
namespace {

// The views' controls.
constexpr int kTree = 1205;  // the Parametrization view's page tree, the TableView's group tree
constexpr int kTableGrid = 1203;
constexpr int kOk = 1;
constexpr int kCancelOrClose = 2;
constexpr int kApply = 1250;
constexpr int kGroupList = 6063;
constexpr int kTabs = 1100;
constexpr int kInformationGrid = 6005;
// The pages' controls.
constexpr int kTargetMode1 = 4125;
constexpr int kOutputValue1 = 4238;
constexpr int kSimulationEnabled = 4003;
constexpr int kSimulationValue = 4007;
constexpr int kSimulationQuality = 4011;
constexpr int kResetCommand = 4075;
constexpr int kResetBits = 4079;
// Parameters.
constexpr ULONG kSensorMeasType = 429;
constexpr ULONG kPvFilterTime = 884;
constexpr char kMeasTypeLabel[] = "Sensor Measurement Type";
constexpr char kFilterTimeLabel[] = "Filter Time Const";
constexpr ULONG kTargetMode1Id = 850;
constexpr char kManual[] = "16";
constexpr char kAutomatic[] = "8";
constexpr ULONG kOutputValue1Id = 868;
constexpr ULONG kSimulationIds[] = {940, 936, 939};
constexpr ULONG kResetCommandId = 363;
constexpr ULONG kViewOpen = 1104;
constexpr LONG kOnlineParameterize = 149;
constexpr LONG kOfflineParameterize = 150;
constexpr std::size_t kParametrizationPages = 37;
// kDifferingFromDevice is a bit of the flags StateFlags reads under the attribute
// kStateFlagsField.
constexpr ULONG kDifferingFromDevice = 0x02;
constexpr ULONG kStateFlagsField = 0x4000;
constexpr ULONG kOutputValue2Id = 986;  // AI 2's output: its record is read while AI 1 is in MAN

std::string Utf8(std::u16string_view text) { return WideToUtf8(text); }

// Runs every pending message, so what a view posts in answer to a click has happened before the
// next check.
void Settle() { DispatchUntilQuiet(); }

void Render(HWND window, const std::string& heading)
{
    DemoLine("    " + heading + ":");
    // One trailing newline is dropped so the printed rendering does not end in an empty line.
    std::string rendering = RenderWindowTree(window);
    if (!rendering.empty() && rendering.back() == '\n')
        rendering.pop_back();
    DemoLine(rendering);
}

// The user's click on a tree item, and what the view does after it.
bool SelectPathAndSettle(HWND tree, std::u16string_view path)
{
    const bool found = SelectPath(tree, path);
    Settle();
    return found;
}

// The user's typing into the grid's line of the parameter; what the grid shows when it has
// no such line.
bool TypeIntoGridAndSettle(HWND host, std::string_view name, std::string_view label, std::u16string_view text)
{
    // On a missing row the grid's whole text is printed, showing which lines it has instead.
    if (!TypeIntoGrid(host, name, label, text)) {
        DemoLine("    the grid shows:\n" + HostedControlLines(host));
        return false;
    }
    Settle();
    return true;
}

class ViewsAtWork {
public:
    // The UiDriver works on the host's frame window, which the host makes on this first use;
    // access_ and attributes_ are the DTM's interfaces behind ValueText and StateFlags.
    ViewsAtWork(ConfiguredDtm& d, Dpv1Channel& channel)
        : d_(d), channel_(channel), device_(channel.Transmitter()), user_(HostOf(d).Window().Window())
    {
        d.Dtm()->QueryInterface(IID_PPV_ARGS(access_.GetAddressOf()));
        d.Dtm()->QueryInterface(IID_PPV_ARGS(attributes_.GetAddressOf()));
    }

    bool TableView();
    bool Parametrization();
    bool IconView();

private:
    void Applied(ULONG id) const { DemoLine(AppliedLine(d_.Dtm(), device_, id)); }
    // Finds the control by its id under the frame window; when no view shows it, nothing is
    // clicked and the answer is false.
    bool Click(int id) const
    {
        const HWND button = user_.Find(id);
        if (button == nullptr)
            return false;
        user_.Click(button);
        Settle();
        return true;
    }
    // Asks the DTM for its list anew on each call, for the engineering phase; a function missing
    // from the list counts as disabled.
    bool FunctionEnabled(LONG id) const
    {
        ScopedBstr list;
        d_.As<IDtm>()->GetFunctions(
            ScopedBstr(u"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>"),
            list.Receive());
        for (const ListedFunction& function : ReadFunctionList(std::u16string(list.View())))
            if (function.id == id)
                return function.enabled;
        return false;
    }
    // Without VARIANT_ALPHABOOL a boolean converts to "-1" or "0", which is how parameter 1104 is
    // compared below; a failed read or conversion gives "(none)", a null string an empty text.
    std::string ValueText(ULONG id) const
    {
        ScopedVariant value, text;
        if (FAILED(access_->GetParameterValue(ScopedVariant(id).Get(), value.Receive())) ||
            FAILED(VariantChangeType(text.Receive(), value.ptr(), 0, VT_BSTR)))
            return "(none)";
        return Utf8(text.Get().bstrVal == nullptr ? u"" : text.Get().bstrVal);
    }
    // Zero on any failure, so a failed read looks like no flag set.
    ULONG StateFlags(ULONG id) const
    {
        ScopedVariant flags, number;
        if (FAILED(attributes_->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(LONG{kStateFlagsField}).Get(),
                                                      flags.Receive())) ||
            FAILED(VariantChangeType(number.Receive(), flags.ptr(), 0, VT_UI4)))
            return 0;
        return number.Get().ulVal;
    }
    std::string DeviceText(ULONG id) const
    {
        // Takes what follows "transmitter holds " (18 characters): "... transmitter holds 2.5"
        // gives "2.5"; a line without it is returned whole.
        const std::string line = AppliedLine(d_.Dtm(), device_, id);
        const std::size_t at = line.find("transmitter holds ");
        return at == std::string::npos ? line : line.substr(at + 18);
    }
    // Reads of the record holding the element from request `from` on.
    std::size_t ReadsOfRecordOf(ULONG element, std::size_t from) const
    {
        // An element with no record gives place empty, and then no request counts.
        const auto place = device_.ElementRecord(element);
        std::size_t reads = 0;
        const auto requests = channel_.Requests();
        for (std::size_t i = from; i < requests.size(); ++i)
            if (place && requests[i].fields && requests[i].fields->element == Dpv1Element::ReadRequest &&
                requests[i].fields->slot == place->first && requests[i].fields->index == place->second)
                ++reads;
        return reads;
    }
    // Reads of the record holding the element while the witness's record, read cyclically by
    // the same ticks, is read twice: a whole period of the worker's reads has passed. None when
    // the witness is not read.
    std::optional<std::size_t> ReadsOfRecordWhileTheWitnessIsReadTwice(ULONG element, ULONG witness) const
    {
        // Only requests sent from now on count, for both the witness and the element.
        const std::size_t from = channel_.Requests().size();
        if (!DispatchUntil([&] { return ReadsOfRecordOf(witness, from) >= 2; }))
            return std::nullopt;
        return ReadsOfRecordOf(element, from);
    }

    ConfiguredDtm& d_;
    Dpv1Channel& channel_;
    SimulatedTransmitter& device_;
    UiDriver user_;
    ComPtr<IParameterAccess2> access_;
    ComPtr<IParameterAttributes> attributes_;
};

bool ViewsAtWork::TableView()
{
    DemoLine("  the TableView, opened by its class:");
    CLSID clsid{};
    ComPtr<IDtmActiveXControl> view;
    // Opened directly rather than through host.Open, so the host's open list never holds this view
    // and the demo releases it itself.
    HRESULT hr = CLSIDFromProgID(u"NORVEL_K7140.TableView", &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(view.GetAddressOf()));
    if (!DemoCheck(SUCCEEDED(hr), "CLSIDFromProgID(\"NORVEL_K7140.TableView\") and CoCreateInstance: " + HresultText(hr)))
        return false;
    UserInterfaceHost& host = HostOf(d_);
    // Shown in the frame window before Init, as the host does for an in-place control.
    host.Window().Show(view.Get());
    VARIANT_BOOL started = VARIANT_FALSE;
    hr = view->Init(ScopedBstr(u"{3C1B5E7A-2D4F-4A68-9B0C-1E2F3A4B5C6D}"), ScopedBstr(UserInterfaceHost::FunctionCall(0)),
                    d_.As<IDtm>().Get(), &started);
    Settle();
    bool agrees = DemoCheck(hr == S_OK && started == VARIANT_TRUE,
                            "IDtmActiveXControl::Init(function call of functionId 0) -> " + HresultText(hr));
    const HWND window = WindowOf(view.Get());
    const HWND tree = GetDlgItem(window, kTree);
    const HWND grid = GetDlgItem(window, kTableGrid);
    std::u16string measTypeGroup, filterGroup, otherGroup;
    std::size_t groups = 0;
    // Each entry is selected as a click would, and the grid is read for whichever group the
    // selection lands on.
    for (const TreeEntry& entry : agrees ? TreeOf(tree) : std::vector<TreeEntry>{}) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        Settle();
        // A folder passes the selection on to the first group under it.
        if (reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) != entry.item)
            continue;
        ++groups;
        DemoLine("    group \"" + Utf8(entry.path) + "\"");
        const std::string lines = HostedControlLines(grid);
        // The else-if chain keeps one group per role: a group showing both parameters counts only
        // as the measurement type's, and otherGroup is the first showing neither.
        if (measTypeGroup.empty() && ShowsParameter(lines, "trans1_SENSOR_MEAS_TYPE", kMeasTypeLabel))
            measTypeGroup = entry.path;
        else if (filterGroup.empty() && ShowsParameter(lines, "func1_PV_FTIME", kFilterTimeLabel))
            filterGroup = entry.path;
        else if (otherGroup.empty())
            otherGroup = entry.path;
    }
    // With agrees first, a failure earlier skips this check and its printed line; the checks
    // written as DemoCheck(...) && agrees always run.
    agrees = agrees && DemoCheck(groups > 0 && !measTypeGroup.empty() && !filterGroup.empty(),
                                 std::to_string(groups) + " groups, each shown in the grid");
    if (agrees) {
        const std::string before = DeviceText(kPvFilterTime);
        SelectPathAndSettle(tree, measTypeGroup);
        agrees = DemoCheck(TypeIntoGridAndSettle(grid, "trans1_SENSOR_MEAS_TYPE", kMeasTypeLabel, u"192"),
                           "trans1_SENSOR_MEAS_TYPE typed as 192 (\"Average\") in \"" + Utf8(measTypeGroup) + "\"");
        SelectPathAndSettle(tree, filterGroup);
        // The typed value is whichever of 2.5 and 3.5 the transmitter does not hold, so a change
        // is visible afterwards.
        agrees = agrees && DemoCheck(TypeIntoGridAndSettle(grid, "func1_PV_FTIME", kFilterTimeLabel, before == "2.5" ? u"3.5" : u"2.5"),
                                     "func1_PV_FTIME typed in \"" + Utf8(filterGroup) + "\" (the transmitter holds " +
                                         before + ")");
        // Moving to a third group before Apply shows that values typed on other groups are kept
        // until Apply writes them.
        SelectPathAndSettle(tree, otherGroup);
        DemoLine("    another group, \"" + Utf8(otherGroup) + "\", then Apply:");
        agrees = agrees && Click(kApply);
        Applied(kSensorMeasType);
        Applied(kPvFilterTime);
        agrees = agrees && DemoCheck(DeviceText(kSensorMeasType) == "192" && DeviceText(kPvFilterTime) != before,
                                     "the transmitter holds both");
        Render(window, "the TableView after Apply");
        DemoLine("    OK:");
        // Click comes first so OK is pressed even when an earlier check failed.
        agrees = Click(kOk) && agrees;
    }
    VARIANT_BOOL released = VARIANT_FALSE;
    // The view is told to end its work, taken out of the window and released, the order the host
    // keeps for its own views.
    hr = view->PrepareToRelease(&released);
    host.Window().Remove(view.Get());
    view.Reset();
    Settle();
    return DemoCheck(hr == S_OK && released == VARIANT_TRUE, "IDtmActiveXControl::PrepareToRelease -> " + HresultText(hr)) &&
           agrees;
}

bool ViewsAtWork::Parametrization()
{
    DemoLine("  the Parametrization view, through \"Online Parameterize\" (149):");
    UserInterfaceHost& host = HostOf(d_);
    // Progress reports already logged are counted so that only reports after the opening count as
    // the upload's.
    const std::size_t progress = d_.Log()->CallsOf("OnProgress").size();
    const OpeningReport opened = host.Open(d_.Dtm(), UserInterfaceHost::FunctionCall(kOnlineParameterize));
    Settle();
    bool agrees = DemoCheck(opened.hr == S_OK && !opened.standIn,
                            "GetActiveXProgId -> \"" + Utf8(opened.progId) + "\", CoCreateInstance and Init -> " +
                                HresultText(opened.hr));
    if (!agrees)
        return false;
    const HWND window = WindowOf(host.Open().back().control.Get());
    const HWND tree = GetDlgItem(window, kTree);
    // The view's online upload, which the DTM's worker starts, shows what it read over what the
    // user chose meanwhile: the user waits for its end.
    const auto uploaded = [&] {
        const auto reports = d_.Log()->CallsOf("OnProgress");
        // A new progress report with empty text is taken as the end of the upload.
        return reports.size() > progress && reports.back().text.empty();
    };
    // While the view is open the DTM disables 149 and sets parameter 1104; all three are awaited
    // together since the worker sets them at its own pace.
    DispatchUntil([&] { return !FunctionEnabled(kOnlineParameterize) && ValueText(kViewOpen) == "-1" && uploaded(); });
    agrees = DemoCheck(!FunctionEnabled(kOnlineParameterize), "149 disabled while the view is open") &&
             DemoCheck(ValueText(kViewOpen) == "-1" && uploaded(),
                       "parameter 1104 TRUE; the DTM's online upload has read the device");
    std::size_t pages = 0;
    for (const TreeEntry& entry : TreeOf(tree)) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(entry.item));
        Settle();
        // Every entry is selected, folders too, but only leaves count as pages.
        if (entry.leaf) {
            ++pages;
            DemoLine("    page \"" + Utf8(entry.path) + "\"");
        }
    }
    agrees = DemoCheck(pages == kParametrizationPages, std::to_string(pages) + " pages in the tree") && agrees;

    // MAN: the output display's output becomes the user's, and its record is no longer read.
    const auto chooseAndApply = [&](const char16_t* path, int combo, const char16_t* entry) {
        // Stops at the first step that fails: a missing page, a missing or refused entry, or no
        // Apply button.
        return SelectPathAndSettle(tree, path) && user_.Choose(user_.Find(combo), entry) && Click(kApply);
    };
    DemoLine("    \"MAN\" on \"Device\\Device Mode\\Analog Input 1 Block Mode\", Apply:");
    agrees = DemoCheck(chooseAndApply(u"Device\\Device Mode\\Analog Input 1 Block Mode", kTargetMode1, u"MAN"),
                       "chosen and applied") && agrees;
    Applied(kTargetMode1Id);
    agrees = DemoCheck(DeviceText(kTargetMode1Id) == kManual, "the transmitter's target mode is MAN (16)") && agrees;
    SelectPathAndSettle(tree, u"View\\Display\\Output");
    const HWND output = user_.Find(kOutputValue1);
    const bool editable = output != nullptr && (GetWindowLongW(output, GWL_STYLE) & ES_READONLY) == 0;
    // The record of AI 2's output is the witness: two reads of it mean the worker's cyclic reads
    // have gone round once, so zero reads of output 1's record mean it has left the cycle.
    const auto reads = ReadsOfRecordWhileTheWitnessIsReadTwice(kOutputValue1Id, kOutputValue2Id);
    // reads == 0u holds only when the optional has a value and that value is 0; an unread witness
    // fails the check.
    agrees = DemoCheck(editable && reads == 0u,
                       std::string("\"View\\Display\\Output\": its output edit is ") +
                           (editable ? "editable" : "read-only") + ", record 869 read " +
                           (reads ? std::to_string(*reads) + " time(s) while AI 2's record 987 was read twice"
                                  : std::string("? (AI 2's record 987 was not read)"))) &&
             agrees;

    // A text that is no number is refused: the row is marked invalid, Apply puts the focus on
    // it and nothing reaches the transmitter.
    DemoLine("    \"12abc\" typed as the value on \"Device\\Simulation\\Simulation AI1 (Measured Value)\", Apply:");
    const std::string simulationBefore = DeviceText(936);
    bool refused = SelectPathAndSettle(tree, u"Device\\Simulation\\Simulation AI1 (Measured Value)");
    if (refused) {
        const HWND value = user_.Find(kSimulationValue);
        // Focus and a full selection first, so the typed text replaces the edit's content.
        SetFocus(value);
        SendMessageW(value, EM_SETSEL, 0, -1);
        user_.Type(u"12abc");
        Click(kApply);
        // The refusal shows as the focus staying on the value edit and the transmitter keeping the
        // earlier value.
        refused = GetFocus() == user_.Find(kSimulationValue) && DeviceText(936) == simulationBefore;
    }
    agrees = DemoCheck(refused, "refused: the row is marked invalid and holds the focus, the transmitter keeps " +
                                    simulationBefore) &&
             agrees;

    DemoLine("    \"Enabled\", 12.5 and \"Good\" on \"Device\\Simulation\\Simulation AI1 (Measured Value)\", Apply:");
    bool simulated = SelectPathAndSettle(tree, u"Device\\Simulation\\Simulation AI1 (Measured Value)") &&
                     user_.Choose(user_.Find(kSimulationEnabled), u"Enabled");
    if (simulated) {
        SetFocus(user_.Find(kSimulationValue));
        SendMessageW(user_.Find(kSimulationValue), EM_SETSEL, 0, -1);
        user_.Type(u"12.5");
        // The quality list is longer than its drop-down: the user types the first letter.
        SetFocus(user_.Find(kSimulationQuality));
        // Typing "G" picks the first entry that starts with it without opening the drop-down.
        user_.Type(u"G");
        simulated = Click(kApply);
    }
    for (ULONG id : kSimulationIds)
        Applied(id);
    agrees = DemoCheck(simulated && DeviceText(936) == "12.5", "simulation applied") && agrees;

    DemoLine("    \"Warm start\" on \"Device\\Master Reset\\Reset\", Apply:");
    agrees = DemoCheck(chooseAndApply(u"Device\\Master Reset\\Reset", kResetCommand, u"Warm start"),
                       "chosen and applied") && agrees;
    Applied(kResetCommandId);
    const std::string bits = HostedControlLines(user_.Find(kResetBits));
    DemoLine("    the page's bit list: " + bits.substr(0, bits.find('\n')));
    // The bit list's text must name bit 11 once the reset has been applied.
    agrees = DemoCheck(bits.find("bits 11") != std::string::npos,
                       "bit 11 (0x800) \"New start-up (warm startup) carried out.\" is shown") && agrees;
    Render(window, "the Parametrization view on the reset page");

    DemoLine("    \"AUTO\" on \"Device\\Device Mode\\Analog Input 1 Block Mode\", Apply:");
    agrees = DemoCheck(chooseAndApply(u"Device\\Device Mode\\Analog Input 1 Block Mode", kTargetMode1, u"AUTO"),
                       "chosen and applied") && agrees;
    Applied(kTargetMode1Id);

    DemoLine("    \"MAN\" chosen again, then Cancel; the user answers No:");
    // The frame's answer to the DTM's next question; the log's UserDialog calls are counted so
    // exactly one new one is expected.
    d_.Frame().Settings().dialogButton = u"buttonNo";
    const std::size_t dialogs = d_.Log()->CallsOf("UserDialog").size();
    user_.Choose(user_.Find(kTargetMode1), u"MAN");
    Click(kCancelOrClose);
    // Cancel closes the view through the host's close request; the view counts as gone once it is
    // neither open nor waiting for release.
    DispatchUntil([&] { return host.Open().empty() && host.Closing() == 0; });
    const auto asked = d_.Log()->CallsOf("UserDialog");
    const bool question = asked.size() == dialogs + 1;
    agrees = DemoCheck(question, "the DTM asked through IFdtDialog::UserDialog " +
                                     std::to_string(asked.size() - dialogs) + " time(s)" +
                                     (question ? ": \"" + Utf8(asked.back().text) + "\"" : std::string())) &&
             agrees;
    // The DTM enables 149 again through its worker, so it is awaited before the final checks.
    DispatchUntil([&] { return FunctionEnabled(kOnlineParameterize); });
    Applied(kTargetMode1Id);
    // The target mode must still read AUTO, since No discarded the MAN chosen before Cancel.
    return DemoCheck(host.Open().empty() && ValueText(kViewOpen) == "0" && FunctionEnabled(kOnlineParameterize),
                     "closed; parameter 1104 FALSE, 149 enabled again") &&
           DemoCheck(DeviceText(kTargetMode1Id) == kAutomatic, "the MAN not applied never reached the transmitter") &&
           agrees;
}

bool ViewsAtWork::IconView()
{
    DemoLine("  the IconView, through \"Offline Parameterize\" (150):");
    UserInterfaceHost& host = HostOf(d_);
    const OpeningReport opened = host.Open(d_.Dtm(), UserInterfaceHost::FunctionCall(kOfflineParameterize));
    Settle();
    if (!DemoCheck(opened.hr == S_OK && !opened.standIn, "GetActiveXProgId -> \"" + Utf8(opened.progId) +
                                                             "\", CoCreateInstance and Init -> " + HresultText(opened.hr)))
        return false;
    const HWND window = WindowOf(host.Open().back().control.Get());
    const HWND groups = GetDlgItem(window, kGroupList);
    const HWND tabs = GetDlgItem(window, kTabs);
    const auto selectGroup = [&](int group) {
        SelectListItem(groups, group);
        Settle();
    };
    const auto tabTitle = [&](int tab) { return TabTitle(tabs, tab); };
    const int groupCount = static_cast<int>(SendMessageW(groups, LVM_GETITEMCOUNT, 0, 0));
    int aiGroup = -1, aiTab = -1;
    // Every tab of every group is visited; the last page titled "Analog Input 1" is the one kept.
    for (int group = 0; group < groupCount; ++group) {
        selectGroup(group);
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int tab = 0; tab < count; ++tab) {
            FocusTab(tabs, tab);
            Settle();
            DemoLine("    group " + std::to_string(group + 1) + ", page \"" + Utf8(tabTitle(tab)) + "\"");
            if (tabTitle(tab) == u"Analog Input 1") {
                aiGroup = group;
                aiTab = tab;
            }
        }
    }
    bool agrees = DemoCheck(aiGroup >= 0, "a page \"Analog Input 1\"");
    const std::string before = DeviceText(kPvFilterTime);
    // Whichever of 4.5 and 5.5 the transmitter does not hold, so the stored value differs from the
    // device's.
    const std::u16string typed = before == "4.5" ? u"5.5" : u"4.5";
    bool stored = false;
    if (agrees) {
        selectGroup(aiGroup);
        FocusTab(tabs, aiTab);
        Settle();
        const HWND grid = user_.Find(kInformationGrid);
        agrees = DemoCheck(grid != nullptr && TypeIntoGridAndSettle(grid, "func1_PV_FTIME", kFilterTimeLabel, typed),
                           "func1_PV_FTIME typed as " + Utf8(typed) + " in the \"Analog Input 1\" grid");
        // Leaving the group is what makes the grid's value pass to the DTM.
        selectGroup(aiGroup == 0 ? 1 : 0);
        // The DTM stores the value and its mark through its worker.
        DispatchUntil([&] {
            return ValueText(kPvFilterTime) == Utf8(typed) && (StateFlags(kPvFilterTime) & kDifferingFromDevice) != 0;
        }, 10);
        const ULONG flags = StateFlags(kPvFilterTime);
        // Stored means the data set holds the typed value marked as differing while the
        // transmitter still holds the old one: this view changes only the data set.
        stored = ValueText(kPvFilterTime) == Utf8(typed) && (flags & kDifferingFromDevice) != 0 &&
                 DeviceText(kPvFilterTime) == before;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(flags));
        agrees = DemoCheck(stored, "another group: the data set holds " + ValueText(kPvFilterTime) + " (flags 0x" +
                                       hex + "), the transmitter " + DeviceText(kPvFilterTime)) &&
                 agrees;
    }
    Render(window, "the IconView");
    DemoLine("    Close:");
    Click(kCancelOrClose);
    DispatchUntil([&] { return host.Open().empty() && host.Closing() == 0; });
    agrees = DemoCheck(host.Open().empty() && FunctionEnabled(kOfflineParameterize), "closed; 150 enabled again") && agrees;
    // A download writes the data set to the transmitter; only a stored value is awaited there,
    // otherwise the check below reads what it holds now.
    const std::optional<bool> downloaded = RequestTransfer(d_, false, u"DOWN-VIEWS");
    if (stored)
        DispatchUntil([&] { return DeviceText(kPvFilterTime) == Utf8(typed); });
    Applied(kPvFilterTime);
    const bool held = DeviceText(kPvFilterTime) == Utf8(typed);
    agrees = DemoCheck(held, std::string("the download finished ") + (downloaded == true ? "TRUE" : "FALSE") +
                                 "; the transmitter holds " + DeviceText(kPvFilterTime)) &&
             agrees;
    return downloaded == true && agrees;
}

}  // namespace

bool ShowViewsAtWork(DemoContext& context)
{
    // The views' controls must be registered before any view is created, so nothing else is tried
    // when this fails.
    if (FAILED(RegisterOutsideControls()))
        return false;
    FrameSession& session = context.session;
    ConfiguredDtm d(u"TT VIEWS", u"planningEngineer", HostingSettings());
    if (!DemoCheck(d.Configured() == S_OK, "a configured DTM") ||
        !DemoCheck(SUCCEEDED(session.MakeChannel({}, d.Dtm())), "the transmitter laid out for it"))
        return false;
    VARIANT_BOOL done = VARIANT_FALSE;
    ComPtr<IDtm> fdt = d.As<IDtm>();
    if (!DemoCheck(SUCCEEDED(GiveStationAddress(d.Dtm(), kTransmitterStationAddress)) && fdt &&
                       SUCCEEDED(fdt->SetCommunication(static_cast<IFdtCommunication*>(session.Channel()), &done)),
                   "its channel given"))
        return false;
    // The DTM moves into state 12 through its own work after SetCommunication, so it is awaited
    // rather than read once.
    DispatchUntil([&] { return d.State() == 12; });
    bool agrees = DemoCheck(d.State() == 12, "online with the simulated transmitter: state " + std::to_string(d.State()));
    if (agrees) {
        ViewsAtWork views(d, *session.Channel());
        agrees = views.TableView();
        agrees = views.Parametrization() && agrees;
        agrees = views.IconView() && agrees;
    }
    // Every view is closed and released first, since the views hold the DTM.
    HostOf(d).CloseAll();
    // Offline before the DTM goes: it refuses its release while online.
    fdt->PrepareToReleaseCommunication(&done);
    DispatchUntil([&] { return !d.Log()->CallsOf("OnPreparedToReleaseCommunication").empty(); });
    fdt->ReleaseCommunication(&done);
    session.Channel()->CloseAll();
    const auto calls = d.Log()->Calls();
    // The DTM's logged calls are handed to the context, appended after any already there.
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
    return agrees;
}

}  // namespace frame
