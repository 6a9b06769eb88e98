/*
 * Stands in for the device parametrization pages in tests. ScopedStandInDevicePages registers one
 * COM class per device page, and each class's DeviceFactory builds a StandInDevicePage: a real
 * DialogPage with one edit control bound to one parameter, titled from a string table registered
 * under a made-up module handle. A single StandInSteering object, reached through DeviceSteering,
 * lets tests refuse creation, force Apply results, watch which pages applied, swallow Escape and
 * count live pages. Create the scope before asking COM for pages; its destructor revokes the
 * registrations.
 */
#include "stand_in_device_pages.h"

#include <array>
#include <string>

#include "platform/automation/string_resources.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "views/view_pages.h"

namespace k7140::test {
namespace {

// Page i's title string ID is kFirstTitle + i, so page 3 uses 1503.
constexpr UINT kFirstTitle = 1500;

// The device pages' titles as the page catalogue has them.
constexpr const char16_t* kTitles[kDevicePageCount] = {
    u"Device\\Simulation\\Simulation AI1 (Measured Value)", u"Device\\Simulation\\Simulation AI1 (Output)",
    u"Device\\Simulation\\Simulation AI2 (Measured Value)", u"Device\\Simulation\\Simulation AI2 (Output)",
    u"Device\\Master Reset\\Reset", u"Device\\Device Mode\\Physical Block Mode",
    u"Device\\Device Mode\\Transducer Block Mode", u"Device\\Device Mode\\Custom Linerization Block Mode",
    u"Device\\Device Mode\\Analog Input 1 Block Mode", u"Device\\Device Mode\\Analog Input 2 Block Mode",
    u"Device\\Change Channel\\AI Block Channel 1", u"Device\\Change Channel\\AI Block Channel 2",
    u"Device\\Sensor 1 Calibration\\Low", u"Device\\Sensor 1 Calibration\\High",
    u"Device\\Sensor 1 Calibration\\Method", u"Device\\Sensor 1 Calibration\\Other",
    u"Device\\Sensor 2 Calibration\\Low", u"Device\\Sensor 2 Calibration\\High",
    u"Device\\Sensor 2 Calibration\\Method", u"Device\\Sensor 2 Calibration\\Other", u"Device\\Write Locking",
    u"View\\Display\\Output", u"View\\Display\\Measured Value", u"View\\Display\\Secondary", u"View\\yt Diagram",
    u"View\\Alarm Status\\Analog Input 1 Alarm Summary", u"View\\Alarm Status\\Analog Input 1 Alarm Limits",
    u"View\\Alarm Status\\Analog Input 1 Alarm States", u"View\\Alarm Status\\Analog Input 2 Alarm Summary",
    u"View\\Alarm Status\\Analog Input 2 Alarm Limits", u"View\\Alarm Status\\Analog Input 2 Alarm States",
    u"View\\Device Status\\General", u"View\\Device Status\\Physical Block", u"View\\Device Status\\Transducer Block",
    u"View\\Device Status\\Custom Lineraization Block", u"View\\Device Status\\Analog Input Block 1",
    u"View\\Device Status\\Analog Input Block 2",
};

HINSTANCE StandInDeviceResources()
{
    // Only the address of marker is used, as a unique handle value; no module is loaded behind it.
    static const int marker = 0;
    // Pairs each page's title ID with its entry in kTitles, in page order.
    static const std::vector<StringTableEntry> table = [] {
        std::vector<StringTableEntry> entries;
        for (int page = 0; page < kDevicePageCount; ++page)
            entries.push_back({kFirstTitle + static_cast<UINT>(page), kTitles[page]});
        return entries;
    }();
    // The table is registered once, on the first call; later calls return the same handle.
    static const HINSTANCE handle = [] {
        auto* instance = reinterpret_cast<HINSTANCE>(const_cast<int*>(&marker));
        RegisterStringTable(instance, table);
        return instance;
    }();
    return handle;
}

// Each page's dialog has a single edit control, which the page's parameter map row binds to
// through kDeviceEditId.
const DialogItemTemplate kItems[] = {
    {kDeviceEditId, WC_EDIT, u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 10, 10, 100, 12},
};
const DialogTemplate kTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 276, 91, nullptr, 8, u"MS Sans Serif",
                               kItems, {}};
// Same control as kTemplate in a larger dialog, used only for kLargeDevicePage.
const DialogTemplate kLargeTemplate{WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 600, 400, nullptr, 8,
                                    u"MS Sans Serif", kItems, {}};

// Page N maps parameter kFirstDeviceParameter + N to the edit control with format "%d". The
// default-constructed second row ends the map, and the static array keeps the returned span valid
// after the call.
template <int N>
std::span<const ParameterMapRow> PageMap()
{
    static const std::array<ParameterMapRow, 2> rows = {
        ParameterMapRow(kFirstDeviceParameter + N, "Value", 0, kDeviceEditId, "%d", 0x01, 0, nullptr, nullptr, 0, -1, 0, 0),
        ParameterMapRow()};
    return rows;
}

// A function pointer needs N at compile time, so an integer sequence instantiates PageMap once per
// page; kMaps[i] is &PageMap<i>.
template <int... N>
constexpr std::array<GetParameterMapFunction, sizeof...(N)> MapsOf(std::integer_sequence<int, N...>)
{
    return {&PageMap<N>...};
}
constexpr auto kMaps = MapsOf(std::make_integer_sequence<int, kDevicePageCount>());

// Cached so class data and COM registration use the same CLSIDs: page i is Classes()[i].
const std::vector<CLSID>& Classes()
{
    static const std::vector<CLSID> classes = ParametrizationPageClasses();
    return classes;
}

// index is not checked and must lie in [0, kDevicePageCount).
const PageClassData& DeviceClassData(int index)
{
    static const std::vector<PageClassData> data = [] {
        std::vector<PageClassData> made;
        for (int page = 0; page < kDevicePageCount; ++page)
            made.push_back({&Classes()[static_cast<std::size_t>(page)],
                            page == kLargeDevicePage ? &kLargeTemplate : &kTemplate,
                            kFirstTitle + static_cast<UINT>(page), 0, 0, kMaps[static_cast<std::size_t>(page)], {}});
        return made;
    }();
    return data[static_cast<std::size_t>(index)];
}

class DeviceFactory : public ClassFactoryBase {
public:
    explicit DeviceFactory(int index) : index_(index) {}
    // Clears the output first, rejects aggregation, then returns E_FAIL for any index the test
    // listed in uncreatable before building a page.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        if (DeviceSteering().uncreatable.count(index_) != 0)
            return E_FAIL;
        return ComObject<StandInDevicePage>::CreateInstance(riid, object, index_);
    }
    // Server locking is not tracked; the registrations live as long as the scope object.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    int index_;
};

}  // namespace

