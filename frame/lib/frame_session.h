// The stand-in frame's handling of one DTM module: it registers the module as a frame's
// installer does (loading it and calling DllRegisterServer), creates the DTM by ProgID
// through CoCreateInstance, asks it for its FDT interfaces and releases it. The frame's
// container records what the DTM calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/call_log.h"
#include "lib/dpv1_channel.h"
#include "lib/frame_container.h"
#include "lib/frame_paths.h"
#include "lib/k7140_transmitter.h"
#include "platform/com/com_ptr.h"

namespace frame {

// The ProgID under which the K71.40 DTM registers itself.
inline constexpr char16_t kDtmProgId[] = u"NORVEL_K7140.NORVEL_K7140_Rev001.1";

struct InterfaceAnswer {
    const char* name;
    IID iid;
    bool expected;   // whether an FDT frame may count on the DTM answering it
    HRESULT result;  // what QueryInterface answered
};

class FrameSession {
public:
    // Joins the calling thread to COM as a single-threaded apartment for the session's life.
    explicit FrameSession(std::string modulePath = ModulePath(), FrameSettings settings = DefaultSettings());
    ~FrameSession();
    FrameSession(const FrameSession&) = delete;
    FrameSession& operator=(const FrameSession&) = delete;

    static FrameSettings DefaultSettings();

    const std::string& ModuleFile() const { return modulePath_; }

    // The module's DllRegisterServer / DllUnregisterServer, and the same of the frame's own
    // channel components beside it; CO_E_DLLNOTFOUND when the module does not load,
    // CO_E_ERRORINDLL when it lacks the entry point.
    HRESULT RegisterModule();
    HRESULT UnregisterModule();
    // The module's DllCanUnloadNow (S_FALSE while the frame holds any of its objects).
    HRESULT ModuleCanUnloadNow();

    // CLSIDFromProgID, then CoCreateInstance; keeps the DTM's IUnknown.
    HRESULT CreateDtm(const std::u16string& progId, CLSID* clsid = nullptr);
    IUnknown* Dtm() const { return dtm_.Get(); }
    // QueryInterface for each FDT interface of a DTM, and for the two it must refuse.
    std::vector<InterfaceAnswer> QueryFdtInterfaces();
    void ReleaseDtm();

    // Lays a simulated K71.40 out from a DTM's records (the session's DTM when none is given)
    // and puts the frame's DP-V1 channel in front of it: the channel the frame hands its DTMs
    // through IDtm::SetCommunication. problems, when given, receives the records left out.
    HRESULT MakeChannel(const TransmitterOptions& options = {}, IUnknown* dtm = nullptr,
                        std::vector<std::string>* problems = nullptr);
    Dpv1Channel* Channel() const { return channel_.Get(); }
    SimulatedTransmitter* Transmitter() const { return channel_ ? &channel_->Transmitter() : nullptr; }

    // The frame's container of the DTM (with its event sink and dialog).
    IFdtContainer* Container() const { return container_.Get(); }
    // The same container as the frame's own object: it checks the documents the DTM returns.
    FrameContainer& Frame() const { return *frame_; }
    // The session's project: the DTM under the system tag it was given, while it has one.
    FrameProject& Project() const { return *project_; }
    const std::shared_ptr<CallLog>& Log() const { return log_; }

private:
    HRESULT CallModule(const char* entryPoint);

    std::string modulePath_;
    HRESULT joined_ = E_FAIL;
    void* module_ = nullptr;
    std::shared_ptr<CallLog> log_;
    std::shared_ptr<FrameProject> project_;
    ComPtr<IFdtContainer> container_;
    FrameContainer* frame_ = nullptr;
    ComPtr<ComObject<Dpv1Channel>> channel_;
    ComPtr<IUnknown> dtm_;
};

// CLSIDFromProgID, then CoCreateInstance of a new DTM, as IUnknown.
HRESULT CreateDtmByProgId(const std::u16string& progId, ComPtr<IUnknown>* dtm, CLSID* clsid = nullptr);

// "0x80004002" and, for the codes a frame meets, their names.
std::string HresultText(HRESULT hr);
std::string GuidText(REFGUID guid);

}  // namespace frame
