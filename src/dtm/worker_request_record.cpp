#include "dtm/worker_request_record.h"

#include "platform/automation/scoped_safearray.h"

namespace k7140 {

HRESULT SaveRecordToVariant(ArchiveRecord& record, VARIANT* out)
{
    if (out == nullptr)
        return E_POINTER;
    record.Attach(ArchiveRecord::kCount, nullptr);
    if (!record.Serialize())
        return E_FAIL;
    ScopedSafeArray array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(record.ElementIndex())));
    if (array.Get() == nullptr)
        return E_OUTOFMEMORY;
    record.Attach(ArchiveRecord::kSave, array.Get());
    if (!record.Serialize())
        return E_FAIL;
    const HRESULT cleared = VariantClear(out);
    if (FAILED(cleared))
        return cleared;
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = array.Release();
    return S_OK;
}

HRESULT LoadRecordFromVariant(const VARIANT& data, ArchiveRecord& record)
{
    if (data.vt != (VT_ARRAY | VT_VARIANT) || data.parray == nullptr)
        return E_FAIL;
    record.Attach(ArchiveRecord::kLoad, data.parray);
    return record.Serialize() ? S_OK : E_FAIL;
}

}  // namespace k7140
