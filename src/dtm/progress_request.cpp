#include "dtm/progress_request.h"

#include "dtm/interface_proxies.h"
#include "interfaces/IDtmEvents.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_init.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/marshal.h"
#include "platform/system/system.h"
#include "platform/system/threads.h"

namespace k7140 {
namespace {

// What a report's thread takes over: the two marshalled interfaces and the request.
struct ProgressThreadData {
    LPSTREAM container = nullptr;
    LPSTREAM state = nullptr;
    std::unique_ptr<ProgressRequest> request;

    ProgressThreadData() = default;
    ProgressThreadData(const ProgressThreadData&) = delete;
    ProgressThreadData& operator=(const ProgressThreadData&) = delete;
    ~ProgressThreadData()
    {
        // A stream not taken gives its reference back.
        if (container != nullptr)
            reinterpret_cast<IUnknown*>(container)->Release();
        if (state != nullptr)
            reinterpret_cast<IUnknown*>(state)->Release();
    }
};

template <class Interface>
ComPtr<Interface> Unmarshal(LPSTREAM& stream)
{
    ComPtr<Interface> result;
    if (stream != nullptr)
        CoGetInterfaceAndReleaseStream(std::exchange(stream, nullptr), uuidof<Interface>(),
                                       reinterpret_cast<void**>(result.GetAddressOf()));
    return result;
}

// The report's end, signalled when this goes, however the report's work ended.
class ReportEnd {
public:
    explicit ReportEnd(const ProgressRequest& request) : request_(request) {}
    ~ReportEnd() { request_.SignalDone(); }
    ReportEnd(const ReportEnd&) = delete;
    ReportEnd& operator=(const ReportEnd&) = delete;

private:
    const ProgressRequest& request_;
};

// The module lock the thread's start took, given back as the thread's last step.
struct ModuleLockOfThread {
    ModuleLockOfThread() = default;
    ModuleLockOfThread(const ModuleLockOfThread&) = delete;
    ModuleLockOfThread& operator=(const ModuleLockOfThread&) = delete;
    ~ModuleLockOfThread() { ModuleLockCount().fetch_sub(1); }
};

DWORD ProgressThreadMain(LPVOID parameter)
{
    return CallbackBoundary(DWORD{1}, [&]() -> DWORD {
        const ModuleLockOfThread moduleLock;
        std::unique_ptr<ProgressThreadData> data(static_cast<ProgressThreadData*>(parameter));
        // A later report waits for this one's end also where this one could not run.
        const ReportEnd ended(*data->request);
        // The report before this one first, also when this one cannot run: its end then comes
        // after that report's, and the reports end in the order they were started.
        data->request->AwaitTurn();
        CoInitialize(nullptr);
        {
            const ComPtr<IFdtContainer> container = Unmarshal<IFdtContainer>(data->container);
            const ComPtr<IStateControl> state = Unmarshal<IStateControl>(data->state);
            // Whatever becomes of the report, it has ended: signalled before the thread lets go
            // of the DTM, so that the DTM's last release finds its reports ended.
            const ReportEnd endedBeforeRelease(*data->request);
            if (container != nullptr && state != nullptr)
                data->request->Run(container.Get(), state.Get());
        }
        CoUninitialize();
        return 0;
    });
}

}  // namespace

ProgressRequest::ProgressRequest(std::u16string_view title, SHORT percent, VARIANT_BOOL show,
                                 std::shared_ptr<const ScopedHandle> done, std::shared_ptr<const ScopedHandle> previous)
    : title_(title), percent_(percent), show_(show), done_(std::move(done)), previous_(std::move(previous))
{
}

ProgressRequest::~ProgressRequest() = default;

HRESULT ProgressRequest::Run(IFdtContainer* container, IStateControl* state)
{
    ScopedBstr systemTag;
    HRESULT hr = state->GetSystemTag(systemTag.Receive());
    if (FAILED(hr))
        return hr;
    ComPtr<IDtmEvents> events;
    if (FAILED(container->QueryInterface(IID_IDtmEvents, reinterpret_cast<void**>(events.GetAddressOf()))) ||
        events == nullptr)
        return E_FAIL;
    return events->OnProgress(systemTag.Get(), title_.Get(), percent_, show_);
}

void ProgressRequest::AwaitTurn() const
{
    if (previous_ == nullptr || !*previous_)
        return;
    // Reports end in the order they were started: a wait that could not be made (the thread's
    // first, which makes its waiter) is made again once memory allows.
    while (WaitForSingleObject(previous_->Get(), INFINITE) == WAIT_FAILED &&
           GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
        Sleep(1);
}

void ProgressRequest::SignalDone() const
{
    if (done_ != nullptr && *done_)
        SetEvent(done_->Get());
}

HRESULT StartProgressThread(IUnknown* container, IUnknown* dtm, std::unique_ptr<ProgressRequest>& request,
                            DWORD* threadId)
{
    if (container == nullptr || dtm == nullptr || request == nullptr)
        return E_FAIL;
    ComPtr<IFdtContainer> fdtContainer;
    ComPtr<IStateControl> state;
    if (FAILED(container->QueryInterface(IID_IFdtContainer, reinterpret_cast<void**>(fdtContainer.GetAddressOf()))) ||
        FAILED(dtm->QueryInterface(IID_IStateControl, reinterpret_cast<void**>(state.GetAddressOf()))))
        return E_FAIL;
    EnsureInterfaceProxies();
    auto data = std::make_unique<ProgressThreadData>();
    if (FAILED(CoMarshalInterThreadInterfaceInStream(IID_IFdtContainer, fdtContainer.Get(), &data->container)) ||
        FAILED(CoMarshalInterThreadInterfaceInStream(IID_IStateControl, state.Get(), &data->state)))
        return E_FAIL;
    data->request = std::move(request);
    // The thread runs code of this module: the module stays loaded until it has ended.
    ModuleLockCount().fetch_add(1);
    ProgressThreadData* handOver = data.get();
    ScopedHandle thread(CreateThread(nullptr, 0, ProgressThreadMain, handOver, 0, threadId));
    if (!thread) {
        ModuleLockCount().fetch_sub(1);
        request = std::move(data->request);
        return E_FAIL;
    }
    data.release();  // the thread's now
    return S_OK;
}

}  // namespace k7140
