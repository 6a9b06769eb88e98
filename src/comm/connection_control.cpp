// The connection to the device: the frame's channel, connecting going online, disconnecting
// going offline (given up at its deadline), and the frame's abort of the connection.
#include <map>
#include <mutex>

#include "comm/guid_string.h"
#include "comm/request_documents.h"
#include "comm/request_info.h"
#include "dtm/communication_part.h"
#include "dtm/dtm_state_part.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {
namespace {

// The DTM-internal parameters that place the device on the bus.
constexpr ULONG kParameterApi = 2;
constexpr ULONG kParameterStationAddress = 3;

HRESULT ReadByteParameter(IParameterAccess2* access, ULONG id, BYTE* value)
{
    ScopedVariant read;
    const HRESULT hr = access->GetParameterValue(id, read.Receive());
    if (FAILED(hr))
        return hr;
    if (read.type() != VT_UI1)
        return E_FAIL;
    *value = read.Get().bVal;
    return S_OK;
}

}  // namespace

LONG CommunicationPart::CurrentState()
{
    auto state = Query<IStateControl>();
    LONG current = -1;
    if (state == nullptr || FAILED(state->GetState(&current)))
        return -1;
    return current;
}

void CommunicationPart::SetDtmState(LONG state)
{
    if (auto control = Query<IStateControl>())
        control->SetState(static_cast<ULONG>(state));
}

HRESULT CommunicationPart::SetCommunication(IUnknown* communication)
{
    return ComBoundary([&]() -> HRESULT {
        comm_.frame.Reset();
        if (communication == nullptr)
            return S_OK;
        ComPtr<IFdtCommunication> frame;
        const HRESULT hr = communication->QueryInterface(IID_IFdtCommunication, reinterpret_cast<void**>(frame.GetAddressOf()));
        if (FAILED(hr))
            return hr;
        if (frame == nullptr)
            return E_FAIL;
        comm_.frame = frame;
        return S_OK;
    });
}

HRESULT CommunicationPart::ReadStationAddress(IParameterAccess2* access, BYTE* api, BYTE* busAddress)
{
    const HRESULT hr = ReadByteParameter(access, kParameterApi, api);
    return FAILED(hr) ? hr : ReadByteParameter(access, kParameterStationAddress, busAddress);
}

HRESULT CommunicationPart::ConnectDevice(VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        if (CurrentState() != kStateGoingOnline)
            return E_FAIL;
        return StartConnect(started);
    }, started);
}

HRESULT CommunicationPart::StartConnect(VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        if (started == nullptr)
            return E_POINTER;
        *started = VARIANT_FALSE;
        auto access = Query<IParameterAccess2>();
        if (access == nullptr)
            return E_FAIL;
        BYTE api = 0;
        BYTE busAddress = 0;
        HRESULT hr = ReadStationAddress(access.Get(), &api, &busAddress);
        if (FAILED(hr))
            return hr;
        if (HasConnection())
            return S_FALSE;
        // The connection is open only once the frame's answer has arrived; this does not wait,
        // but the answer is given up at the DTM's connect time-out.
        ScopedBstr invokeId;
        hr = SendConnectDocument(api, busAddress, started, &invokeId);
        if (FAILED(hr))
            return hr;
        if (*started != VARIANT_TRUE)
            return S_FALSE;
        // The frame may have answered, or the connect been given up, inside the request.
        if (comm_.pending.AwaitsConnect(invokeId.Get()) && !StartConnectDeadline(invokeId.Get())) {
            // A connect with no deadline could wait for ever: it is given up now, as its
            // deadline would give it up, and the start fails.
            GiveUpConnect();
            *started = VARIANT_FALSE;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }, started);
}

HRESULT CommunicationPart::SendConnectDocument(BYTE api, BYTE busAddress, VARIANT_BOOL* started, ScopedBstr* invokeId)
{
    ScopedBstr protocol;
    HRESULT hr = GuidToString(kProfibusDpV1Protocol, protocol.Receive());
    if (FAILED(hr))
        return hr;
    ScopedBstr document;
    hr = FormatConnectRequest(api, busAddress, document.Receive());
    if (FAILED(hr))
        return hr;
    return SendConnectRequest(ScopedVariant(), document.Get(), protocol.Get(), started, invokeId);
}

HRESULT CommunicationPart::StartDisconnectRequest(VARIANT_BOOL* started, ScopedBstr* invokeId)
{
    if (started == nullptr)
        return E_POINTER;
    *started = VARIANT_FALSE;
    BYTE api = 0;
    BYTE busAddress = 0;
    if (auto access = Query<IParameterAccess2>()) {
        if (FAILED(ReadByteParameter(access.Get(), kParameterApi, &api)))
            api = 0;
        if (FAILED(ReadByteParameter(access.Get(), kParameterStationAddress, &busAddress)))
            busAddress = 0;
    }
    if (!HasConnection())
        return E_UNEXPECTED;
    ScopedBstr document;
    const HRESULT hr = FormatDisconnectRequest(api, busAddress, comm_.reference.Get(), document.Receive());
    if (FAILED(hr))
        return hr;
    return SendDisconnectRequest(ScopedVariant(), document.Get(), started, invokeId);
}

