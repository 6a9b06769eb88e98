// A benchmark's DTM online as a frame takes it there. The DTM holds the frame's container, and so
// its worker; IDtm::SetCommunication's auto-connect runs through the worker, and once connected
// the worker checks the device (its identification records, read through the DTM). Until that
// check accepts the device the DTM reaches it for nothing else, so a benchmark serves its
// thread's messages, as the frame's loop does, until then: nothing marks the device accepted
// by hand.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dtm/dtm_members.h"
#include "dtm/dtm_state_part.h"
#include "dtm/quortex_6620_revision_2.h"
#include "frame_channels.h"
#include "inline_transmitter_channel.h"
#include "interfaces/IDtm.h"
#include "interfaces/IStateControl.h"
#include "lib/dtm_life.h"
#include "lib/dtm_online.h"
#include "lib/k7140_transmitter.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/persist/persist.h"
#include "platform/system/system.h"
#include "quiet_frame.h"

namespace bench {

// The DTM with its members open to the benchmark, which reads them and sets none of the
// device check's.
class InspectableDtm : public k7140::Quortex_6620_Revision_2 {
public:
    k7140::DtmMembers& M() { return Members(); }
};

// Dispatches the calling thread's messages (so that the worker's calls into the DTM are served)
// until condition() holds; false when timeoutMs pass first, which only ends a hang.
template <class Condition>
bool ServeMessagesUntil(Condition condition, DWORD timeoutMs = 20000)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

inline LONG StateOf(IUnknown* dtm)
{
    ComPtr<IStateControl> control;
    LONG state = -1;
    if (SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(control.GetAddressOf()))))
        control->GetState(&state);
    return state;
}

// A configured DTM (state 8) online with the channel and the device accepted by the DTM's own
// check: null when it got there, else why not. `members` are the DTM's, for its verdict; a
// verdict against the device ends the wait at once.
inline const char* GoOnline(IUnknown* dtm, IUnknown* channel, const k7140::DtmMembers& members)
{
    ComPtr<IDtm> fdt;
    VARIANT_BOOL result = VARIANT_FALSE;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()))) ||
        fdt->SetCommunication(channel, &result) != S_OK || result != VARIANT_TRUE)
        return "the DTM refused the channel";
    if (!ServeMessagesUntil([&] { return k7140::OnlineWithAcceptedDevice(members) || members.wrongDeviceFound; }))
        return "the DTM was not online with a verdict of its device check in time";
    return members.wrongDeviceFound ? "the DTM's device check refused the device" : nullptr;
}

// Back to state 8 as a frame takes it: PrepareToReleaseCommunication, whose disconnect runs
// through the worker, then ReleaseCommunication; false when the DTM did not get there.
inline bool GoOffline(IUnknown* dtm)
{
    ComPtr<IDtm> fdt;
    VARIANT_BOOL result = VARIANT_FALSE;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(fdt.GetAddressOf()))) ||
        fdt->PrepareToReleaseCommunication(&result) != S_OK || result != VARIANT_TRUE ||
        !ServeMessagesUntil([&] { return StateOf(dtm) == k7140::kStateCommunicationSet; }))
        return false;
    return fdt->ReleaseCommunication(&result) == S_OK && result == VARIANT_TRUE;
}

