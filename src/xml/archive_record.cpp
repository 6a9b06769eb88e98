#include "xml/archive_record.h"

#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {

void ArchiveRecord::Attach(LONG mode, SAFEARRAY* array)
{
    mode_ = mode;
    index_ = 0;
    array_ = array;
}

// Saves element (mode 1) or loads it (mode 2, only of type vt); advances on success.
bool ArchiveRecord::Transfer(VARTYPE vt, VARIANT& element, bool& loaded)
{
    loaded = false;
    if (mode_ == kSave) {
        if (array_ == nullptr || FAILED(SafeArrayPutElement(array_, &index_, &element)))
            return false;
    } else if (mode_ == kLoad) {
        if (array_ == nullptr || FAILED(SafeArrayGetElement(array_, &index_, &element)))
            return false;
        if (element.vt != vt) {
            VariantClear(&element);
            return false;
        }
        loaded = true;
    }
    ++index_;
    return true;
}

bool ArchiveRecord::TransferULong(ULONG& field)
{
    ScopedVariant element;
    VARIANT* slot = element.Receive();
    if (mode_ == kSave) {
        slot->vt = VT_UI4;
        slot->ulVal = field;
    }
    bool loaded = false;
    if (!Transfer(VT_UI4, *slot, loaded))
        return false;
    if (loaded)
        field = slot->ulVal;
    return true;
}

bool ArchiveRecord::TransferText(BSTR& field)
{
    ScopedVariant element;
    VARIANT* slot = element.Receive();
    if (mode_ == kSave) {
        slot->vt = VT_BSTR;
        slot->bstrVal = SysAllocStringLen(field, SysStringLen(field));
        if (field != nullptr && slot->bstrVal == nullptr)
            return false;
    }
    bool loaded = false;
    if (!Transfer(VT_BSTR, *slot, loaded))
        return false;
    if (loaded) {
        SysFreeString(field);
        field = slot->bstrVal;
        slot->vt = VT_EMPTY;  // the text now belongs to the field
    }
    return true;
}

bool ArchiveRecord::TransferBool(VARIANT_BOOL& field)
{
    ScopedVariant element;
    VARIANT* slot = element.Receive();
    if (mode_ == kSave) {
        slot->vt = VT_BOOL;
        slot->boolVal = field;
    }
    bool loaded = false;
    if (!Transfer(VT_BOOL, *slot, loaded))
        return false;
    if (loaded)
        field = slot->boolVal;
    return true;
}

namespace {

// Counts, creates and fills one record's own array.
HRESULT SaveRecord(ArchiveRecord& record, ScopedSafeArray& array)
{
    record.Attach(ArchiveRecord::kCount, nullptr);
    if (!record.Serialize())
        return E_FAIL;
    array.Reset(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(record.ElementIndex())));
    if (!array)
        return E_FAIL;
    record.Attach(ArchiveRecord::kSave, array.Get());
    return record.Serialize() ? S_OK : E_FAIL;
}

}  // namespace

HRESULT PairListToVariant(ArchiveRecordList list, VARIANT* out)
{
    if (out == nullptr)
        return E_POINTER;
    ScopedSafeArray outer(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(list.size())));
    if (!outer)
        return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ScopedSafeArray inner;
        if (list[i] == nullptr || FAILED(SaveRecord(*list[i], inner)))
            return E_FAIL;
        ScopedVariant element(inner.Release());
        LONG index = static_cast<LONG>(i);
        if (FAILED(SafeArrayPutElement(outer.Get(), &index, element.AsInput())))
            return E_FAIL;
    }
    VariantClear(out);
    out->vt = VT_ARRAY | VT_VARIANT;
    out->parray = outer.Release();
    return S_OK;
}

HRESULT CheckRecordList(const VARIANT& source, LONG& lower, ULONG& count)
{
    if (source.vt != (VT_ARRAY | VT_VARIANT) || source.parray == nullptr || SafeArrayGetDim(source.parray) != 1)
        return E_INVALIDARG;
    lower = source.parray->rgsabound[0].lLbound;
    count = source.parray->rgsabound[0].cElements;
    return S_OK;
}

HRESULT LoadRecordAt(SAFEARRAY* outer, LONG index, ArchiveRecord& record)
{
    ScopedVariant element;
    HRESULT hr = SafeArrayGetElement(outer, &index, element.Receive());
    if (FAILED(hr))
        return hr;
    if (element.type() != (VT_ARRAY | VT_VARIANT) || element.Get().parray == nullptr)
        return E_INVALIDARG;
    record.Attach(ArchiveRecord::kLoad, element.Get().parray);
    return record.Serialize() ? S_OK : E_FAIL;
}

}  // namespace k7140
