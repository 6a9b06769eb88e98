// A DTM of the module with a frame container of its own, for one step of the demonstration:
// the container knows the frame's project (the DTMs by system tag), hosts the DTM's user
// interfaces and answers the user's dialog as its settings say.
#pragma once

#include <memory>
#include <string>

#include "lib/call_log.h"
#include "lib/frame_container.h"
#include "lib/frame_project.h"
#include "lib/user_interface_host.h"
#include "platform/com/com_ptr.h"

namespace frame {

class DemoDtm {
public:
    // Creates the DTM by the module's ProgID; project may be shared with other DTMs.
    DemoDtm(std::u16string systemTag, std::shared_ptr<FrameProject> project = std::make_shared<FrameProject>(),
            std::shared_ptr<CallLog> log = std::make_shared<CallLog>());
    // Closes its user interfaces, releases the DTM (PrepareToRelease when it is still in use).
    ~DemoDtm();
    DemoDtm(const DemoDtm&) = delete;
    DemoDtm& operator=(const DemoDtm&) = delete;

    // A new data set, Environment, InitNew with the device type and Config with the role:
    // S_OK when the DTM reached state 8.
    HRESULT Configure(const std::u16string& role = u"planningEngineer");

    template <class Interface>
    ComPtr<Interface> As() const
    {
        ComPtr<Interface> result;
        if (dtm_ != nullptr)
            dtm_->QueryInterface(IID_PPV_ARGS(result.GetAddressOf()));
        return result;
    }
    IUnknown* Dtm() const { return dtm_.Get(); }
    HRESULT Created() const { return created_; }
    LONG State() const;
    const std::u16string& Tag() const { return tag_; }
    // The DTM's container: its settings may change between calls, and it checks the documents
    // the DTM returns.
    FrameContainer& Frame() { return *container_; }
    IFdtContainer* Container() const { return containerRef_.Get(); }
    const std::shared_ptr<CallLog>& Log() const { return log_; }
    UserInterfaceHost& Host() { return *host_; }

private:
    std::u16string tag_;
    std::shared_ptr<FrameProject> project_;
    std::shared_ptr<CallLog> log_;
    std::shared_ptr<UserInterfaceHost> host_ = std::make_shared<UserInterfaceHost>();
    ComPtr<IFdtContainer> containerRef_;
    FrameContainer* container_ = nullptr;
    ComPtr<IUnknown> dtm_;
    HRESULT created_ = E_FAIL;
};

// Dispatches the frame's messages until none has come for a while: the DTM's worker has
// then told the frame what it had to.
void DispatchUntilQuiet();

}  // namespace frame
