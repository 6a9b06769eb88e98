#include "lib/demo_dtm.h"

#include "interfaces/IDtm.h"
#include "interfaces/IStateControl.h"
#include "lib/dtm_life.h"
#include "lib/frame_session.h"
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
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuietMs, QS_ALLINPUT) == WAIT_TIMEOUT)
            return;
    }
}

DemoDtm::DemoDtm(std::u16string systemTag, std::shared_ptr<FrameProject> project, std::shared_ptr<CallLog> log)
    : tag_(std::move(systemTag)), project_(std::move(project)), log_(std::move(log))
{
    FrameSettings settings = FrameSession::DefaultSettings();
    settings.project = project_;
    settings.userInterfaces = host_;
    ComObject<FrameContainer>* container = nullptr;
    if (FAILED(ComObject<FrameContainer>::CreateInstance(&container, log_, settings)))
        return;
    container_ = container;
    containerRef_.Attach(static_cast<IFdtContainer*>(container));
    created_ = CreateDtmByProgId(kDtmProgId, &dtm_);
    if (SUCCEEDED(created_))
        project_->Add(tag_, dtm_.Get());
}

DemoDtm::~DemoDtm()
{
    host_->CloseAll();
    if (dtm_ != nullptr) {
        if (auto fdt = As<IDtm>()) {
            VARIANT_BOOL released = VARIANT_FALSE;
            fdt->PrepareToRelease(&released);
        }
        project_->Remove(tag_);
        dtm_.Reset();
    }
    DispatchUntilQuiet();
}

LONG DemoDtm::State() const
{
    LONG state = -1;
    if (auto control = As<IStateControl>())
        control->GetState(&state);
    return state;
}

HRESULT DemoDtm::Configure(const std::u16string& role)
{
    auto persist = As<IPersistStreamInit>();
    auto fdt = As<IDtm>();
    if (persist == nullptr || fdt == nullptr)
        return E_NOINTERFACE;
    HRESULT hr = persist->InitNew();
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (SUCCEEDED(hr))
        hr = fdt->Environment(ScopedBstr(tag_), containerRef_.Get(), &ok);
    if (hr == S_OK && ok == VARIANT_TRUE)
        hr = fdt->InitNew(ScopedBstr(DeviceTypeOfDtm(dtm_.Get(), *container_)), &ok);
    if (hr == S_OK && ok == VARIANT_TRUE)
        hr = fdt->Config(ScopedBstr(UserInformationDocument(role)), &ok);
    DispatchUntilQuiet();
    if (FAILED(hr))
        return hr;
    return ok == VARIANT_TRUE && State() == 8 ? S_OK : S_FALSE;
}

}  // namespace frame
