// DtmThread: the object that lives on the DTM's worker thread. It receives numbered events
// through IWorkerThread, carries a few out at once and queues the others for its message
// loop, from where it calls the frame's event sink and the DTM back through the interfaces
// marshalled into its apartment. It owns the DTM's only timer.
#pragma once

#include <string>

#include "dtm/cyclic_reads.h"
#include "dtm/worker_events.h"
#include "dtm/worker_timer_table.h"
#include "interfaces/IDeviceCheckAccess.h"
#include "interfaces/IDtmEvents.h"
#include "interfaces/IDtmThread.h"
#include "interfaces/IFdtContainer.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "interfaces/IWorkerThread.h"
#include "platform/com/com_object.h"
#include "platform/system/sync.h"
#include "xml/archive_record.h"

namespace k7140 {

inline constexpr CLSID CLSID_DtmThread = MakeGuid("{48853E41-25AE-4233-AA29-8B2AC198DEF9}");

class DtmThread : public ComObjectRoot, public DispatchImpl<IDtmThread>, public DispatchImpl<IWorkerThread> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<DtmThread, IDtmThread>(),
            InterfaceEntry<DtmThread, IWorkerThread>(),
            InterfaceEntry<DtmThread, IDispatch, IDtmThread>(),
        };
        return map;
    }

    DtmThread();
    ~DtmThread() override;

    // IWorkerThread
    HRESULT Execute(VARIANT code, VARIANT data, VARIANT* result) override;
    HRESULT Run() override;
    HRESULT SetTimer(VARIANT period) override;

    // Queues one event for the worker's own loop.
    HRESULT PostWorkerEvent(const VARIANT& code, const VARIANT& data);
    // Carries out one queued event.
    HRESULT DispatchWorkerEvent(const VARIANT& code, const VARIANT& data);

    static void WorkerTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);

    // What the worker holds, for tests.
    bool HasDtm() const { return dtm_ != nullptr; }
    bool HasContainer() const { return container_ != nullptr; }
    UINT_PTR TimerId() const { return timerId_; }
    // The subscriptions (read them under the process-wide timer lock).
    const CyclicReads& Subscriptions() const { return cyclicReads_; }

protected:
    // The jobs of the device's own events and of the cyclic reads.
    virtual HRESULT OnlineParamUploadEvent();
    // The device check; its reads carry the ticket its event brought.
    virtual HRESULT IdentifyConnectedDevice(const VARIANT& ticket);
    virtual HRESULT AddSubscription(ULONG parameterId, ULONG periodMs);
    virtual HRESULT RemoveSubscription(ULONG parameterId, ULONG periodMs);
    virtual HRESULT LowerSubscription(ULONG parameterId, ULONG periodMs);
    virtual HRESULT ResetSubscriptionBusy(ULONG parameterId);
    virtual HRESULT RunCyclicReads(DWORD elapsedMs);

private:
    using FrameEvent = HRESULT (IDtmEvents::*)(BSTR);
    using FrameEventWithText = HRESULT (IDtmEvents::*)(BSTR, BSTR);

    HRESULT PostEvent(ULONG code, const VARIANT& data);
    HRESULT AcceptTransfer(ULONG code, const VARIANT& data);
    HRESULT Cancel(const VARIANT& data);
    HRESULT CyclicReadChange(ULONG code, const VARIANT& data);
    HRESULT StartStateChange(ULONG code, const VARIANT& data);
    HRESULT FinishTransfer(ULONG code, const VARIANT& data);
    HRESULT Connect(const VARIANT& data);
    HRESULT Disconnect();
    // The DTM is (still) in state 11, going offline; also when its state cannot be read for
    // want of memory, since only this job's change put it there.
    bool StillGoingOffline();
    // The DTM's state read, and set, once more where the call failed for want of memory.
    HRESULT ReadDtmState(LONG* state);
    HRESULT SetDtmState(LONG state);
    // Ends the transfer whose job carries `own`: its invokeId (if still pending) handed out,
    // nothing left running; whether the worker goes offline after it. Allocates nothing.
    bool EndTransfer(std::u16string_view own, std::u16string* invokeId);
    HRESULT CallFrameEvent(FrameEvent method);
    HRESULT CallFrameEventWithText(const VARIANT& data, FrameEventWithText method);
    HRESULT ReportOnlineState(const VARIANT& data);
    HRESULT ReportApplicationClosed(const VARIANT& data);
    HRESULT SetInterface(ULONG code, const VARIANT& data);
    ComPtr<IDtmEvents> FrameEvents() const;
    // Under the request lock: an upload or download is pending or still running.
    bool TransferPending() const { return transferRunning_ || !pendingInvokeId_.empty(); }
    void StopTimer();
    // Event 11's job without its queue: online (12) to going offline (11), then disconnect.
    void GoOffline();
    // The device check's verdict, given with its ticket; one against the device takes the DTM
    // offline, after a transfer held now.
    HRESULT GiveVerdict(IDeviceCheckAccess* check, const VARIANT& ticket, ULONG verdict, const VARIANT& deviceText);

    // Keeps the process's timer table for the worker's whole life, its destructor included.
    WorkerTimerTableHold timerTableHold_;
    // The worker's loop has ended: nothing more is queued.
    bool stopped_ = false;
    DWORD lastTick_ = 0;
    UINT_PTR timerId_ = 0;
    ULONG timerPeriod_ = 0;
    ComPtr<IStateControl> dtm_;
    ComPtr<IFdtContainer> container_;
    // The one upload or download in progress. A transfer counts as running from its
    // acceptance until its job has ended, also after a cancel took its invokeId.
    CriticalSection requestLock_;
    std::u16string pendingInvokeId_;
    std::u16string pendingRequest_;
    bool transferRunning_ = false;
    // A foreign device was found while a transfer request was held: the worker goes offline
    // once that transfer has been reported (under the request lock).
    bool offlineAfterTransfer_ = false;
    DWORD workerThreadId_ = 0;
    // Online uploads queued and not yet carried out. Counted on the worker's thread only: it
    // tells the DTM whether one it asked for can still begin, also when the worker's call to
    // the DTM could not be made for want of memory.
    ULONG onlineUploadsQueued_ = 0;
    CyclicReads cyclicReads_;
};

}  // namespace k7140
