#include "dtm/parameter_part.h"

#include "dataset/data_set_records_view.h"
#include "dataset/parameter_data_persistence.h"
#include "dataset/parameters_document.h"

namespace k7140 {

namespace {

// The documents' scope of all records, and their selection of the changed ones.
constexpr LONG kAllRecords = 0;
constexpr LONG kChangedOnly = 1;

}  // namespace

HRESULT ParameterPart::LoadParameterData(IUnknown* stream, VARIANT_BOOL* done)
{
    DataSetRecordsView view(ParameterData(), [this](ULONG id, const VARIANT& value) {
        return StoreValue(id, value, kDoNotMarkChanged);
    });
    const HRESULT hr = LoadParameterDataFromStream(view, stream, done);
    // Loaded units are put in without the store: the values loaded with them already stand
    // in them (and a refused load has put the earlier values back the same way).
    SyncPreviousUnits();
    return hr;
}

HRESULT ParameterPart::SaveParameterData(IUnknown* stream, VARIANT_BOOL* done)
{
    const DataSetRecordsView view(ParameterData());
    return SaveParameterDataToStream(view, stream, done);
}

HRESULT ParameterPart::GetParameterDocument(BSTR* document)
{
    if (document == nullptr)
        return E_INVALIDARG;
    *document = nullptr;
    const DataSetRecordsView view(ParameterData());
    return WriteParametersDocument(view, nullptr, kAllRecords, kChangedOnly, document);
}

}  // namespace k7140
