// The DTM's side of its worker: the worker thread, the marshalled IWorkerThread proxy, and
// the start, the events and the stop as the DTM drives them from the frame's thread.
#pragma once

#include "interfaces/IWorkerThread.h"
#include "platform/automation/variant.h"
#include "platform/com/com_ptr.h"
#include "platform/system/handles.h"

namespace k7140 {

// Makes the worker's object on the worker thread; a test may make another.
using WorkerFactory = HRESULT (*)(IWorkerThread** worker);
HRESULT CreateDtmThread(IWorkerThread** worker);

class WorkerLink {
public:
    WorkerLink() = default;
    WorkerLink(const WorkerLink&) = delete;
    WorkerLink& operator=(const WorkerLink&) = delete;
    ~WorkerLink();

    // How long StopWorkerThread waits for the thread to end before it leaves it running.
    DWORD stopTimeoutMs = 30000;
    WorkerFactory factory = &CreateDtmThread;

    bool HasThread() const { return static_cast<bool>(thread_); }
    bool HasWorker() const { return proxy_ != nullptr; }
    DWORD ThreadId() const { return threadId_; }
    // The worker waits for the calling thread: it serves a call of the worker, however deep
    // down the calls it serves now. A wait of the calling thread for the worker could then
    // only run out.
    bool WaitsForCallingThread() const;
    IWorkerThread* Worker() const { return proxy_.Get(); }

    // Starts the worker unless a thread is held: the thread, its apartment and object, the
    // proxy, and event 1 with dtm. A worker that cannot be started leaves none (S_FALSE).
    HRESULT Start(IUnknown* dtm);
    // E_FAIL without a worker; otherwise IWorkerThread::Execute's answer.
    HRESULT SendWorkerEvent(ULONG code, const VARIANT& data);
    HRESULT SendWorkerEventUnknown(ULONG code, IUnknown* unknown);
    // Stops the timer, drops the worker's DTM, lets the queued events run and ends the
    // thread; one that does not end in time is left running and logged, never killed.
    bool StopWorkerThread();

private:
    // Asks the thread's loop to end behind the queued events; false when it could not be asked.
    bool AskToQuit();
    // Waits for the thread to end, pumping the calling thread's messages.
    DWORD WaitForEnd();

    ScopedHandle thread_;
    DWORD threadId_ = 0;
    ComPtr<IWorkerThread> proxy_;
};

}  // namespace k7140
