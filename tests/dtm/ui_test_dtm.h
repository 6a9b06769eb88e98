// A DTM whose function list and user interfaces are under test: the real registry, list and
// broadcasts, with the audit trail, the service commands and the translation recorded or
// faked, in a frame container that hosts its user interfaces (the frame's stand-in).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dtm/quortex_6620_revision_2.h"
#include "dtm/state_test_dtm.h"
#include "lib/frame_container.h"
#include "lib/frame_project.h"
#include "lib/user_interface_host.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "support/pump_until.h"
#include "xml/variant_id.h"

namespace k7140::test {

inline std::u16string TextOf(BSTR text) { return text == nullptr ? u"(null)" : std::u16string(text, SysStringLen(text)); }

class UiTestDtm : public Quortex_6620_Revision_2 {
public:
    DtmMembers& M() { return Members(); }
    std::span<FunctionEntry> Table() { return Functions(); }
    using UserInterfacePart::DtmStateCopy;

    // IAuditTrail::SendFunctionEvent as the DTM calls it: (descriptor, display); then sent.
    std::vector<std::pair<std::u16string, std::u16string>> functionEvents;
    HRESULT SendFunctionEvent(BSTR descriptor, BSTR display) override
    {
        functionEvents.emplace_back(TextOf(descriptor), TextOf(display));
        return Quortex_6620_Revision_2::SendFunctionEvent(descriptor, display);
    }

    // Service commands: (code, data as text), and a hook run as each arrives.
    std::vector<std::pair<ULONG, std::u16string>> serviceCommands;
    std::function<void(ULONG)> onServiceCommand;
    HRESULT ExecuteCommand(VARIANT command, VARIANT data) override
    {
        ULONG code = 0;
        VariantToULong(command, &code);
        serviceCommands.emplace_back(code, data.vt == VT_BSTR ? TextOf(data.bstrVal) : u"");
        if (onServiceCommand)
            onServiceCommand(code);
        return E_NOTIMPL;
    }

    // A translation: node path to text.
    std::map<std::u16string, std::u16string> translations;
    HRESULT GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found) override
    {
        *found = VARIANT_FALSE;
        *text = nullptr;
        const auto it = translations.find(TextOf(path));
        if (it == translations.end())
            return S_OK;
        *text = SysAllocStringLen(it->second.data(), static_cast<UINT>(it->second.size()));
        *found = VARIANT_TRUE;
        return S_OK;
    }
};

// One such DTM with a frame that opens its user interfaces; configured (state 8) by
// Configure(), with the worker running.
struct UiDtm {
    static constexpr const char16_t* kTag = u"TT-UI";

    explicit UiDtm(const std::function<void(frame::FrameSettings&)>& adjust = {}, std::u16string systemTag = kTag,
                   std::shared_ptr<frame::FrameProject> sharedProject = nullptr)
        : tag(std::move(systemTag))
    {
        if (sharedProject != nullptr)
            project = std::move(sharedProject);
        ComObject<UiTestDtm>* object = nullptr;
        ComObject<UiTestDtm>::CreateInstance(&object);
        dtm.Attach(static_cast<IDtm*>(object));
        self = object;
        frame::FrameSettings settings;
        settings.schemaPath = SchemaFolder();
        settings.project = project;
        settings.userInterfaces = host;
        if (adjust)
            adjust(settings);
        ComObject<frame::FrameContainer>::CreateInstance(IID_PPV_ARGS(container.GetAddressOf()), log, settings);
        project->Add(tag, dtm.Get());
    }
    ~UiDtm()
    {
        host->CloseAll();
        project->Remove(tag);
        self->M().worker.StopWorkerThread();
    }
    UiDtm(const UiDtm&) = delete;
    UiDtm& operator=(const UiDtm&) = delete;

    // Environment from a new data set, then the configured state.
    bool Configure(LONG state = 8)
    {
        ComPtr<IStateControl> control;
        dtm->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()));
        control->SetState(4);
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (dtm->Environment(ScopedBstr(tag), container.Get(), &ok) != S_OK || ok != VARIANT_TRUE)
            return false;
        // Through state 7, as every DTM goes: its reports reach the frame from then on.
        control->SetState(7);
        if (state != 7)
            control->SetState(static_cast<ULONG>(state));
        return true;
    }
    template <class Interface>
    ComPtr<Interface> As()
    {
        ComPtr<Interface> result;
        dtm->QueryInterface(IID_PPV_ARGS(result.GetAddressOf()));
        return result;
    }
    // Opens the user interface of a function through the frame, as a frame does.
    frame::OpeningReport Open(LONG functionId)
    {
        return host->Open(dtm.Get(), frame::UserInterfaceHost::FunctionCall(functionId));
    }
    frame::StandInUserInterface* StandIn(const frame::OpeningReport& opened) { return host->StandIn(opened.invokeId); }
    // Dispatches the frame's messages until the views it closed are released (the frame
    // releases them after the message that asked for the close).
    bool Released() { return PumpUntil([&] { return host->Closing() == 0; }); }
    // How many user interfaces are registered with the DTM.
    LONG Registered()
    {
        auto registry = As<IUserInterfaceRegistry>();
        LONG count = 0;
        for (;; ++count) {
            ScopedBstr id, call;
            LONG function = 0, flags = 0;
            ComPtr<IUnknown> ui;
            if (registry->GetRegisteredUserInterface(count, id.Receive(), call.Receive(), &function,
                                                     ui.GetAddressOf(), &flags) != S_OK)
                return count;
        }
    }

    std::u16string tag;
    ComPtr<IDtm> dtm;
    UiTestDtm* self = nullptr;
    std::shared_ptr<frame::CallLog> log = std::make_shared<frame::CallLog>();
    std::shared_ptr<frame::FrameProject> project = std::make_shared<frame::FrameProject>();
    std::shared_ptr<frame::UserInterfaceHost> host = std::make_shared<frame::UserInterfaceHost>();
    ComPtr<IFdtContainer> container;
};

}  // namespace k7140::test
