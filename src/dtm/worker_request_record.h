// The upload or download request that events 3 and 4 carry, as an archive record.
#pragma once

#include "platform/automation/bstr.h"
#include "xml/archive_record.h"

namespace k7140 {

class WorkerRequestRecord : public ArchiveRecord {
public:
    WorkerRequestRecord() = default;
    WorkerRequestRecord(const OLECHAR* invokeId, const OLECHAR* request)
        : invokeId(SysAllocString(invokeId)), requestText(SysAllocString(request))
    {
    }
    WorkerRequestRecord(const WorkerRequestRecord&) = delete;
    WorkerRequestRecord& operator=(const WorkerRequestRecord&) = delete;
    ~WorkerRequestRecord() override
    {
        SysFreeString(invokeId);
        SysFreeString(requestText);
    }

    bool Serialize() override
    {
        return TransferText(invokeId) && TransferText(requestText) && TransferBool(flag);
    }

    BSTR invokeId = nullptr;
    BSTR requestText = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;  // senders pass FALSE; the worker does not use it
};

// The record as VT_ARRAY|VT_VARIANT (a count pass, the vector, a write pass).
HRESULT SaveRecordToVariant(ArchiveRecord& record, VARIANT* out);
// Reads the record from VT_ARRAY|VT_VARIANT; E_FAIL for another type or a record that
// does not read.
HRESULT LoadRecordFromVariant(const VARIANT& data, ArchiveRecord& record);

}  // namespace k7140
