#include "lib/frame_session.h"

#include <dlfcn.h>

#include <cstdio>

#include "interfaces/IDtm.h"
#include "lib/channel_components.h"
#include "interfaces/IDtmActiveXInformation.h"
#include "interfaces/IDtmApplication.h"
#include "interfaces/IDtmChannel.h"
#include "interfaces/IDtmDiagnosis.h"
#include "interfaces/IDtmDocumentation.h"
#include "interfaces/IDtmImportExport.h"
#include "interfaces/IDtmInformation.h"
#include "interfaces/IDtmOnlineDiagnosis.h"
#include "interfaces/IDtmOnlineParameter.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IFdtCommunicationEvents.h"
#include "interfaces/IFdtEvents.h"
#include "lib/frame_project.h"
#include "platform/automation/code_page.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_init.h"

namespace frame {

namespace {

struct FdtInterface {
    const char* name;
    const IID* iid;
    bool expected;
};

// What a frame asks a DTM for; a K71.40 DTM keeps the online diagnosis and the
// application interface to itself.
constexpr FdtInterface kFdtInterfaces[] = {
    {"IDtm", &IID_IDtm, true},
    {"IDtmInformation", &IID_IDtmInformation, true},
    {"IDtmParameter", &IID_IDtmParameter, true},
    {"IDtmOnlineParameter", &IID_IDtmOnlineParameter, true},
    {"IDtmDiagnosis", &IID_IDtmDiagnosis, true},
    {"IDtmImportExport", &IID_IDtmImportExport, true},
    {"IDtmChannel", &IID_IDtmChannel, true},
    {"IDtmActiveXInformation", &IID_IDtmActiveXInformation, true},
    {"IDtmDocumentation", &IID_IDtmDocumentation, true},
    {"IFdtEvents", &IID_IFdtEvents, true},
    {"IFdtCommunicationEvents", &IID_IFdtCommunicationEvents, true},
    {"IDtmOnlineDiagnosis", &IID_IDtmOnlineDiagnosis, false},
    {"IDtmApplication", &IID_IDtmApplication, false},
};

}  // namespace

FrameSession::FrameSession(std::string modulePath, FrameSettings settings)
    : modulePath_(std::move(modulePath)), log_(std::make_shared<CallLog>())
{
    joined_ = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    project_ = settings.project != nullptr ? settings.project : std::make_shared<FrameProject>();
    settings.project = project_;
    ComObject<FrameContainer>* container = nullptr;
    if (SUCCEEDED(ComObject<FrameContainer>::CreateInstance(&container, log_, std::move(settings)))) {
        frame_ = container;
        container_.Attach(static_cast<IFdtContainer*>(container));
    }
}

FrameSession::~FrameSession()
{
    // The channel keeps its connections' callbacks, which are the DTMs.
    if (channel_)
        channel_->CloseAll();
    channel_.Reset();
    dtm_.Reset();
    container_.Reset();
    if (module_ != nullptr)
        ::dlclose(module_);
    CoFreeUnusedLibraries();
    if (SUCCEEDED(joined_))
        CoUninitialize();
}

FrameSettings FrameSession::DefaultSettings()
{
    FrameSettings settings;
    settings.schemaPath = Utf8ToWide(SchemaDirectory() + "/");
    return settings;
}

HRESULT FrameSession::CallModule(const char* entryPoint)
{
    if (module_ == nullptr) {
        module_ = ::dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module_ == nullptr)
            return CO_E_DLLNOTFOUND;
    }
    auto function = reinterpret_cast<HRESULT (*)()>(::dlsym(module_, entryPoint));
    return function == nullptr ? CO_E_ERRORINDLL : function();
}

HRESULT FrameSession::RegisterModule()
{
    const HRESULT hr = CallModule("DllRegisterServer");
    // The frame's own channel components go beside the DTM's module.
    return FAILED(hr) ? hr : RegisterChannelComponents();
}

HRESULT FrameSession::UnregisterModule()
{
    UnregisterChannelComponents();
    return CallModule("DllUnregisterServer");
}

HRESULT FrameSession::ModuleCanUnloadNow()
{
    return CallModule("DllCanUnloadNow");
}

HRESULT FrameSession::CreateDtm(const std::u16string& progId, CLSID* clsid)
{
    return CreateDtmByProgId(progId, &dtm_, clsid);
}

HRESULT CreateDtmByProgId(const std::u16string& progId, ComPtr<IUnknown>* dtm, CLSID* clsid)
{
    CLSID found{};
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &found);
    if (clsid != nullptr)
        *clsid = found;
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(found, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(dtm->ReleaseAndGetAddressOf()));
}

std::vector<InterfaceAnswer> FrameSession::QueryFdtInterfaces()
{
    std::vector<InterfaceAnswer> answers;
    for (const FdtInterface& itf : kFdtInterfaces) {
        HRESULT hr = E_POINTER;
        if (dtm_) {
            void* object = nullptr;
            hr = dtm_->QueryInterface(*itf.iid, &object);
            if (SUCCEEDED(hr))
                static_cast<IUnknown*>(object)->Release();
        }
        answers.push_back({itf.name, *itf.iid, itf.expected, hr});
    }
    return answers;
}

HRESULT FrameSession::MakeChannel(const TransmitterOptions& options, IUnknown* dtm, std::vector<std::string>* problems)
{
    std::shared_ptr<SimulatedTransmitter> transmitter;
    HRESULT hr = BuildK7140Transmitter(dtm != nullptr ? dtm : dtm_.Get(), options, &transmitter, problems);
    if (FAILED(hr))
        return hr;
    if (channel_)
        channel_->CloseAll();
    return CreateDpv1Channel(std::move(transmitter), &channel_);
}

void FrameSession::ReleaseDtm()
{
    dtm_.Reset();
}

std::string HresultText(HRESULT hr)
{
    struct Known {
        HRESULT hr;
        const char* name;
    };
    static constexpr Known known[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_NOINTERFACE, "E_NOINTERFACE"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_FAIL, "E_FAIL"},
        {E_POINTER, "E_POINTER"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
        {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
        {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
        {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    };
    char text[32];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
    for (const Known& k : known)
        if (k.hr == hr)
            return std::string(k.name) + " (" + text + ")";
    return text;
}

std::string GuidText(REFGUID guid)
{
    OLECHAR text[39];
    StringFromGUID2(guid, text, 39);
    return WideToUtf8(text);
}

}  // namespace frame
