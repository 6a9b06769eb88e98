#include "dtm/dtm_base.h"

#include <functional>
#include <utility>
#include <vector>

#include "dtm/data_set_attributes_copy.h"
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

namespace {

class ConfiguredDataCopy : public DataSetCopy {
public:
    ConfiguredDataCopy(std::unique_ptr<DataSetCopy> values, std::vector<ULONG>* units, std::vector<ULONG> unitsBefore,
                       std::function<void()> putBackMarks)
        : values_(std::move(values)), units_(units), unitsBefore_(std::move(unitsBefore)),
          putBackMarks_(std::move(putBackMarks))
    {
    }
    HRESULT PutBack() override
    {
        const HRESULT hr = values_->PutBack();
        if (units_ != nullptr)
            units_->swap(unitsBefore_);
        putBackMarks_();
        return hr;
    }

private:
    std::unique_ptr<DataSetCopy> values_;
    std::vector<ULONG>* units_;
    std::vector<ULONG> unitsBefore_;
    std::function<void()> putBackMarks_;
};

}  // namespace

HRESULT DtmBase::CopyConfiguredData(std::unique_ptr<DataSetCopy>* copy)
{
    copy->reset();
    std::unique_ptr<DataSetCopy> values;
    const HRESULT hr = CopyDataSetRecords(ParameterData(), static_cast<IParameterAttributes*>(this), &values);
    if (FAILED(hr))
        return hr;
    const UnitMemory units = ParameterUnitMemory();
    std::vector<ULONG> unitsBefore;
    if (units.previousUnits != nullptr)
        unitsBefore = *units.previousUnits;
    // The previous units keep their size: the swap back neither allocates nor throws.
    *copy = std::make_unique<ConfiguredDataCopy>(std::move(values), units.previousUnits, std::move(unitsBefore),
                                                 [this, marks = DataSetChangeMarks()] { PutBackDataSetChangeMarks(marks); });
    return S_OK;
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
