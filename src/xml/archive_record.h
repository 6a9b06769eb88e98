// ArchiveRecord: a record that saves and loads itself field by field into a
// one-dimensional SAFEARRAY of VARIANT, so that lists of records can travel
// inside one VARIANT (worker-event data, cyclic read subscriptions).
#pragma once

#include <memory>
#include <vector>

#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"

namespace k7140 {

class ArchiveRecord {
public:
    enum Mode : LONG { kCount = 0, kSave = 1, kLoad = 2 };

    virtual ~ArchiveRecord() = default;
    // Visits the fields in their declared order; false at the first field that fails.
    virtual bool Serialize() = 0;

    // Sets the mode and the array (not owned) and starts at element 0.
    void Attach(LONG mode, SAFEARRAY* array);
    // Elements visited so far; after a count pass, the number of elements.
    LONG ElementIndex() const { return index_; }

protected:
    // Each transfers one field as one element: a 32-bit number as VT_UI4, a text
    // as VT_BSTR, a flag as VT_BOOL. Loading requires exactly that type.
    bool TransferULong(ULONG& field);
    bool TransferText(BSTR& field);  // on load the old text is freed
    bool TransferBool(VARIANT_BOOL& field);

private:
    bool Transfer(VARTYPE vt, VARIANT& element, bool& loaded);

    LONG mode_ = kCount;
    LONG index_ = 0;
    SAFEARRAY* array_ = nullptr;
};

// One cyclic read subscription: parameter id and period in milliseconds.
class CyclicReadRecord : public ArchiveRecord {
public:
    CyclicReadRecord() = default;
    CyclicReadRecord(ULONG parameterId, ULONG periodMs) : parameterId(parameterId), periodMs(periodMs) {}
    bool Serialize() override { return TransferULong(parameterId) && TransferULong(periodMs); }

    ULONG parameterId = 0;
    ULONG periodMs = 0;
};

using ArchiveRecordList = std::vector<std::unique_ptr<ArchiveRecord>>;

// Turns the records into one VT_ARRAY|VT_VARIANT whose elements are each record's
// VT_ARRAY|VT_VARIANT. The list is consumed. E_POINTER for a null out, E_OUTOFMEMORY
// when the outer array cannot be created, E_FAIL when a record fails; *out is
// cleared and replaced only on success.
HRESULT PairListToVariant(ArchiveRecordList list, VARIANT* out);

// The receiver's side: loads one record from each element of a VT_ARRAY|VT_VARIANT
// built by PairListToVariant, one default-constructed Record per element; records
// is replaced only when every element loads. E_INVALIDARG for another shape,
// E_FAIL when a record does not load.
template <class Record>
HRESULT VariantToRecordList(const VARIANT& source, std::vector<Record>& records);

HRESULT LoadRecordAt(SAFEARRAY* outer, LONG index, ArchiveRecord& record);
HRESULT CheckRecordList(const VARIANT& source, LONG& lower, ULONG& count);

template <class Record>
HRESULT VariantToRecordList(const VARIANT& source, std::vector<Record>& records)
{
    LONG lower = 0;
    ULONG count = 0;
    HRESULT hr = CheckRecordList(source, lower, count);
    if (FAILED(hr))
        return hr;
    std::vector<Record> loaded(count);
    for (ULONG i = 0; i < count; ++i)
        if (FAILED(hr = LoadRecordAt(source.parray, lower + static_cast<LONG>(i), loaded[i])))
            return hr;
    records = std::move(loaded);
    return S_OK;
}

}  // namespace k7140
