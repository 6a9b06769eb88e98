#include "lib/relations_demo.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "interfaces/IDtm.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IParameterAttributes.h"
#include "lib/project_demo.h"
#include "lib/project_file.h"
#include "lib/dtm_life.h"
#include "platform/automation/code_page.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/registry/registry_store.h"

namespace frame {
namespace {

constexpr ULONG kPrimaryValueUnit = 420;   // trans1_PRIMARY_VALUE_UNIT
constexpr ULONG kSensorMeasType = 429;     // trans1_SENSOR_MEAS_TYPE
constexpr ULONG kLinType2 = 493;           // trans1_LIN_TYPE_2
constexpr ULONG kUpperSensorLimit1 = 441;  // trans1_UPPER_SENSOR_LIMIT_1
constexpr ULONG kLowerSensorLimit1 = 443;  // trans1_LOWER_SENSOR_LIMIT_1
constexpr ULONG kFunc1Channel = 882;       // func1_CHANNEL
constexpr DWORD kNotAvailable = 0x08;
constexpr char16_t kSystemTag[] = u"K7140 relations demo";

struct ParameterState {
    std::string name;
    std::string value;
    ULONG flags = 0;
};
using Snapshot = std::map<ULONG, ParameterState>;

ScopedVariant Attribute(IParameterAttributes* attributes, ULONG id, ULONG mask)
{
    ScopedVariant value;
    attributes->GetParameterAttribute(ScopedVariant(id).Get(), ScopedVariant(mask).Get(), value.Receive());
    return value;
}

std::string TextOf(const VARIANT& value)
{
    ScopedVariant text;
    if (FAILED(VariantChangeType(text.Receive(), &value, 0, VT_BSTR)) || text.type() != VT_BSTR)
        return "(no text)";
    return WideToUtf8(std::u16string_view(text.Get().bstrVal, SysStringLen(text.Get().bstrVal)));
}

// Every parameter's name, value and state flags, read through the DTM's own interface.
Snapshot Take(IUnknown* dtm)
{
    Snapshot snapshot;
    ComPtr<IParameterAttributes> attributes;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()))))
        return snapshot;
    ScopedVariant count;
    attributes->GetParameterCount(count.Receive());
    for (ULONG index = 0; count.type() == VT_UI4 && index < count.Get().ulVal; ++index) {
        ScopedVariant id;
        if (FAILED(attributes->GetParameterIdAt(ScopedVariant(index).Get(), id.Receive())) || id.type() != VT_UI4)
            continue;
        const ULONG number = id.Get().ulVal;
        ParameterState& state = snapshot[number];
        state.name = TextOf(Attribute(attributes.Get(), number, 0x4).Get());
        state.value = TextOf(Attribute(attributes.Get(), number, 0x80).Get());
        const ScopedVariant flags = Attribute(attributes.Get(), number, 0x4000);
        state.flags = flags.type() == VT_UI4 ? flags.Get().ulVal : 0;
    }
    return snapshot;
}

// Prints "name old -> new" for every value that changed; answers how many did.
std::size_t ShowChangedValues(const Snapshot& before, const Snapshot& after)
{
    std::size_t changed = 0;
    for (const auto& [id, now] : after) {
        const auto earlier = before.find(id);
        if (earlier == before.end() || earlier->second.value == now.value)
            continue;
        DemoLine("      " + now.name + " " + earlier->second.value + " -> " + now.value);
        ++changed;
    }
    if (changed == 0)
        DemoLine("      no value changed");
    return changed;
}

// Prints the parameters that became available; answers how many did.
std::size_t ShowMadeAvailable(const Snapshot& before, const Snapshot& after)
{
    std::string names;
    std::size_t count = 0;
    for (const auto& [id, now] : after) {
        const auto earlier = before.find(id);
        if (earlier == before.end() || (earlier->second.flags & kNotAvailable) == 0 || (now.flags & kNotAvailable) != 0)
            continue;
        names += (count++ == 0 ? "" : ", ") + now.name;
    }
    DemoLine("    " + std::to_string(count) + " parameter(s) made available: " + names.substr(0, 400) +
             (names.size() > 400 ? " ..." : ""));
    return count;
}

std::string Value(const Snapshot& snapshot, ULONG id)
{
    const auto found = snapshot.find(id);
    return found == snapshot.end() ? "" : found->second.value;
}

HRESULT Store(IUnknown* dtm, ULONG id, const VARIANT& value)
{
    ComPtr<IParameterAccess> access;
    const HRESULT hr = dtm->QueryInterface(IID_PPV_ARGS(access.GetAddressOf()));
    return FAILED(hr) ? hr : access->SetParameterValue(ScopedVariant(id).Get(), value);
}

// The enumeration texts of a parameter, joined with " | ".
std::string EnumerationTexts(IUnknown* dtm, ULONG id)
{
    ComPtr<IParameterAttributes> attributes;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(attributes.GetAddressOf()))))
        return "";
    const ScopedVariant list = Attribute(attributes.Get(), id, 0x10000);
    if (list.type() != (VT_ARRAY | VT_BSTR) || list.Get().parray == nullptr)
        return "";
    std::string joined;
    const SAFEARRAY* array = list.Get().parray;
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
        const BSTR entry = static_cast<BSTR*>(array->pvData)[i];
        joined += (i == 0 ? "\"" : " | \"") + WideToUtf8(std::u16string_view(entry, SysStringLen(entry))) + "\"";
    }
    return joined;
}

