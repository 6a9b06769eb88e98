#include "dataset/data_set_records_view.h"

namespace k7140 {

std::ptrdiff_t DataSetRecordsView::FindIndex(ULONG id) const
{
    if (id > 0x7FFFFFFFu)
        return -1;
    return dataSet_.FindParameterIndex(static_cast<LONG>(id));
}

HRESULT DataSetRecordsView::PutLoadedValue(std::size_t index, const VARIANT& value)
{
    return VariantCopy(&dataSet_.At(static_cast<LONG>(index)).value, &value);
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