HRESULT CommunicationPart::StartDisconnect(VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        const HRESULT hr = StartDisconnectRequest(started, nullptr);
        if (FAILED(hr))
            return hr;
        return *started == VARIANT_TRUE ? S_OK : S_FALSE;
    }, started);
}

HRESULT CommunicationPart::DisconnectDevice(VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_POINTER;
        *done = VARIANT_FALSE;
        if (CurrentState() != kStateGoingOffline)
            return E_FAIL;
        auto wait = std::make_shared<RequestWait>();
        comm_.disconnectWait = wait;
        VARIANT_BOOL started = VARIANT_FALSE;
        ScopedBstr invokeId;
        const HRESULT hr = StartDisconnectRequest(&started, &invokeId);
        if (FAILED(hr) || started != VARIANT_TRUE) {
            if (comm_.disconnectWait == wait)
                comm_.disconnectWait.reset();
            // Back online while the connection is there; without one the DTM is offline already.
            SetDtmState(HasConnection() ? kStateOnline : kStateCommunicationSet);
            return FAILED(hr) ? hr : E_FAIL;
        }
        const bool answered = WaitPumpingMessages(wait->event.Get(), comm_.disconnectTimeoutMs) == WAIT_OBJECT_0;
        if (comm_.disconnectWait == wait)
            comm_.disconnectWait.reset();
        if (!answered) {
            // No answer by the deadline: the request is withdrawn and the connection given back,
            // so that the device's few connections are not held by one nobody uses.
            comm_.pending.RemovePendingRequest(invokeId.Get());
            if (HasConnection()) {
                if (ComPtr<IFdtCommunication> frame = comm_.frame)
                    frame->Abort(comm_.reference.Get());
                CloseConnection();
            }
            if (CurrentState() == kStateGoingOffline)
                SetDtmState(kStateCommunicationSet);
        }
        // A failed answer has put the DTM back online.
        if (CurrentState() != kStateCommunicationSet)
            return answered ? E_FAIL : S_OK;
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

HRESULT CommunicationPart::Connect(BYTE api, BYTE busAddress, VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        if (started == nullptr)
            return E_POINTER;
        *started = VARIANT_FALSE;
        if (HasConnection())
            return S_OK;
        return SendConnectDocument(api, busAddress, started, nullptr);
    }, started);
}

HRESULT CommunicationPart::Disconnect(BYTE api, BYTE busAddress, VARIANT_BOOL* started)
{
    return ComBoundary([&]() -> HRESULT {
        if (started == nullptr)
            return E_POINTER;
        *started = VARIANT_FALSE;
        if (!HasConnection() || comm_.frame == nullptr)
            return E_UNEXPECTED;
        ScopedBstr document;
        const HRESULT hr = FormatDisconnectRequest(api, busAddress, comm_.reference.Get(), document.Receive());
        if (FAILED(hr))
            return hr;
        return SendDisconnectRequest(ScopedVariant(), document.Get(), started, nullptr);
    }, started);
}

// ---- the connect's deadline

namespace {

// The part whose connect each deadline's thread timer carries (timer ids are the process's).
std::mutex& DeadlineLock()
{
    static std::mutex lock;
    return lock;
}

std::map<UINT_PTR, CommunicationPart*>& DeadlineOwners()
{
    static std::map<UINT_PTR, CommunicationPart*> owners;
    return owners;
}

}  // namespace

bool CommunicationPart::StartConnectDeadline(BSTR invokeId)
{
    StopConnectDeadline();
    // Where memory runs out nothing is set, and the answer is false.
    return LastErrorBoundary<bool>(false, [&] {
        // What the deadline needs is made before its timer, so that a timer once set is also
        // listed: a tick that found no owner would give nothing up.
        ScopedBstr awaited;
        awaited.Reset(SysAllocStringLen(invokeId, SysStringLen(invokeId)));
        if (awaited.Get() == nullptr)
            return false;
        std::map<UINT_PTR, CommunicationPart*> entry;
        entry.emplace(0, this);
        auto owner = entry.extract(entry.begin());
        std::lock_guard guard(DeadlineLock());
        const UINT_PTR timer =
            SetTimer(nullptr, 0, Members().connectTimeoutMs, &CommunicationPart::ConnectDeadlinePassed);
        if (timer == 0)
            return false;
        owner.key() = timer;
        DeadlineOwners().insert(std::move(owner));
        comm_.awaitedConnect = std::move(awaited);
        comm_.connectDeadline = timer;
        return true;
    });
}

void CommunicationPart::StopConnectDeadline()
{
    comm_.awaitedConnect.Reset();
    if (comm_.connectDeadline == 0)
        return;
    std::lock_guard guard(DeadlineLock());
    KillTimer(nullptr, comm_.connectDeadline);
    DeadlineOwners().erase(comm_.connectDeadline);
    comm_.connectDeadline = 0;
}

