#include "lib/configured_dtm.h"

#include "interfaces/IDtm.h"
#include "interfaces/IDtmParameter.h"
#include "interfaces/IStateControl.h"
#include "lib/dtm_life.h"
#include "lib/frame_project.h"
#include "lib/frame_session.h"
#include "lib/user_interface_host.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/class_creation.h"
#include "platform/persist/persist.h"
#include "platform/system/system.h"

namespace frame {

void DispatchUntilQuiet()
{
    constexpr DWORD kQuietMs = 50;
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // A wait that could not be made (the thread's first, for want of memory) finds it quiet.
        const DWORD waited = MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuietMs, QS_ALLINPUT);
        if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED)
            return;
    }
}

ConfiguredDtm::ConfiguredDtm(const std::u16string& systemTag, const std::u16string& role, FrameSettings settings)
    : ConfiguredDtm(nullptr, systemTag, role, std::move(settings))
{
}

ConfiguredDtm::ConfiguredDtm(ComPtr<IUnknown> dtm, const std::u16string& systemTag, const std::u16string& role,
                             FrameSettings settings)
    : tag_(systemTag), dtm_(std::move(dtm))
{
    ComObject<FrameContainer>* container = nullptr;
    configured_ = ComObject<FrameContainer>::CreateInstance(&container, log_, std::move(settings));
    if (FAILED(configured_))
        return;
    container_ = container;
    containerHolder_.Attach(static_cast<IFdtContainer*>(container));
    configured_ = Configure(systemTag, role);
    DispatchUntilQuiet();
}

ConfiguredDtm::~ConfiguredDtm()
{
    if (container_ != nullptr && container_->Settings().userInterfaces != nullptr)
        container_->Settings().userInterfaces->CloseAll();
    ComPtr<IDtm> fdt;
    if (dtm_ && SUCCEEDED(dtm_->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf())))) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        fdt->PrepareToRelease(&ok);
    }
    fdt.Reset();
    if (container_ != nullptr && container_->Settings().project != nullptr)
        container_->Settings().project->Remove(tag_);
    dtm_.Reset();
    DispatchUntilQuiet();
}

LONG ConfiguredDtm::State() const
{
    LONG state = -1;
    if (auto control = As<IStateControl>())
        control->GetState(&state);
    return state;
}

HRESULT ConfiguredDtm::Configure(const std::u16string& systemTag, const std::u16string& role)
{
    HRESULT hr = dtm_ ? S_OK : CreateDtmByProgId(kDtmProgId, &dtm_);
    if (SUCCEEDED(hr) && container_->Settings().project != nullptr)
        container_->Settings().project->Add(systemTag, dtm_.Get());
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IDtm> fdt;
    if (SUCCEEDED(hr))
        hr = dtm_->QueryInterface(IID_PPV_ARGS(persist.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = dtm_->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()));
    if (SUCCEEDED(hr))
        hr = persist->InitNew();
    VARIANT_BOOL ok = VARIANT_TRUE;
    const ScopedBstr tag(systemTag), deviceType(kK7140DeviceType), user(UserInformationDocument(role));
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE)
        hr = fdt->Environment(tag.Get(), containerHolder_.Get(), &ok);
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE)
        hr = fdt->InitNew(deviceType.Get(), &ok);
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE)
        hr = fdt->Config(user.Get(), &ok);
    return FAILED(hr) ? hr : (ok == VARIANT_TRUE ? S_OK : E_FAIL);
}

HRESULT ConfiguredDtm::GetParameters(std::u16string* document)
{
    ComPtr<IDtmParameter> parameters;
    HRESULT hr = dtm_ ? dtm_->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf())) : E_FAIL;
    if (FAILED(hr))
        return hr;
    ScopedBstr text;
    hr = parameters->GetParameters(nullptr, text.Receive());
    document->assign(text.View());
    if (text.Get() != nullptr)
        container_->CheckReturnedDocument("IDtmParameter", "GetParameters", text.Get());
    return hr;
}

HRESULT ConfiguredDtm::SetParameters(const std::u16string& document, VARIANT_BOOL* result)
{
    ComPtr<IDtmParameter> parameters;
    HRESULT hr = dtm_ ? dtm_->QueryInterface(IID_PPV_ARGS(parameters.GetAddressOf())) : E_FAIL;
    if (FAILED(hr))
        return hr;
    const ScopedBstr text(document);
    hr = parameters->SetParameters(nullptr, text.Get(), result);
    DispatchUntilQuiet();
    return hr;
}

FrameSettings HostingSettings(std::shared_ptr<FrameProject> project)
{
    FrameSettings settings = FrameSession::DefaultSettings();
    settings.project = project != nullptr ? std::move(project) : std::make_shared<FrameProject>();
    settings.userInterfaces = std::make_shared<UserInterfaceHost>();
    return settings;
}

UserInterfaceHost& HostOf(ConfiguredDtm& dtm)
{
    return *dtm.Settings().userInterfaces;
}

}  // namespace frame
