#include "dataset/data_set_records_view.h"

#include "platform/automation/scoped_variant.h"

namespace k7140 {

std::ptrdiff_t DataSetRecordsView::FindIndex(ULONG id) const
{
    if (id > 0x7FFFFFFFu)
        return -1;
    return dataSet_.FindParameterIndex(static_cast<LONG>(id));
}

HRESULT DataSetRecordsView::PutLoadedValue(std::size_t index, const VARIANT& value)
{
    if (value.vt != Record(index).VarType())
        return E_INVALIDARG;  // a record holds a value of its own type only
    ScopedVariant copy;
    const HRESULT hr = VariantCopy(copy.Receive(), &value);
    if (FAILED(hr))
        return hr;
    dataSet_.RecordAt(static_cast<LONG>(index)).TakeValue(copy.Release());
    return S_OK;
}

HRESULT DataSetRecordsView::StoreUnmarked(std::size_t index, const VARIANT& value)
{
    if (store_)
        return store_(IdAt(index), value);
    return PutLoadedValue(index, value);
}

void DataSetRecordsView::ReportProgress(std::size_t index, std::size_t count, const OLECHAR* text) const
{
    dataSet_.ReportProgress(static_cast<LONG>(index), static_cast<LONG>(count), text != nullptr ? text : u"");
}

}  // namespace k7140
