#include "dtm/worker_link.h"

#include <memory>
#include <utility>

#include "dtm/dtm_thread.h"
#include "dtm/interface_proxies.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_init.h"
#include "platform/com/marshal.h"
#include "platform/system/debug_output.h"
#include "platform/system/function_boundary.h"
#include "platform/system/system.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {
namespace {

// What the starting thread and the worker share during the start. Both own it, so that a
// start wait that fails cannot free it under a worker that is still starting.
struct WorkerStartRecord {
    ScopedHandle started{Made(CreateEvent(nullptr, TRUE, FALSE, nullptr))};
    WorkerFactory factory = nullptr;
    LPSTREAM stream = nullptr;  // the worker's interface, consumed by the starter

    ~WorkerStartRecord()
    {
        if (stream != nullptr)
            reinterpret_cast<IUnknown*>(stream)->Release();
    }
};

// Wakes the starter when this goes, unless Set did already, however the start ended.
class StartedSignal {
public:
    explicit StartedSignal(HANDLE event) : event_(event) {}
    ~StartedSignal() { Set(); }
    StartedSignal(const StartedSignal&) = delete;
    StartedSignal& operator=(const StartedSignal&) = delete;

    void Set()
    {
        if (event_ != nullptr)
            SetEvent(std::exchange(event_, nullptr));
    }

private:
    HANDLE event_;
};

DWORD WorkerThreadMain(LPVOID parameter)
{
    return CallbackBoundary(DWORD{1}, [&]() -> DWORD {
        std::unique_ptr<std::shared_ptr<WorkerStartRecord>> owned(static_cast<std::shared_ptr<WorkerStartRecord>*>(parameter));
        const std::shared_ptr<WorkerStartRecord> record = *owned;
        StartedSignal started(record->started.Get());
        CoInitialize(nullptr);
        MSG msg;
        SetLastError(0);
        PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // a queue before anyone posts
        // Without its queue the worker could take no event: it is not made, and the starter
        // gets no proxy.
        const bool queued = GetLastError() != static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
        ComPtr<IWorkerThread> worker;
        if (queued && SUCCEEDED(record->factory(worker.GetAddressOf())) && worker != nullptr &&
            FAILED(CoMarshalInterThreadInterfaceInStream(IID_IWorkerThread, worker.Get(), &record->stream)))
            worker.Reset();  // the starter has no proxy through which to stop its loop
        started.Set();
        if (worker != nullptr) {
            worker->Run();
            worker.Reset();
        }
        CoUninitialize();
        return 0;
    });
}

}  // namespace

HRESULT CreateDtmThread(IWorkerThread** worker)
{
    return ComObject<DtmThread>::CreateInstance(IID_IWorkerThread, reinterpret_cast<void**>(worker));
}

WorkerLink::~WorkerLink()
{
    if (thread_)
        StopWorkerThread();
}

HRESULT WorkerLink::Start(IUnknown* dtm)
{
    if (thread_)
        return S_OK;
    EnsureInterfaceProxies();
    auto record = std::make_shared<WorkerStartRecord>();
    record->factory = factory;
    if (!record->started)
        return S_FALSE;
    auto* handOver = new std::shared_ptr<WorkerStartRecord>(record);
    thread_.Reset(CreateThread(nullptr, 0, WorkerThreadMain, handOver, 0, &threadId_));
    if (!thread_) {
        delete handOver;
        return S_FALSE;
    }
    if (WaitPumpingMessages(record->started.Get(), INFINITE) != WAIT_OBJECT_0)
        return S_FALSE;  // the thread is held, without a proxy
    LPSTREAM stream = std::exchange(record->stream, nullptr);
    if (stream == nullptr) {
        // The worker could not make its object and ends by itself.
        thread_.Reset();
        return S_FALSE;
    }
    if (FAILED(CoGetInterfaceAndReleaseStream(stream, IID_IWorkerThread, reinterpret_cast<void**>(proxy_.GetAddressOf()))))
        return S_FALSE;
    SendWorkerEventUnknown(1, dtm);
    return S_OK;
}

bool WorkerLink::WaitsForCallingThread() const { return thread_ && IsServingCallOf(threadId_); }

HRESULT WorkerLink::SendWorkerEvent(ULONG code, const VARIANT& data)
{
    // Held through the call: the frame's loop runs while it waits, and a release made there
    // stops the worker and lets go of the link's proxy.
    const ComPtr<IWorkerThread> proxy = proxy_;
    if (proxy == nullptr)
        return E_FAIL;
    ScopedVariant codeValue(code);
    ScopedVariant scratch;
    return proxy->Execute(codeValue.Get(), data, scratch.Receive());
}

HRESULT WorkerLink::SendWorkerEventUnknown(ULONG code, IUnknown* unknown)
{
    VARIANT data{};
    data.vt = VT_UNKNOWN;
    data.punkVal = unknown;  // borrowed for the call
    return SendWorkerEvent(code, data);
}

// The quit message goes behind the queued events. Where memory ran out for it (the post answers
// FALSE or throws), the worker is asked through its proxy to end its loop itself, which takes
// nothing of its queue: a thread left running would hold the worker's object and its queue.
bool WorkerLink::AskToQuit()
{
    if (CallbackBoundary(FALSE, [&] { return PostThreadMessage(threadId_, WM_QUIT, 0, 0); }))
        return true;
    return proxy_ != nullptr && SendWorkerEvent(kEventEndLoop, ScopedVariant().Get()) == S_OK;
}

// A wait that failed (memory ran out in it) is made once more before the thread is left to end
// by itself: the link lets go of it either way.
DWORD WorkerLink::WaitForEnd()
{
    const auto wait = [&] {
        return CallbackBoundary(DWORD{WAIT_FAILED}, [&] { return WaitPumpingMessages(thread_.Get(), stopTimeoutMs); });
    };
    const DWORD first = wait();
    return first == WAIT_FAILED ? wait() : first;
}

bool WorkerLink::StopWorkerThread()
{
    if (!thread_)
        return true;
    if (proxy_ != nullptr) {
        ScopedVariant stop(static_cast<LONG>(0), VT_I4);
        proxy_->SetTimer(stop.Get());
        SendWorkerEventUnknown(1, nullptr);
    }
    if (!AskToQuit()) {
        OutputDebugStringA("K71.40 DTM: the worker thread could not be asked to stop and is left to itself");
    } else if (WaitsForCallingThread()) {
        // Inside a call of the worker's: it ends once that call has returned, and a wait for
        // it here could only run out.
        OutputDebugStringA("K71.40 DTM: the worker thread waits for the DTM's thread and is left to end by itself");
    } else if (WaitForEnd() != WAIT_OBJECT_0) {
        OutputDebugStringA("K71.40 DTM: the worker thread did not stop in time and is left running");
    }
    thread_.Reset();
    proxy_.Reset();
    return true;
}

}  // namespace k7140
