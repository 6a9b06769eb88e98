// A DTM of the registered module as a frame holds one for a device: created by ProgID with a
// container of its own, taken to state 8 (configured) with a user role, and asked for its
// FDT parameter document, which the frame checks against its schema folder. When the
// settings name the frame's project, the DTM is in it under its system tag; when they name a
// user-interface host, its user interfaces open there. Released when it goes (its user
// interfaces closed first).
#pragma once

#include <memory>
#include <string>

#include "lib/call_log.h"
#include "lib/frame_container.h"
#include "platform/com/com_ptr.h"
#include "platform/system/system.h"

namespace frame {

// Dispatches the frame's messages until none has come for a while: the DTM's worker has
// then told the frame what it had to.
void DispatchUntilQuiet();
// Until the condition holds, or for 20 s, far longer than any work of the DTM's takes (a
// count of quiet spells could run out before slow work ended on a busy machine).
template <class Condition>
bool DispatchUntil(Condition condition, DWORD timeoutMs = 20000)
{
    const DWORD start = GetTickCount();
    while (!condition() && GetTickCount() - start < timeoutMs)
        DispatchUntilQuiet();
    return condition();
}

class ConfiguredDtm {
public:
    // systemTag and role as the frame hands them to Environment and Config.
    ConfiguredDtm(const std::u16string& systemTag, const std::u16string& role, FrameSettings settings);
    // The same for a DTM the caller made (a test's DTM with shorter time-outs, say); a null
    // one is created by ProgID.
    ConfiguredDtm(ComPtr<IUnknown> dtm, const std::u16string& systemTag, const std::u16string& role,
                  FrameSettings settings);
    ~ConfiguredDtm();
    ConfiguredDtm(const ConfiguredDtm&) = delete;
    ConfiguredDtm& operator=(const ConfiguredDtm&) = delete;

    // S_OK when the DTM reached state 8; else the first failure on the way (E_FAIL for FALSE).
    HRESULT Configured() const { return configured_; }
    IUnknown* Dtm() const { return dtm_.Get(); }
    FrameSettings& Settings() { return container_->Settings(); }
    const std::shared_ptr<CallLog>& Log() const { return log_; }
    // The DTM's container, which also checks the documents the DTM returns.
    FrameContainer& Frame() { return *container_; }
    const std::u16string& Tag() const { return tag_; }
    // The DTM's state, -1 when it does not tell it.
    LONG State() const;
    template <class Interface>
    ComPtr<Interface> As() const
    {
        ComPtr<Interface> result;
        if (dtm_ != nullptr)
            dtm_->QueryInterface(IID_PPV_ARGS(result.GetAddressOf()));
        return result;
    }

    // IDtmParameter::GetParameters; the answer is recorded in the log as a document the DTM
    // handed the frame, with the outcome of its check.
    HRESULT GetParameters(std::u16string* document);
    // IDtmParameter::SetParameters with the document.
    HRESULT SetParameters(const std::u16string& document, VARIANT_BOOL* result);

private:
    HRESULT Configure(const std::u16string& systemTag, const std::u16string& role);

    std::u16string tag_;
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    FrameContainer* container_ = nullptr;  // held by containerHolder_
    ComPtr<IFdtContainer> containerHolder_;
    ComPtr<IUnknown> dtm_;
    HRESULT configured_ = E_FAIL;
};

// The frame's default settings with a project (shared when given) and a user-interface host
// of their own, for a DTM whose user interfaces the frame opens.
FrameSettings HostingSettings(std::shared_ptr<FrameProject> project = nullptr);
// The user-interface host of a DTM made with HostingSettings.
UserInterfaceHost& HostOf(ConfiguredDtm& dtm);

}  // namespace frame
