#include "dtm/dtm_thread.h"

#include "dtm/worker_calls.h"
#include "dtm/worker_request_record.h"
#include "dtm/worker_timer_table.h"
#include "dtm/worker_variants.h"
#include "interfaces/IChannelControl.h"
#include "interfaces/IConnectionControl.h"
#include "interfaces/IParameterAccess.h"
#include "interfaces/IQuortex_6620_Revision_2.h"
#include "interfaces/IServiceCommand.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/marshal.h"
#include "platform/system/system.h"

namespace k7140 {
namespace {

// Service command that sets the DTM's transfer stop mark.
constexpr ULONG kCommandTransferStop = 48;

void FreeBlock(WorkerEventBlock* block)
{
    VariantClear(&block->data);
    CoTaskMemFree(block);
}

}  // namespace

DtmThread::DtmThread() = default;

DtmThread::~DtmThread()
{
    // The timer and its table entry go with the worker.
    StopTimer();
}

// ---- IWorkerThread::Execute: on the worker thread, as the DTM's call arrives ----

HRESULT DtmThread::Execute(VARIANT codeArgument, VARIANT data, VARIANT* result)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG code = 0;
        const HRESULT hr = VariantToULong(codeArgument, &code);
        if (FAILED(hr))
            return hr;
        switch (code) {
        case kEventOnlineParamUpload: {
            const HRESULT posted = PostEvent(code, data);
            if (SUCCEEDED(posted))
                ++onlineUploadsQueued_;
            return posted;
        }
        case kEventOnlineUploadsSettled:
            return onlineUploadsQueued_ == 0 ? S_OK : S_FALSE;
        case kEventIdentifyDevice:
            return PostEvent(code, data);
        case kEventSetDtm:
        case kEventSetContainer:
            return SetInterface(code, data);
        case kEventUpload:
        case kEventDownload:
            return AcceptTransfer(code, data);
        case kEventCancel:
            return Cancel(data);
        case kEventAddCyclicRead:
        case kEventRemoveCyclicRead:
        case kEventLowerCyclicRead:
            return CyclicReadChange(code, data);
        case kEventCyclicReadDone: {
            ULONG id = 0;
            const HRESULT converted = VariantToULong(data, &id);
            return FAILED(converted) ? converted : ResetSubscriptionBusy(id);
        }
        case kEventConnect:
        case kEventDisconnect:
            return StartStateChange(code, data);
        case kEventEndLoop:
            // The thread's own quit takes nothing of its queue.
            PostQuitMessage(0);
            return S_OK;
        default:
            if (code >= kEventFunctionChanged && code <= kEventUserInterfaceClosed) {
                PostEvent(code, data);
                return S_OK;
            }
            return S_FALSE;
        }
    }, result);
}

HRESULT DtmThread::SetInterface(ULONG code, const VARIANT& data)
{
    ScopedVariant unknown;
    HRESULT hr = VariantChangeType(unknown.Receive(), &data, 0, VT_UNKNOWN);
    if (FAILED(hr))
        return hr;
    if (unknown.type() != VT_UNKNOWN)
        return E_FAIL;
    // The DTM's interface is taken at once as well, so that an event that overtakes the
    // queued event 1 (a call served while the worker waits in another call) finds it.
    if (code == kEventSetDtm && unknown.Get().punkVal != nullptr)
        dtm_ = AskFor<IStateControl>(unknown.Get().punkVal);
    return PostEvent(code, unknown);
}