std::size_t SaveRequestsSince(const CallLog& log, std::size_t* seen)
{
    const std::size_t now = log.CallsOf("SaveRequest").size();
    const std::size_t since = now - *seen;
    *seen = now;
    return since;
}

bool Check(bool ok, const std::string& what)
{
    DemoLine(std::string(ok ? "    ok    " : "    WRONG ") + what);
    return ok;
}

// A saved project loaded into a new DTM keeps its values, however often it is configured.
bool ShowProjectConfiguredTwice(IUnknown* saved, IFdtContainer* container)
{
    const std::string path =
        (std::filesystem::path(registry_detail::RegistryFilePath()).parent_path() / "k7140-relations-demo.dtmdata")
            .string();
    if (FAILED(SaveDtmProject(saved, path)))
        return Check(false, "the project was saved");
    ComPtr<IUnknown> loaded;
    ComPtr<IDtm> fdt;
    bool agree = false;
    if (SUCCEEDED(NewDtm(&loaded)) && SUCCEEDED(LoadDtmProject(loaded.Get(), path)) &&
        SUCCEEDED(loaded->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf())))) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        fdt->Environment(ScopedBstr(u"K7140 relations demo, loaded").Get(), container, &ok);
        const ScopedBstr user(UserInformationDocument(u"planningEngineer"));
        fdt->Config(user.Get(), &ok);
        fdt->Config(user.Get(), &ok);
        ValueComparison comparison;
        agree = SUCCEEDED(ComparePersistedValues(saved, loaded.Get(), &comparison)) && comparison.compared > 0 &&
                comparison.differing.empty();
        DemoLine("    saved, loaded into a new DTM and configured twice: " + std::to_string(comparison.compared) +
                 " persisted values compared, " + std::to_string(comparison.differing.size()) + " differ");
        ReleaseDtm(loaded.Get());
    }
    std::filesystem::remove(path);
    return Check(agree, "the values came back unchanged (no unit converted twice)");
}

}  // namespace

bool ShowRelations(DemoContext& context)
{
    auto log = std::make_shared<CallLog>();
    ComPtr<IFdtContainer> container;
    ComPtr<IUnknown> dtm;
    if (FAILED(ComObject<FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log,
                                                         FrameSession::DefaultSettings())) ||
        FAILED(NewDtm(&dtm)) || !PrepareNewDtm(container.Get(), dtm.Get(), kSystemTag))
        return false;
    bool ok = true;
    std::size_t saves = 0;
    SaveRequestsSince(*log, &saves);

    Snapshot before = Take(dtm.Get());
    ok = ConfigureDtm(dtm.Get()) && ok;
    Snapshot after = Take(dtm.Get());
    DemoLine("    Config made the new data set consistent:");
    ShowChangedValues(before, after);
    ok = Check(Value(after, kLinType2) == "102" && SaveRequestsSince(*log, &saves) == 1,
               "the second sensor's type follows the first (Pt100), and the frame was asked to save once") &&
         ok;

    before = std::move(after);
    ok = Check(SUCCEEDED(Store(dtm.Get(), kPrimaryValueUnit, ScopedVariant(LONG{1000}).Get())),
               "trans1_PRIMARY_VALUE_UNIT set to 1000 (K)") &&
         ok;
    after = Take(dtm.Get());
    ShowChangedValues(before, after);
    const std::size_t unitSaves = SaveRequestsSince(*log, &saves);
    DemoLine("    the DTM asked the frame to save " + std::to_string(unitSaves) + " time(s)");
    ok = Check(Value(after, kLowerSensorLimit1) == "73.15" && Value(after, kUpperSensorLimit1) == "1123.15" &&
                   unitSaves == 1,
               "the sensor limits stand in K, converted once") &&
         ok;

    before = std::move(after);
    ok = Check(SUCCEEDED(Store(dtm.Get(), kSensorMeasType, ScopedVariant(LONG{0}).Get())),
               "trans1_SENSOR_MEAS_TYPE set to 0 (sensor 1; sensor 2 in use)") &&
         ok;
    after = Take(dtm.Get());
    ShowChangedValues(before, after);
    ok = Check(ShowMadeAvailable(before, after) > 0, "the second sensor's parameters are available") && ok;
    const std::string channels = EnumerationTexts(dtm.Get(), kFunc1Channel);
    DemoLine("    func1_CHANNEL offers " + channels);
    ok = Check(channels.find("284;Sensor 2 Value") != std::string::npos, "an AI block may take sensor 2") && ok;

    ok = ShowProjectConfiguredTwice(dtm.Get(), container.Get()) && ok;
    ReleaseDtm(dtm.Get());
    const auto calls = log->Calls();
    context.recordedElsewhere.insert(context.recordedElsewhere.end(), calls.begin(), calls.end());
    return ok;
}

}  // namespace frame