// One steering object shared by every factory and page.
StandInSteering& DeviceSteering()
{
    static StandInSteering steering;
    return steering;
}

StandInDevicePage::StandInDevicePage(int index)
    : DialogPage(DeviceClassData(index), StandInDeviceResources()), index_(index)
{
    // alive goes up on construction and down on destruction, so a nonzero value after a test means
    // pages were not released.
    ++DeviceSteering().alive;
}

StandInDevicePage::~StandInDevicePage() { --DeviceSteering().alive; }

HRESULT StandInDevicePage::Apply() { return Steered([this] { return DialogPage::Apply(); }); }

HRESULT StandInDevicePage::StoreWhatCanBeStored()
{
    return Steered([this] { return DialogPage::StoreWhatCanBeStored(); });
}

// The order matters: the call is recorded and the duringApply hook runs even when a forced answer
// then replaces the real apply.
HRESULT StandInDevicePage::Steered(const std::function<HRESULT()>& apply)
{
    DeviceSteering().applied.push_back(index_);
    if (DeviceSteering().duringApply)
        DeviceSteering().duringApply(index_);
    const auto forced = DeviceSteering().applyAnswers.find(index_);
    if (forced != DeviceSteering().applyAnswers.end())
        return forced->second;
    return apply();
}

HRESULT StandInDevicePage::TranslateAccelerator(MSG* msg)
{
    // With consumeEscape set, an Escape key-down is reported as handled and never reaches the base
    // page.
    if (DeviceSteering().consumeEscape && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return S_OK;
    return DialogPage::TranslateAccelerator(msg);
}

ScopedStandInDevicePages::ScopedStandInDevicePages()
{
    // Resetting steering keeps alive, because pages from an earlier scope may still exist and will
    // decrement it when destroyed.
    const int alive = DeviceSteering().alive;
    DeviceSteering() = StandInSteering{};
    DeviceSteering().alive = alive;
    for (int page = 0; page < kDevicePageCount; ++page) {
        ComPtr<IClassFactory> factory(new DeviceFactory(page));
        DWORD cookie = 0;
        // Each factory is registered for multiple use; its cookie is kept for revocation.
        CoRegisterClassObject(Classes()[static_cast<std::size_t>(page)], factory.Get(), CLSCTX_INPROC_SERVER,
                              REGCLS_MULTIPLEUSE, &cookie);
        cookies_.push_back(cookie);
    }
}

// Revoking stops new pages from being created; pages already made stay alive.
ScopedStandInDevicePages::~ScopedStandInDevicePages()
{
    for (DWORD cookie : cookies_)
        CoRevokeClassObject(cookie);
}

}  // namespace k7140::test