HRESULT DtmThread::AcceptTransfer(ULONG code, const VARIANT& data)
{
    // Read into a record and copies of its own: a malformed one, or one that could not be
    // copied for want of memory, leaves nothing pending.
    WorkerRequestRecord record;
    const HRESULT loaded = LoadRecordFromVariant(data, record);
    if (FAILED(loaded))
        return loaded == E_OUTOFMEMORY ? loaded : E_FAIL;
    std::u16string invokeId = BstrText(record.invokeId);
    std::u16string request = BstrText(record.requestText);
    // The queued job carries its own invokeId, so that it reports under no other.
    ScopedVariant own{std::u16string_view(invokeId)};
    if (own.Get().bstrVal == nullptr)
        return E_OUTOFMEMORY;
    {
        CriticalSectionLock lock(requestLock_);
        if (TransferPending())
            return E_FAIL;
        pendingInvokeId_.swap(invokeId);
        pendingRequest_.swap(request);
        transferRunning_ = true;
    }
    // Taken back where the transfer cannot be queued: nothing stays marked for a job that
    // never comes.
    const auto takeBack = [this](HRESULT hr) {
        CriticalSectionLock lock(requestLock_);
        pendingInvokeId_.clear();
        pendingRequest_.clear();
        transferRunning_ = false;
        return hr;
    };
    HRESULT asked = S_OK;
    if (auto command = AskOnceMoreFor<IServiceCommand>(dtm_.Get(), &asked)) {
        // A stop mark left from an earlier transfer would end this one at once.
        ScopedVariant commandCode(kCommandTransferStop);
        ScopedVariant clear(static_cast<LONG>(VARIANT_FALSE), VT_BOOL);
        if (OnceMoreAfterMemoryFailure([&] { return command->ExecuteCommand(commandCode, clear); }) == E_OUTOFMEMORY)
            return takeBack(E_OUTOFMEMORY);
    } else if (asked == E_OUTOFMEMORY) {
        return takeBack(E_OUTOFMEMORY);
    }
    const HRESULT posted = PostEvent(code, own);
    return FAILED(posted) ? takeBack(posted) : S_OK;
}

HRESULT DtmThread::Cancel(const VARIANT& data)
{
    ScopedBstr text;
    HRESULT hr = VariantToBstr(&data, text.Receive());
    if (FAILED(hr))
        return hr;
    auto access = AskOnceMoreFor<IParameterAccess2>(dtm_.Get());
    if (access == nullptr)
        return E_FAIL;
    CriticalSectionLock lock(requestLock_);
    // A null text and an empty invokeId are the same request.
    if (text.View() != pendingInvokeId_)
        return S_OK;
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    if (SUCCEEDED(access->CancelTransfer(&cancelled)) && cancelled == VARIANT_TRUE)
        pendingInvokeId_.clear();
    return S_OK;
}

HRESULT DtmThread::CyclicReadChange(ULONG code, const VARIANT& data)
{
    CyclicReadRecord record;
    if (FAILED(LoadRecordFromVariant(data, record)))
        return E_FAIL;
    switch (code) {
    case kEventAddCyclicRead:
        return AddSubscription(record.parameterId, record.periodMs);
    case kEventRemoveCyclicRead:
        return RemoveSubscription(record.parameterId, record.periodMs);
    default:
        return LowerSubscription(record.parameterId, record.periodMs);
    }
}

HRESULT DtmThread::StartStateChange(ULONG code, const VARIANT& data)
{
    if (dtm_ == nullptr)
        return E_FAIL;
    LONG state = 0;
    HRESULT hr = ReadDtmState(&state);
    if (FAILED(hr))
        return hr;
    if (code == kEventDisconnect) {
        CriticalSectionLock lock(requestLock_);
        if (TransferPending())
            return E_FAIL;
    }
    const LONG from = code == kEventConnect ? 9 : 12;
    const LONG to = code == kEventConnect ? 10 : 11;
    if (state != from)
        return E_FAIL;
    hr = SetDtmState(to);
    // A change that failed for want of memory may have been made before its answer was lost:
    // taken back, as where its job cannot be queued.
    if (SUCCEEDED(hr))
        hr = PostEvent(code, data);
    if (FAILED(hr))
        SetDtmState(state);
    return hr;
}

// ---- the queue ----

HRESULT DtmThread::PostWorkerEvent(const VARIANT& codeArgument, const VARIANT& data)
{
    ULONG code = 0;
    const HRESULT hr = VariantToULong(codeArgument, &code);
    return FAILED(hr) ? hr : PostEvent(code, data);
}

HRESULT DtmThread::PostEvent(ULONG code, const VARIANT& data)
{
    // Once the loop has ended nothing would free a block.
    if (stopped_)
        return E_FAIL;
    auto* block = static_cast<WorkerEventBlock*>(CoTaskMemAlloc(sizeof(WorkerEventBlock)));
    if (block == nullptr)
        return E_OUTOFMEMORY;
    block->code = code;
    VariantInit(&block->data);
    const HRESULT hr = VariantCopy(&block->data, &data);
    if (FAILED(hr)) {
        CoTaskMemFree(block);
        return hr;
    }
    if (!PostThreadMessage(workerThreadId_, kWorkerEventMessage, 0, reinterpret_cast<LPARAM>(block))) {
        const bool outOfMemory = GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
        FreeBlock(block);
        return outOfMemory ? E_OUTOFMEMORY : E_FAIL;
    }
    return S_OK;
}

