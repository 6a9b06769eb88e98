#include "lib/user_interface_host.h"

#include "interfaces/IDtmActiveXInformation.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/com/class_factory_base.h"
#include "platform/com/guid.h"
#include "platform/ui/ole_control.h"

namespace frame {
namespace {

// The stand-in's class object, registered with the process only while one is created.
class StandInFactory final : public ClassFactoryBase {
public:
    explicit StandInFactory(StandInSettings settings) : settings_(settings) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        ComPtr<IUnknown> created;
        const HRESULT hr = StandInUserInterface::Create(settings_, created.GetAddressOf());
        return FAILED(hr) ? hr : created->QueryInterface(riid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    StandInSettings settings_;
};

HRESULT CreateStandIn(const StandInSettings& settings, ComPtr<IDtmActiveXControl>* control)
{
    ComPtr<IClassFactory> factory(new StandInFactory(settings));
    DWORD cookie = 0;
    HRESULT hr = CoRegisterClassObject(CLSID_StandInUserInterface, factory.Get(), CLSCTX_INPROC_SERVER,
                                       REGCLS_MULTIPLEUSE, &cookie);
    if (FAILED(hr))
        return hr;
    hr = CoCreateInstance(CLSID_StandInUserInterface, nullptr, CLSCTX_INPROC_SERVER,
                          IID_PPV_ARGS(control->ReleaseAndGetAddressOf()));
    CoRevokeClassObject(cookie);
    return hr;
}

std::u16string NewGuidText()
{
    GUID guid{};
    OLECHAR text[39] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 39) == 0)
        return std::u16string();
    return text;
}

}  // namespace

UserInterfaceHost::~UserInterfaceHost()
{
    CloseAll();
}

std::u16string UserInterfaceHost::FunctionCall(LONG functionId)
{
    return u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
           u"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"" +
           [&] {
               const std::string digits = std::to_string(functionId);
               return std::u16string(digits.begin(), digits.end());
           }() +
           u"\"/></FDT>";
}

OpeningReport UserInterfaceHost::Open(IUnknown* dtm, const std::u16string& functionCall)
{
    OpeningReport report;
    ComPtr<IDtmActiveXInformation> information;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(information.GetAddressOf())))) {
        report.hr = E_NOINTERFACE;
        return report;
    }
    const ScopedBstr call(functionCall);
    ScopedBstr progId;
    report.hr = information->GetActiveXProgId(call.Get(), progId.Receive());
    if (report.hr != S_OK)
        return report;
    return OpenClass(dtm, std::u16string(progId.View()), functionCall);
}

OpeningReport UserInterfaceHost::OpenClass(IUnknown* dtm, const std::u16string& progId,
                                           const std::u16string& functionCall)
{
    OpeningReport report;
    ComPtr<IDtm> fdtDtm;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(fdtDtm.GetAddressOf())))) {
        report.hr = E_NOINTERFACE;
        return report;
    }
    const ScopedBstr call(functionCall);
    report.progId = progId;

    HostedUserInterface hosted;
    hosted.progId = report.progId;
    report.classLookup = CLSIDFromProgID(progId.c_str(), &hosted.clsid);
    if (SUCCEEDED(report.classLookup)) {
        report.hr = CoCreateInstance(hosted.clsid, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(hosted.control.GetAddressOf()));
    } else {
        hosted.standIn = report.standIn = true;
        hosted.clsid = CLSID_StandInUserInterface;
        report.hr = CreateStandIn(standInSettings, &hosted.control);
    }
    if (FAILED(report.hr))
        return report;

    ComPtr<IOleObject> object;
    if (SUCCEEDED(hosted.control.As(&object))) {
        report.hr = Window().Show(hosted.control.Get());
        hosted.inPlace = report.inPlace = true;
        if (FAILED(report.hr)) {
            Window().Remove(hosted.control.Get());
            return report;
        }
    }
    hosted.invokeId = report.invokeId = NewGuidText();
    // Open from here on: the user may close its window while it starts.
    const ComPtr<IDtmActiveXControl> control = hosted.control;
    const std::u16string invokeId = hosted.invokeId;
    open_.push_back(std::move(hosted));
    VARIANT_BOOL initialized = VARIANT_FALSE;
    report.hr = control->Init(ScopedBstr(invokeId), call.Get(), fdtDtm.Get(), &initialized);
    if (SUCCEEDED(report.hr) && initialized != VARIANT_TRUE)
        report.hr = E_FAIL;
    if (SUCCEEDED(report.hr))
        return report;
    // A user interface that could not start is told to end its work before it goes, as one
    // that started; one closed meanwhile has been (or is being) let go already.
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->invokeId != invokeId)
            continue;
        HostedUserInterface failed = std::move(*it);
        open_.erase(it);
        Release(failed);
        break;
    }
    return report;
}

FrameWindow& UserInterfaceHost::Window()
{
    if (window_ == nullptr)
        window_ = std::make_unique<FrameWindow>();
    return *window_;
}

HRESULT UserInterfaceHost::Close(BSTR invokeId, VARIANT_BOOL* closed)
{
    if (closed == nullptr)
        return E_POINTER;
    *closed = VARIANT_FALSE;
    const std::u16string id = invokeId == nullptr ? std::u16string() : std::u16string(invokeId, SysStringLen(invokeId));
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->invokeId != id)
            continue;
        if (refuseClose)
            return S_OK;
        closing_.push_back(std::move(*it));
        open_.erase(it);
        if (closing_.size() == 1)
            Window().Later([this] { ReleaseClosing(); });
        *closed = VARIANT_TRUE;
        return S_OK;
    }
    return S_OK;  // not open here
}

void UserInterfaceHost::Release(HostedUserInterface& hosted)
{
    VARIANT_BOOL released = VARIANT_FALSE;
    hosted.control->PrepareToRelease(&released);
    if (hosted.inPlace)
        Window().Remove(hosted.control.Get());
    hosted.control.Reset();
}

void UserInterfaceHost::ReleaseClosing()
{
    // Out of the list before it is told: its release may reach the frame again.
    while (!closing_.empty()) {
        HostedUserInterface hosted = std::move(closing_.front());
        closing_.erase(closing_.begin());
        Release(hosted);
    }
}

void UserInterfaceHost::CloseAll()
{
    ReleaseClosing();
    while (!open_.empty()) {
        HostedUserInterface hosted = std::move(open_.back());
        open_.pop_back();
        Release(hosted);
    }
}

StandInUserInterface* UserInterfaceHost::StandIn(const std::u16string& invokeId) const
{
    for (const HostedUserInterface& hosted : open_)
        if (hosted.invokeId == invokeId && hosted.standIn)
            return static_cast<StandInUserInterface*>(hosted.control.Get());
    return nullptr;
}

}  // namespace frame