// A DTM configured by a planning engineer in a quiet frame of its own, with the simulated
// K71.40 behind an inline channel, and online with the device accepted; offline and released
// again when it goes. `setUp` changes the device before the DTM connects.
class OnlineDtm {
public:
    explicit OnlineDtm(const std::u16string& tag,
                       const std::function<void(frame::SimulatedTransmitter&)>& setUp = nullptr)
    {
        UseFrameChannels();  // a new data set makes its channel store from them
        ComObject<InspectableDtm>* dtm = nullptr;
        ComObject<QuietFrame>* frame = nullptr;
        ComObject<bench_channel::InlineTransmitterChannel>* channel = nullptr;
        if (SUCCEEDED(ComObject<InspectableDtm>::CreateInstance(&dtm)))
            fdt_.Attach(static_cast<IDtm*>(dtm));
        if (SUCCEEDED(ComObject<QuietFrame>::CreateInstance(&frame)))
            container_.Attach(static_cast<IFdtContainer*>(frame));
        if (SUCCEEDED(ComObject<bench_channel::InlineTransmitterChannel>::CreateInstance(&channel)))
            channelHolder_.Attach(static_cast<IFdtCommunication*>(channel));
        if (fdt_ == nullptr || container_ == nullptr || channelHolder_ == nullptr) {
            failure_ = "the DTM, its frame or its channel was not created";
            return;
        }
        dtm_ = dtm;
        frame_ = frame;
        channel_ = channel;
        if (!Configure(tag)) {
            failure_ = "the DTM was not configured";
            return;
        }
        if (FAILED(frame::BuildK7140Transmitter(fdt_.Get(), {}, &channel->transmitter))) {
            failure_ = "the transmitter could not be laid out";
            return;
        }
        if (setUp)
            setUp(*channel->transmitter);
        if (FAILED(frame::GiveStationAddress(fdt_.Get(), channel->transmitter->StationAddress()))) {
            failure_ = "the DTM did not take the station address";
            return;
        }
        failure_ = GoOnline(fdt_.Get(), channelHolder_.Get(), dtm->M());
    }
    ~OnlineDtm()
    {
        // A DTM that has the channel goes offline and gives it back, whether or not its device
        // was accepted: a connection left open keeps the channel and the DTM holding each other.
        if (fdt_ != nullptr && StateOf(fdt_.Get()) >= k7140::kStateCommunicationSet)
            GoOffline(fdt_.Get());
        if (channel_ != nullptr)
            channel_->callback.Reset();
        if (fdt_ != nullptr) {
            VARIANT_BOOL released = VARIANT_FALSE;
            fdt_->PrepareToRelease(&released);  // the worker ends
        }
        fdt_.Reset();
        container_.Reset();
        channelHolder_.Reset();
    }
    OnlineDtm(const OnlineDtm&) = delete;
    OnlineDtm& operator=(const OnlineDtm&) = delete;

    // Null once online; else what went wrong, for the benchmark's error.
    const char* Failure() const { return failure_; }
    InspectableDtm& Dtm() { return *dtm_; }
    QuietFrame& Frame() { return *frame_; }
    bench_channel::InlineTransmitterChannel& Channel() { return *channel_; }

private:
    // A new data set, Environment with the frame, the device type, the user role: state 8.
    bool Configure(const std::u16string& tag)
    {
        ComPtr<IPersistStreamInit> persist;
        VARIANT_BOOL ok = VARIANT_FALSE;
        const ScopedBstr systemTag(tag), type(frame::kK7140DeviceType),
            user(frame::UserInformationDocument(u"planningEngineer"));
        return SUCCEEDED(fdt_.As(&persist)) && persist->InitNew() == S_OK &&
               fdt_->Environment(systemTag.Get(), container_.Get(), &ok) == S_OK && ok == VARIANT_TRUE &&
               fdt_->InitNew(type.Get(), &ok) == S_OK && ok == VARIANT_TRUE &&
               fdt_->Config(user.Get(), &ok) == S_OK && ok == VARIANT_TRUE;
    }

    const char* failure_ = nullptr;
    ComPtr<IDtm> fdt_;
    ComPtr<IFdtContainer> container_;
    ComPtr<IFdtCommunication> channelHolder_;
    InspectableDtm* dtm_ = nullptr;  // held by fdt_
    QuietFrame* frame_ = nullptr;    // held by container_
    bench_channel::InlineTransmitterChannel* channel_ = nullptr;  // held by channelHolder_
};

}  // namespace bench