HRESULT DtmThread::Run()
{
    return ComBoundary([&]() -> HRESULT {
        workerThreadId_ = GetCurrentThreadId();
        MSG msg;
        BOOL taken = FALSE;
        while ((taken = GetMessage(&msg, nullptr, 0, 0)) > 0) {
            if (msg.message == kWorkerEventMessage && msg.hwnd == nullptr) {
                auto* block = reinterpret_cast<WorkerEventBlock*>(msg.lParam);
                // An event whose job threw ends there, as a failed one does; the loop goes on.
                CallbackBoundary([&] {
                    ScopedVariant code(block->code);
                    DispatchWorkerEvent(code, block->data);
                });
                // Carried out whichever way its job ended, a failed or thrown one too.
                if (block->code == kEventOnlineParamUpload && onlineUploadsQueued_ > 0)
                    --onlineUploadsQueued_;
                FreeBlock(block);
            } else {
                DispatchMessage(&msg);
            }
        }
        // Blocks queued behind WM_QUIT are freed without being carried out.
        stopped_ = true;
        while (PeekMessage(&msg, nullptr, kWorkerEventMessage, kWorkerEventMessage, PM_REMOVE))
            if (msg.message == kWorkerEventMessage)
                FreeBlock(reinterpret_cast<WorkerEventBlock*>(msg.lParam));
        StopTimer();
        // A loop that could not take its next message (-1) has stopped as well, and says why.
        return taken == -1 ? E_OUTOFMEMORY : S_OK;
    });
}

// ---- the timer ----

HRESULT DtmThread::SetTimer(VARIANT periodArgument)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG period = 0;
        const HRESULT hr = VariantToULong(periodArgument, &period);
        if (FAILED(hr))
            return hr;
        if (period == timerPeriod_)
            return S_OK;
        WorkerTimerTable& table = TheWorkerTimerTable();
        CriticalSectionLock lock(table.lock);
        // The new timer is made and listed first: where it cannot be, the old one goes on.
        UINT_PTR made = 0;
        if (period != 0) {
            made = ::SetTimer(nullptr, 0, period, &DtmThread::WorkerTimerProc);
            if (made == 0)
                return E_OUTOFMEMORY;
            struct KillUnlisted {
                UINT_PTR id;
                ~KillUnlisted()
                {
                    if (id != 0)
                        KillTimer(nullptr, id);
                }
            } unlisted{made};
            table.timers[made] = this;
            unlisted.id = 0;
        }
        if (timerPeriod_ != 0) {
            std::erase_if(table.timers, [this](const auto& entry) { return entry.first == timerId_; });
            KillTimer(nullptr, timerId_);
        }
        timerId_ = made;
        timerPeriod_ = period;
        if (made != 0)
            lastTick_ = GetTickCount();
        return S_OK;
    });
}

void DtmThread::StopTimer()
{
    WorkerTimerTable& table = TheWorkerTimerTable();
    CriticalSectionLock lock(table.lock);
    std::erase_if(table.timers, [this](const auto& entry) { return entry.second == this; });
    if (timerId_ != 0)
        KillTimer(nullptr, timerId_);
    timerId_ = 0;
    timerPeriod_ = 0;
}

void DtmThread::WorkerTimerProc(HWND, UINT, UINT_PTR timerId, DWORD)
{
    CallbackBoundary([&] {
        WorkerTimerTable& table = TheWorkerTimerTable();
        CriticalSectionLock lock(table.lock);
        const auto it = table.timers.find(timerId);
        if (it == table.timers.end())
            return;
        DtmThread* worker = it->second;
        const DWORD now = GetTickCount();
        const DWORD elapsed = now - worker->lastTick_;  // unsigned: right across the counter's wrap
        worker->lastTick_ = now;
        worker->RunCyclicReads(elapsed);
    });
}

// ---- DispatchWorkerEvent: on the worker thread, one queued event at a time ----

