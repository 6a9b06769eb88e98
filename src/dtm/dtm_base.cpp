#include "dtm/dtm_base.h"

#include "dtm/worker_events.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"

namespace k7140 {

DtmBase::DtmBase()
{
    ParameterData().SetProgressPoster([this](std::u16string_view text, SHORT percent, bool show) {
        PostProgress(text, percent, show ? VARIANT_TRUE : VARIANT_FALSE);
    });
    ParameterData().SetStopFlag(&members_.transferStopRequested);
}

HRESULT DtmBase::TransferOneRecord(TransferDirection direction, ULONG id, DeviceTransfer* transfer)
{
    if (direction == TransferDirection::Upload)
        return ReadDeviceAndWait(id, transfer);
    ScopedVariant value;
    const HRESULT hr = GetParameterValue(id, value.Receive());
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL done = VARIANT_FALSE;
    return ApplyValue(id, value.Get(), transfer, &done);
}

// The worker holds a subscription only for the reads the registered user interfaces asked
// for, all of them in the DTM's subscription table; for any other id event 9 would find none
// and only cost a call to the worker's thread for every element of every record.
void DtmBase::TransferFinished(ULONG id)
{
    if (!members_.worker.HasWorker())
        return;
    for (const auto& [userInterface, reads] : members_.subscriptions) {
        for (const SubscribedRead& read : reads) {
            if (read.parameterId == id) {
                // Sent once more where memory ran out for it: the worker's subscription stays
                // busy, and is never read again, until it comes.
                const ScopedVariant done(id);
                if (members_.worker.SendWorkerEvent(kEventCyclicReadDone, done) == E_OUTOFMEMORY)
                    members_.worker.SendWorkerEvent(kEventCyclicReadDone, done);
                return;
            }
        }
    }
}

HRESULT DtmBase::GetUserLevel(LONG* level)
{
    return ComBoundary([&]() -> HRESULT {
        if (level == nullptr)
            return E_INVALIDARG;
        *level = members_.userLevel;
        return S_OK;
    }, level);
}

HRESULT DtmBase::StoreTransferResult(VARIANT_BOOL ok, ULONG id, VARIANT value, BSTR errorText)
{
    return ComBoundary([&]() -> HRESULT {
        return StoreTransferResultInDataSet(ok, id, value, errorText);
    });
}

HRESULT DtmBase::UploadDataSet(BSTR, VARIANT_BOOL* ok)
{
    return ComBoundary([&]() -> HRESULT {
        return TransferDataSet(TransferDirection::Upload, ok);
    }, ok);
}

HRESULT DtmBase::DownloadDataSet(BSTR, VARIANT_BOOL* ok)
{
    return ComBoundary([&]() -> HRESULT {
        return TransferDataSet(TransferDirection::Download, ok);
    }, ok);
}

HRESULT DtmBase::SetBulkUpdate(VARIANT_BOOL bulk)
{
    return ComBoundary([&]() -> HRESULT {
        return PersistencePart::SetBulkUpdate(bulk != VARIANT_FALSE);
    });
}

HRESULT DtmBase::MarkToBeDownloaded(ULONG id)
{
    const DataSetRecord* record = LookupRecord(ParameterData(), id);
    if (record == nullptr)
        return E_INVALIDARG;
    return SetParameterStateFlags(id, record->StateFlags() | kFlagDiffersFromDevice);
}

HRESULT DtmBase::InterfaceSupportsErrorInfo(REFIID riid)
{
    return ComBoundary([&]() -> HRESULT {
        return riid == IID_IQuortex_6620_Revision_2 ? S_OK : S_FALSE;
    });
}

HRESULT DtmBase::GetLockState(LONG* pbLocked)
{
    return ComBoundary([&]() -> HRESULT {
        if (pbLocked == nullptr)
            return E_INVALIDARG;
        *pbLocked = members_.lockedByFrame ? 1 : 0;
        return S_OK;
    }, pbLocked);
}

HRESULT DtmBase::OnlineParamUpload()
{
    return ComBoundary([&]() -> HRESULT {
        return E_NOTIMPL;  // the device class has the online upload list
    });
}

// Honoured by a running online upload, and by one asked of the worker that has not begun (the
// view that asked for it may be let go before the worker gets to it); a request made while
// only a data-set upload runs would otherwise stop the next online upload before its first
// read.
HRESULT DtmBase::StopOnlineParamUpload()
{
    return ComBoundary([&]() -> HRESULT {
        // The running upload and every one asked so far: a stop ends them all.
        members_.onlineUploadStopRequested = members_.onlineUploadRunning;
        members_.onlineUploadsStopped = members_.onlineUploadsAsked;
        return S_OK;
    });
}

}  // namespace k7140
