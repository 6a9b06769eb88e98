// IStateControl: the DTM's state with what entering a state entails, its host notifications,
// and the channel steps of the life cycle.
#include "dtm/diagnostic_reporter.h"
#include "dtm/dtm_state_part.h"
#include "dtm/resource_text.h"
#include "dtm/worker_events.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IDtmChannel.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

// The function that opens the parameterization view, enabled only online.
constexpr LONG kOnlineParameterizeFunction = 149;
// The parameter that says whether the parameterization view is open.
constexpr ULONG kOnlineParamIsOpen = 1104;
constexpr ULONG kCyclicReadTickMs = 100;

// A step of the channel part: its failure is returned and an answer other than TRUE is
// E_UNEXPECTED; a DTM without a channel part has no channels and passes.
HRESULT ChannelStep(IChannelControl* channels, HRESULT (IChannelControl::*step)(VARIANT_BOOL*))
{
    if (channels == nullptr)
        return S_OK;
    VARIANT_BOOL done = VARIANT_FALSE;
    const HRESULT hr = (channels->*step)(&done);
    if (FAILED(hr))
        return hr;
    return done == VARIANT_TRUE ? S_OK : E_UNEXPECTED;
}

}  // namespace

HRESULT DtmStatePart::SetState(ULONG newState)
{
    return ComBoundary([&]() -> HRESULT {
        DtmMembers& m = Members();
        const LONG previous = m.state;
        const LONG state = static_cast<LONG>(newState);
        // Decided and stored in one step: the calls below may let another SetState in, and the
        // state stored last stands; this one then neither publishes nor acts on its own.
        m.state = state;
        // The settled-communication event goes with the state: a wait for it made inside the calls
        // below (the frame's answer to the online notice, served while this call waits for the
        // worker) would otherwise wait for the rest of this call, which waits for that answer.
        if (state == kStateCommunicationSet || state == kStateOnline)
            SetEvent(m.stableCommunication.Get());
        else if (state == kStateGoingOnline || state == kStateGoingOffline)
            ResetEvent(m.stableCommunication.Get());
        const ULONG change = ++m.stateChanges;
        const auto superseded = [&m, change] { return m.stateChanges != change; };
        int online = -1;  // what the frame was told: 1 online, 0 offline
        if (m.frameEvents != nullptr) {
            if (state == kStateOnline && previous != kStateOnline)
                online = 1;
            else if (state != kStateOnline && previous == kStateOnline)
                online = 0;
            if (online >= 0)
                m.worker.SendWorkerEvent(kEventOnlineStateChanged, ScopedVariant(static_cast<ULONG>(online)));
        }
        if (superseded())
            return S_OK;
        PublishState();
        if (superseded())
            return S_OK;
        if (online >= 0 && m.worker.Worker() != nullptr) {
            // The cyclic-read tick runs only while online.
            ScopedVariant period(static_cast<LONG>(online == 1 ? kCyclicReadTickMs : 0));
            m.worker.Worker()->SetTimer(period);
            if (superseded())
                return S_OK;
        }
        if (state == kStateDataComplete) {
            FlushReportBatch(m);
            if (superseded())
                return S_OK;
        }

        ScopedVariant viewOpen;
        if (auto access = Query<IParameterAccess2>())
            access->GetParameterValue(kOnlineParamIsOpen, viewOpen.Receive());
        if (auto services = Query<IUserInterfaceServices>()) {
            if (state == kStateConfigured)
                services->EnableFunction(kOnlineParameterizeFunction, FALSE);
            // Offered again online unless its view is open; otherwise left as it is.
            if (!superseded() && state == kStateOnline && previous != kStateOnline && viewOpen.Get().boolVal == 0)
                services->EnableFunction(kOnlineParameterizeFunction, TRUE);
            if (!superseded() && state != kStateOnline && previous == kStateOnline)
                services->EnableFunction(kOnlineParameterizeFunction, FALSE);
        }
        return S_OK;
    });
}

HRESULT DtmStatePart::GetState(LONG* state)
{
    return ComBoundary([&]() -> HRESULT {
        if (state == nullptr)
            return E_INVALIDARG;
        *state = Members().state;
        return S_OK;
    }, state);
}

HRESULT DtmStatePart::NotifyAllVariant(VARIANT code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG value = 0;
        const HRESULT hr = VariantToULong(code, &value);
        return FAILED(hr) ? hr : NotifyAll(value, data);
    });
}

HRESULT DtmStatePart::GetLanguage(LONG* lcid)
{
    return ComBoundary([&]() -> HRESULT {
        if (lcid == nullptr)
            return E_INVALIDARG;
        *lcid = Members().language;
        return S_OK;
    }, lcid);
}

HRESULT DtmStatePart::GetSystemTag(BSTR* tag)
{
    return ComBoundary([&]() -> HRESULT {
        if (tag == nullptr)
            return E_INVALIDARG;
        *tag = nullptr;
        const auto& systemTag = Members().systemTag;
        if (!systemTag)
            return S_OK;
        *tag = SysAllocStringLen(systemTag->data(), static_cast<UINT>(systemTag->size()));
        return *tag != nullptr ? S_OK : E_OUTOFMEMORY;
    }, tag);
}

HRESULT DtmStatePart::NotifyAll(ULONG code, VARIANT data)
{
    return ComBoundary([&]() -> HRESULT {
        HRESULT first = S_OK;
        if (auto channels = Query<IDtmChannel>()) {
            const HRESULT hr = channels->NotifyChannels(code, data);
            if (FAILED(hr) && SUCCEEDED(first))
                first = hr;
        }
        if (auto services = Query<IUserInterfaceServices>()) {
            const HRESULT hr = services->BroadcastNotificationCode(code, data);
            if (FAILED(hr) && SUCCEEDED(first))
                first = hr;
        }
        return first;
    });
}

HRESULT DtmStatePart::LoadResourceText(LPCSTR textOrId, BSTR* text)
{
    return ComBoundary([&]() -> HRESULT {
        return LoadTextOrStringResource(textOrId, text);
    }, text);
}

HRESULT DtmStatePart::PublishState()
{
    return ComBoundary([&]() -> HRESULT {
        if (auto services = Query<IUserInterfaceServices>())
            services->SetDtmState(Members().state);
        return S_OK;
    });
}

HRESULT DtmStatePart::InitializeChannels()
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = ChannelStep(Query<IChannelControl>().Get(), &IChannelControl::InitializeChannelObjects);
        return FAILED(hr) ? hr : OnChannelsInitialized();
    });
}

HRESULT DtmStatePart::ReleaseAllChannels()
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = ChannelStep(Query<IChannelControl>().Get(), &IChannelControl::ReleaseChannels);
        return FAILED(hr) ? hr : OnChannelsReleased();
    });
}

HRESULT DtmStatePart::OnChannelsInitialized()
{
    return ComBoundary([&]() -> HRESULT {
        return S_OK;
    });
}
HRESULT DtmStatePart::OnChannelsReleased()
{
    return ComBoundary([&]() -> HRESULT {
        return S_OK;
    });
}

}  // namespace k7140