HRESULT DtmThread::DispatchWorkerEvent(const VARIANT& codeArgument, const VARIANT& data)
{
    ULONG code = 0;
    const HRESULT hr = VariantToULong(codeArgument, &code);
    if (FAILED(hr))
        return hr;
    switch (code) {
    case kEventOnlineParamUpload:
        OnlineParamUploadEvent();
        return S_OK;
    case kEventIdentifyDevice:
        IdentifyConnectedDevice(data);
        return S_OK;
    case kEventSetDtm:
    case kEventSetContainer: {
        IUnknown* given = data.vt == VT_UNKNOWN ? data.punkVal : nullptr;
        if (code == kEventSetDtm)
            dtm_ = AskFor<IStateControl>(given);
        else
            container_ = AskFor<IFdtContainer>(given);
        return S_OK;
    }
    case kEventUpload:
    case kEventDownload:
        return FinishTransfer(code, data);
    case kEventConnect:
        return Connect(data);
    case kEventDisconnect:
        return Disconnect();
    case kEventFunctionChanged:
        return CallFrameEvent(&IDtmEvents::OnFunctionChanged);
    case kEventPreparedToRelease:
        return CallFrameEvent(&IDtmEvents::OnPreparedToRelease);
    case kEventPreparedToReleaseCommunication:
        return CallFrameEvent(&IDtmEvents::OnPreparedToReleaseCommunication);
    case kEventParameterChanged:
        return CallFrameEventWithText(data, &IDtmEvents::OnParameterChanged);
    case kEventErrorMessage:
        return CallFrameEventWithText(data, &IDtmEvents::OnErrorMessage);
    case kEventOnlineStateChanged:
        return ReportOnlineState(data);
    case kEventStatusChanged:
        return CallFrameEvent(&IDtmEvents::OnStatusChanged);
    case kEventChannelFunctionChanged:
        return CallFrameEventWithText(data, &IDtmEvents::OnChannelFunctionChanged);
    case kEventNavigation:
        return CallFrameEventWithText(data, &IDtmEvents::OnNavigation);
    case kEventUserInterfaceClosed:
        return ReportApplicationClosed(data);
    default:
        return S_FALSE;  // 5 to 9 are never queued; 20 does nothing
    }
}

bool DtmThread::EndTransfer(std::u16string_view own, std::u16string* invokeId)
{
    CriticalSectionLock lock(requestLock_);
    if (!pendingInvokeId_.empty() && pendingInvokeId_ == own) {
        if (invokeId != nullptr)
            invokeId->swap(pendingInvokeId_);
        pendingInvokeId_.clear();
    }
    transferRunning_ = false;
    return std::exchange(offlineAfterTransfer_, false);
}

HRESULT DtmThread::FinishTransfer(ULONG code, const VARIANT& data)
{
    // The job's own invokeId, read in place: the frame is told under it.
    const BSTR ownText = data.vt == VT_BSTR ? data.bstrVal : nullptr;
    const std::u16string_view own = ownText == nullptr ? std::u16string_view() : std::u16string_view(ownText, SysStringLen(ownText));
    // Whichever way the job ends, a call in it that threw included, the transfer ends with it:
    // one left running would refuse every later transfer and every disconnect.
    struct EndOnAnyWayOut {
        DtmThread* worker;
        std::u16string_view own;
        ~EndOnAnyWayOut()
        {
            if (worker != nullptr && worker->EndTransfer(own, nullptr))
                worker->GoOffline();
        }
    } end{this, own};
    auto events = FrameEvents();
    if (events == nullptr)
        return E_FAIL;  // nobody can be told: the request ends here instead of blocking every later one
    VARIANT_BOOL success = VARIANT_FALSE;
    if (auto access = AskOnceMoreFor<IParameterAccess2>(dtm_.Get())) {
        ScopedBstr request;
        bool copied = false;
        {
            CriticalSectionLock lock(requestLock_);
            copied = request.Allocate(pendingRequest_) != nullptr;
        }
        VARIANT_BOOL done = VARIANT_FALSE;
        // A request that could not be copied is not carried out: it fails.
        const HRESULT hr = !copied                ? E_OUTOFMEMORY
                           : code == kEventUpload ? access->UploadDataSet(request.Get(), &done)
                                                  : access->DownloadDataSet(request.Get(), &done);
        success = SUCCEEDED(hr) ? done : VARIANT_FALSE;
    }
    // The invokeId is taken out before the frame is called: a cancel that arrives while
    // the frame is being told finds nothing left to cancel.
    std::u16string invokeId;
    end.worker = nullptr;
    const bool goOffline = EndTransfer(own, &invokeId);
    if (!invokeId.empty()) {
        // Told with the job's own text, which is the invokeId: nothing to allocate for it.
        const auto tell = [&] {
            return code == kEventUpload ? events->OnUploadFinished(ownText, success)
                                        : events->OnDownloadFinished(ownText, success);
        };
        OnceMoreAfterMemoryFailure(tell);
    }
    // The identification found a foreign device while this transfer was held.
    if (goOffline)
        GoOffline();
    return S_OK;
}

