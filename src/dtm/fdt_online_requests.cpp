// IDtmOnlineParameter: the frame's upload, download and cancel requests, and the wait for
// the DTM to be online that the online operations share.
#include "dtm/fdt_services_part.h"
#include "dtm/worker_events.h"
#include "dtm/worker_request_record.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "platform/system/system.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {
namespace {

bool MayGoOnline(LONG state) { return state == 9 || state == 10 || state == 12; }

// The service command that queues the connected device's check.
constexpr ULONG kCommandIdentifyDevice = 26;

}  // namespace

bool FdtServicesPart::WaitForOnlineState(LONG state)
{
    DtmMembers& m = Members();
    // Inside a call of the worker's, however deep: the worker that would connect, or carry a
    // connect out that it has queued, waits for this call to return, so a wait for the online
    // state could only run out. The request is refused at once and nothing is queued.
    if ((state == 9 || state == 10) && m.worker.WaitsForCallingThread())
        return false;
    if (state == 9) {
        // The worker connects and signals the event whatever became of it. An event it
        // signals after this wait has given up reaches nothing: handle ids are never reused.
        // Under the methods' boundary: an event that could not be made fails the request.
        const ScopedHandle connected(Made(CreateEvent(nullptr, TRUE, FALSE, nullptr)));
        if (FAILED(m.worker.SendWorkerEvent(kEventConnect, ScopedVariant(HandleToULong(connected.Get())))))
            return false;
        Waited(WaitPumpingMessages(connected.Get(), m.connectTimeoutMs));
    }
    // Until the state settles in 9 or 12; whether it did is for the caller to read.
    Waited(WaitPumpingMessages(m.stableCommunication.Get(), m.connectTimeoutMs));
    return true;
}

HRESULT FdtServicesPart::RequestTransfer(ULONG event, BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DtmMembers& m = Members();
    if (m.userLevel <= 1 || m.wrongDeviceFound)
        return S_FALSE;
    auto control = Query<IStateControl>();
    LONG state = 0;
    if (control == nullptr || FAILED(control->GetState(&state)) || !MayGoOnline(state) || !WaitForOnlineState(state))
        return S_FALSE;
    if (FAILED(control->GetState(&state)) || state != 12)
        return S_FALSE;
    // Taken while the connect answer is still handled (the frame heard online inside it), the
    // request would reach the worker before the connection's device check, and the transfer
    // find the device not yet accepted: the check is queued first, as it is for a request made
    // after the answer.
    if (m.deviceCheckPending && m.deviceCheckTicket == kNoDeviceCheck) {
        if (auto command = Query<IServiceCommand>())
            command->ExecuteCommand(ScopedVariant(kCommandIdentifyDevice), ScopedVariant());
        if (FAILED(control->GetState(&state)) || state != 12)
            return S_FALSE;
    }
    // The worker takes one transfer request at a time; it refuses a second one.
    WorkerRequestRecord request(invokeId, parameterPath);
    ScopedVariant data;
    if (FAILED(SaveRecordToVariant(request, data.Receive())) || FAILED(m.worker.SendWorkerEvent(event, data)))
        return S_FALSE;
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT FdtServicesPart::CancelAction(BSTR invokeId, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        DtmMembers& m = Members();
        if (m.userLevel <= 1)
            return S_FALSE;
        LONG state = 0;
        auto control = Query<IStateControl>();
        if (control == nullptr || FAILED(control->GetState(&state)))
            return S_FALSE;
        if (state != 9 && state != 10 && state != 12)
            return S_FALSE;  // nothing to cancel, and going offline cannot be stopped
        if (!m.worker.HasWorker())
            return E_FAIL;
        // The worker carries the cancel out at once: the pending transfer of this invokeId.
        VARIANT id;
        VariantInit(&id);
        id.vt = VT_BSTR;
        id.bstrVal = invokeId == nullptr ? nullptr : SysAllocStringLen(invokeId, SysStringLen(invokeId));
        ScopedVariant held;
        held.Reset(id);
        const HRESULT hr = m.worker.SendWorkerEvent(kEventCancel, held);
        if (FAILED(hr))
            return hr;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT FdtServicesPart::DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        return RequestTransfer(kEventDownload, invokeId, parameterPath, result);
    }, result);
}

HRESULT FdtServicesPart::UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        return RequestTransfer(kEventUpload, invokeId, parameterPath, result);
    }, result);
}

}  // namespace k7140