void CommunicationPart::ConnectDeadlinePassed(HWND, UINT, UINT_PTR timer, DWORD)
{
    CallbackBoundary([&] {
        KillTimer(nullptr, timer);
        CommunicationPart* part = nullptr;
        {
            std::lock_guard guard(DeadlineLock());
            const auto found = DeadlineOwners().find(timer);
            if (found == DeadlineOwners().end())
                return;
            part = found->second;
        }
        // The object lives while it is used: its timer goes with it.
        ComPtr<IUnknown> keep(part->Identity());
        part->GiveUpConnect();
    });
}

void CommunicationPart::GiveUpConnect()
{
    StopConnectDeadline();
    const std::size_t givenUp = comm_.pending.GiveUpConnects();
    // Also a connect the worker has not sent yet ends here: it finds the DTM offline.
    if (CurrentState() == kStateGoingOnline)
        SetDtmState(kStateCommunicationSet);
    // As a connect the frame answered with a failure: once for each connect given up.
    for (std::size_t i = 0; i < givenUp; ++i) {
        ScopedBstr text(u"No ConnectResponse received!");
        OnConnectFinished(ScopedVariant(), VARIANT_FALSE, 0, 0, text.Get());
    }
}

CommunicationPart::~CommunicationPart() { StopConnectDeadline(); }

// ---- closing

void CommunicationPart::CloseConnection()
{
    comm_.reference.Reset();
    comm_.directory.Clear();
    EndPendingRequests(u"Connection closed!");
}

void CommunicationPart::EndPendingRequests(const char16_t* text)
{
    // Taken out first: the reports reach the user interfaces, which may send new requests.
    // A connect given up stays, so that the connection a late success opens is given back.
    std::vector<PendingRequest> ended = comm_.pending.TakeTransactions();
    for (const PendingRequest& request : ended) {
        // An online value's request whose waiter has given up ends without a word.
        if (request.online && request.wait == nullptr)
            continue;
        ReportRequestFailure(request.requestInfo.Get(), text, request.online, request.wait.get());
    }
    for (const PendingRequest& request : ended) {
        if (request.wait == nullptr)
            continue;
        request.wait->result = E_ABORT;
        SetEvent(request.wait->event.Get());
    }
}

HRESULT CommunicationPart::HandleAbort(BSTR reference)
{
    return ComBoundary([&]() -> HRESULT {
        const bool givenAbsent = SysStringLen(reference) == 0;
        const bool keptAbsent = !HasConnection();
        const bool same = givenAbsent == keptAbsent && (givenAbsent || comm_.reference.View() ==
                                                                           std::u16string_view(reference, SysStringLen(reference)));
        if (!same)
            return E_FAIL;
        CloseConnection();
        SetDtmState(kStateCommunicationSet);
        // A disconnect waiting for its answer waits no more: the connection is gone.
        if (std::shared_ptr<RequestWait> wait = comm_.disconnectWait)
            SetEvent(wait->event.Get());
        return OnCommunicationAborted();
    });
}

HRESULT CommunicationPart::OnAbort(BSTR communicationReference)
{
    return ComBoundary([&]() -> HRESULT {
        // Going offline the connection is still the DTM's: a drop then takes it offline too.
        const LONG state = CurrentState();
        if (state != kStateOnline && state != kStateGoingOffline)
            return E_FAIL;
        HandleAbort(communicationReference);
        return S_OK;
    });
}

HRESULT CommunicationPart::OnConnectFinished(VARIANT, VARIANT_BOOL, BYTE, BYTE, BSTR)
{
    return ComBoundary([&]() -> HRESULT {
        return S_FALSE;
    });
}

HRESULT CommunicationPart::OnDisconnectFinished(VARIANT, VARIANT_BOOL, BYTE, BYTE, BSTR)
{
    return ComBoundary([&]() -> HRESULT {
        return S_FALSE;
    });
}

HRESULT CommunicationPart::OnCommunicationAborted()
{
    return ComBoundary([&]() -> HRESULT {
        return S_OK;
    });
}

HRESULT CommunicationPart::SplitVariantNumber(VARIANT value, USHORT* high, BYTE* low)
{
    return ComBoundary([&]() -> HRESULT {
        if (high == nullptr || low == nullptr)
            return E_POINTER;
        ScopedVariant number;
        const HRESULT hr = VariantChangeType(number.Receive(), &value, 0, VT_I4);
        if (FAILED(hr))
            return hr;
        const auto bits = static_cast<ULONG>(number.Get().lVal);
        *high = static_cast<USHORT>(bits >> 16);
        *low = static_cast<BYTE>(bits);
        return S_OK;
    }, high, low);
}

// The object's own final construction and release run through its class factory; these
// slots only keep the interface's order.
HRESULT CommunicationPart::FinalConstructDtm()
{
    return ComBoundary([&]() -> HRESULT {
        return E_NOTIMPL;
    });
}

HRESULT CommunicationPart::FinalReleaseDtm()
{
    return ComBoundary([&]() -> HRESULT {
        return E_NOTIMPL;
    });
}

}  // namespace k7140