void DtmThread::GoOffline()
{
    LONG state = 0;
    if (dtm_ == nullptr || FAILED(ReadDtmState(&state)) || state != 12)
        return;
    // Disconnect reads the state again: a change to 11 that could not be made leaves it online.
    SetDtmState(11);
    Disconnect();
}

HRESULT DtmThread::ReadDtmState(LONG* state)
{
    if (dtm_ == nullptr)
        return E_FAIL;
    return OnceMoreAfterMemoryFailure([&] { return dtm_->GetState(state); });
}

HRESULT DtmThread::SetDtmState(LONG state)
{
    if (dtm_ == nullptr)
        return E_FAIL;
    return OnceMoreAfterMemoryFailure([&] { return dtm_->SetState(static_cast<ULONG>(state)); });
}

// Tells the frame that a user interface it invoked has closed; needs no DTM, and the
// frame's answer changes nothing.
HRESULT DtmThread::ReportApplicationClosed(const VARIANT& data)
{
    ScopedBstr invokeId;
    const HRESULT hr = VariantToBstr(&data, invokeId.Receive());
    if (FAILED(hr))
        return hr;
    if (auto events = FrameEvents())
        events->OnApplicationClosed(invokeId.Get());
    return S_OK;
}

HRESULT DtmThread::Connect(const VARIANT& data)
{
    ULONG handle = 0;
    const HRESULT hr = VariantToULong(data, &handle);
    if (FAILED(hr))
        return hr;
    // The connecting caller is released whatever happened, a job that threw included.
    struct Released {
        ULONG handle;
        ~Released() { SetEvent(ULongToHandle(handle)); }
    } released{handle};
    if (dtm_ == nullptr)
        return S_OK;
    LONG state = 0;
    const HRESULT read = ReadDtmState(&state);
    // Only this job's change put the DTM in 10: one whose state cannot be read for want of
    // memory ends as a failed connect does, offline.
    if (read == E_OUTOFMEMORY) {
        SetDtmState(9);
        return S_OK;
    }
    if (FAILED(read) || state != 10)
        return S_OK;
    // A DTM without the interface counts as connected; one whose interface could not be had for
    // want of memory does not.
    HRESULT asked = S_OK;
    bool connected = true;
    if (auto connection = AskOnceMoreFor<IConnectionControl>(dtm_.Get(), &asked)) {
        VARIANT_BOOL started = VARIANT_FALSE;
        connected = SUCCEEDED(connection->ConnectDevice(&started)) && started == VARIANT_TRUE;
    } else if (asked == E_OUTOFMEMORY) {
        connected = false;
    }
    if (connected) {
        if (auto channels = AskOnceMoreFor<IChannelControl>(dtm_.Get(), &asked))
            connected = SUCCEEDED(channels->NotifyChannelsOnline());
        else
            connected = asked != E_OUTOFMEMORY;
    }
    if (!connected)
        SetDtmState(9);
    return S_OK;
}

HRESULT DtmThread::Disconnect()
{
    if (dtm_ == nullptr)
        return E_FAIL;
    if (!StillGoingOffline())
        return S_OK;
    // The channels' connections go first, on the user's word: No keeps the DTM online with its
    // connection whole. The question dispatches, so the state is read again after it (a
    // dropped connection has taken the DTM offline meanwhile). A question that could not be
    // asked for want of memory is a No.
    HRESULT asked = S_OK;
    auto channels = AskOnceMoreFor<IChannelControl>(dtm_.Get(), &asked);
    if (channels != nullptr || asked == E_OUTOFMEMORY) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        const bool release = channels != nullptr && SUCCEEDED(channels->CanReleaseChannels(&ok)) && ok == VARIANT_TRUE;
        if (!StillGoingOffline())
            return S_OK;
        if (!release) {
            SetDtmState(12);
            return S_OK;
        }
    }
    auto connection = AskOnceMoreFor<IConnectionControl>(dtm_.Get(), &asked);
    if (connection != nullptr || asked == E_OUTOFMEMORY) {
        VARIANT_BOOL done = VARIANT_FALSE;
        // A failed disconnect has put the DTM back online, or offline when the connection is
        // gone; only one still going offline is taken back.
        if (connection == nullptr || FAILED(connection->DisconnectDevice(&done))) {
            if (StillGoingOffline())
                SetDtmState(12);
            return S_OK;
        }
    }
    if (StillGoingOffline())
        SetDtmState(9);
    return S_OK;
}

