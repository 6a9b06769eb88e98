#include "lib/project_demo.h"

#include <cstdio>
#include <filesystem>

#include "interfaces/IDtm.h"
#include "lib/project_file.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/persist/persist.h"
#include "platform/registry/registry_store.h"

namespace frame {
namespace {

// The device type and the user the frame hands the DTM.
constexpr char16_t kDeviceType[] =
    u"<FDT xmlns=\"x-schema:DTMInitSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    u"<fdt:DtmDeviceType deviceTypeId=\"NORVEL_K7140\" deviceTypeInformation=\"K71.40 PA\" readAccess=\"1\" "
    u"writeAccess=\"1\"/></FDT>";
constexpr char16_t kUserInformation[] =
    u"<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\">"
    u"<FDTUserInformation userLevel=\"planningEngineer\" userName=\"project demo\"/></FDT>";
constexpr char16_t kSystemTag[] = u"K7140 project demo";

void Say(const std::string& text) { std::printf("%s\n", text.c_str()); }

bool Step(const std::string& what, HRESULT hr, bool ok = true)
{
    const bool done = hr == S_OK && ok;
    Say((done ? "  ok    " : "  FAILED ") + what + ": " + HresultText(hr) + (ok ? "" : ", answered FALSE"));
    return done;
}

}  // namespace

HRESULT NewDtm(ComPtr<IUnknown>* dtm)
{
    return CreateDtmByProgId(kDtmProgId, dtm);
}

bool PrepareNewDtm(IFdtContainer* container, IUnknown* dtm, const char16_t* systemTag)
{
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IDtm> fdt;
    if (!Step("the DTM is persistent", dtm->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()))) ||
        !Step("the DTM is an FDT DTM", dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()))))
        return false;
    if (!Step("new data set (IPersistStreamInit::InitNew)", persist->InitNew()))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const ScopedBstr tag(systemTag);
    HRESULT hr = fdt->Environment(tag.Get(), container, &ok);
    if (!Step("environment (IDtm::Environment)", hr, ok == VARIANT_TRUE))
        return false;
    const ScopedBstr deviceType(kDeviceType);
    hr = fdt->InitNew(deviceType.Get(), &ok);
    return Step("device type (IDtm::InitNew)", hr, ok == VARIANT_TRUE);
}

bool ConfigureDtm(IUnknown* dtm)
{
    ComPtr<IDtm> fdt;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()))))
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const ScopedBstr user(kUserInformation);
    const HRESULT hr = fdt->Config(user.Get(), &ok);
    return Step("user role planningEngineer (IDtm::Config)", hr, ok == VARIANT_TRUE);
}

namespace {

// What a frame does with a new DTM before the user works with it.
bool Configure(IFdtContainer* container, IUnknown* dtm)
{
    return PrepareNewDtm(container, dtm, kSystemTag) && ConfigureDtm(dtm);
}

}  // namespace

void ReleaseDtm(IUnknown* dtm)
{
    ComPtr<IDtm> fdt;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()))))
        fdt->PrepareToRelease(&ok);
}

std::string DefaultProjectPath()
{
    const std::filesystem::path registry = registry_detail::RegistryFilePath();
    return (registry.parent_path() / "k7140-demo-project.dtmdata").string();
}

bool ShowProjectRoundTrip(FrameSession&, const std::string& projectPath, std::vector<RecordedCall>* told)
{
    // The project's own container, so that its calls are told here in short.
    auto log = std::make_shared<CallLog>();
    ComPtr<IFdtContainer> container;
    if (!Step("project container made",
               ComObject<FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log,
                                                         FrameSession::DefaultSettings())))
        return false;
    ComPtr<IUnknown> first;
    if (!Step("first DTM created", NewDtm(&first)))
        return false;
    const bool configured = Configure(container.Get(), first.Get());
    if (configured) {
        ULONG changed = 0;
        Step("parameters changed as a user would", ChangePersistedValues(first.Get(), &changed));
        Say("  " + std::to_string(changed) + " persisted parameters hold new values");
    }
    ULONG bytes = 0;
    const bool saved = configured && Step("project saved to " + projectPath, SaveDtmProject(first.Get(), projectPath, &bytes));
    if (saved)
        Say("  the project file holds " + std::to_string(bytes) + " bytes");

    bool agree = false;
    if (saved) {
        ComPtr<IUnknown> second;
        if (Step("second DTM created", NewDtm(&second)) &&
            Step("project loaded into it (IPersistStreamInit::Load)", LoadDtmProject(second.Get(), projectPath))) {
            ValueComparison comparison;
            if (Step("values of the two DTMs compared", ComparePersistedValues(first.Get(), second.Get(), &comparison))) {
                agree = comparison.differing.empty() && comparison.compared > 0;
                Say("  " + std::to_string(comparison.compared) + " persisted values compared, " +
                    std::to_string(comparison.differing.size()) + " differ" + (agree ? ": the values agree" : ""));
                for (ULONG id : comparison.differing)
                    Say("    parameter " + std::to_string(id) + " differs");
            }
        }
        if (second)
            ReleaseDtm(second.Get());
    }
    ReleaseDtm(first.Get());
    const auto changes = log->CallsOf("OnParameterChanged");
    Say("  the DTM asked the frame to save its data set " + std::to_string(log->CallsOf("SaveRequest").size()) +
        " time(s) and sent " + std::to_string(changes.size()) + " change document(s)");
    for (const RecordedCall& change : changes)
        if (change.arguments.size() > 1)
            Say("    a change document of " + std::to_string(change.arguments[1].size()) + " characters" +
                (change.documentError.empty() ? ", valid" : ", INVALID: " + change.documentError));
    if (told != nullptr)
        *told = log->Calls();
    return agree;
}

}  // namespace frame