bool DtmThread::StillGoingOffline()
{
    LONG state = 0;
    const HRESULT hr = ReadDtmState(&state);
    return dtm_ != nullptr && (hr == E_OUTOFMEMORY || (SUCCEEDED(hr) && state == 11));
}

HRESULT DtmThread::ReportOnlineState(const VARIANT& data)
{
    if (dtm_ == nullptr)
        return E_FAIL;
    ULONG online = 0;
    HRESULT hr = VariantToULong(data, &online);
    if (FAILED(hr))
        return hr;
    ScopedBstr tag;
    if (FAILED(hr = dtm_->GetSystemTag(tag.Receive())))
        return hr;
    if (auto events = FrameEvents())
        events->OnOnlineStateChanged(tag.Get(), online != 0 ? VARIANT_TRUE : VARIANT_FALSE);
    return S_OK;
}

HRESULT DtmThread::CallFrameEvent(FrameEvent method)
{
    if (dtm_ == nullptr)
        return E_FAIL;
    ScopedBstr tag;
    const HRESULT hr = dtm_->GetSystemTag(tag.Receive());
    if (FAILED(hr))
        return hr;
    auto events = FrameEvents();
    return events == nullptr ? E_FAIL : (events.Get()->*method)(tag.Get());
}

HRESULT DtmThread::CallFrameEventWithText(const VARIANT& data, FrameEventWithText method)
{
    if (dtm_ == nullptr)
        return E_FAIL;
    ScopedBstr text;
    HRESULT hr = VariantToBstr(&data, text.Receive());
    if (FAILED(hr))
        return hr;
    ScopedBstr tag;
    if (FAILED(hr = dtm_->GetSystemTag(tag.Receive())))
        return hr;
    auto events = FrameEvents();
    return events == nullptr ? E_FAIL : (events.Get()->*method)(tag.Get(), text.Get());
}

ComPtr<IDtmEvents> DtmThread::FrameEvents() const { return AskOnceMoreFor<IDtmEvents>(container_.Get()); }

// ---- the device's own jobs ----

HRESULT DtmThread::OnlineParamUploadEvent()
{
    // The DTM counts the upload as asked until it begins, and every later request waits for it:
    // a proxy to the DTM that could not be made is asked for once more rather than the upload
    // dropped.
    auto dtm = AskOnceMoreFor<IQuortex_6620_Revision_2>(dtm_.Get());
    return dtm == nullptr ? E_FAIL : dtm->OnlineParamUpload();
}

// ---- the cyclic reads: every change and every tick under the process-wide timer lock ----

HRESULT DtmThread::AddSubscription(ULONG parameterId, ULONG periodMs)
{
    CriticalSectionLock lock(TheWorkerTimerTable().lock);
    cyclicReads_.Add(parameterId, periodMs);
    return S_OK;
}

HRESULT DtmThread::RemoveSubscription(ULONG parameterId, ULONG)
{
    CriticalSectionLock lock(TheWorkerTimerTable().lock);
    return cyclicReads_.Remove(parameterId);
}

HRESULT DtmThread::LowerSubscription(ULONG parameterId, ULONG periodMs)
{
    CriticalSectionLock lock(TheWorkerTimerTable().lock);
    return cyclicReads_.Lower(parameterId, periodMs);
}

HRESULT DtmThread::ResetSubscriptionBusy(ULONG parameterId)
{
    CriticalSectionLock lock(TheWorkerTimerTable().lock);
    cyclicReads_.ResetBusy(parameterId);
    return S_OK;
}

// Called by the timer callback, which holds the timer lock for the whole tick.
HRESULT DtmThread::RunCyclicReads(DWORD elapsedMs)
{
    const ComPtr<IStateControl> dtm = dtm_;  // held for the tick
    cyclicReads_.Run(elapsedMs, dtm.Get());
    return S_OK;
}

}  // namespace k7140
