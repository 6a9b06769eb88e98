#include "dtm/parameter_part.h"

#include <vector>

#include "dataset/data_set_records_view.h"
#include "dataset/parameter_data_persistence.h"
#include "dataset/parameters_document.h"
#include "dataset/parameters_reader.h"
#include "dataset/value_store.h"
#include "dtm/dtm_state_part.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/variant_id.h"

namespace k7140 {

namespace {

// The documents' scope of all records, and their selection of the changed ones.
constexpr LONG kAllRecords = 0;
constexpr LONG kChangedOnly = 1;

}  // namespace

bool ParameterPart::DeviceReachable(TransferPurpose purpose)
{
    return DeviceMayBeReached(Members(), purpose);
}

HRESULT ParameterPart::ReadForDeviceCheck(VARIANT ticket, VARIANT id, VARIANT* value)
{
    return ComBoundary([&]() -> HRESULT {
        // The read is the check's by what it carries, whoever calls and whatever call the frame's
        // thread serves meanwhile; the ticket is asked for as the read begins, before anything
        // dispatches.
        ULONG carried = 0;
        const bool current = SUCCEEDED(VariantToULong(ticket, &carried)) && carried != kNoDeviceCheck &&
                             carried == Members().deviceCheckTicket;
        return ReadOnlineValueFor(current ? TransferPurpose::DeviceCheck : TransferPurpose::Online, id, value);
    }, value);
}

HRESULT ParameterPart::LoadParameterData(IUnknown* stream, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        DataSetRecordsView view(ParameterData(), [this](ULONG id, const VARIANT& value) {
            return StoreValue(id, value, kDoNotMarkChanged);
        });
        const HRESULT hr = LoadParameterDataFromStream(view, stream, done);
        // Loaded units are put in without the store: the values loaded with them already stand
        // in them (and a refused load has put the earlier values back the same way).
        SyncPreviousUnits();
        return hr;
    }, done);
}

HRESULT ParameterPart::SaveParameterData(IUnknown* stream, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        const DataSetRecordsView view(ParameterData());
        return SaveParameterDataToStream(view, stream, done);
    }, done);
}

HRESULT ParameterPart::GetParameterDocument(BSTR* document)
{
    return ComBoundary([&]() -> HRESULT {
        if (document == nullptr)
            return E_INVALIDARG;
        *document = nullptr;
        const DataSetRecordsView view(ParameterData());
        return WriteParametersDocument(view, nullptr, kAllRecords, kChangedOnly, document);
    }, document);
}

HRESULT ParameterPart::WriteExportDocument(BSTR* document)
{
    const DataSetRecordsView view(ParameterData());
    return WriteParametersDocument(view, u"Export", kScopePersistedRecords, 0, document);
}

HRESULT ParameterPart::ReadImportDocument(BSTR document)
{
    // The values as they were, to tell whether the import changed any: what follows from the
    // stored values (relations, device rules) counts as well, and changed means what the value
    // store takes for a change (a negative zero for a positive one, not a NaN for itself).
    const DataSet& data = ParameterData();
    std::vector<ScopedVariant> before;
    before.reserve(static_cast<std::size_t>(data.Count()));
    for (LONG i = 0; i < data.Count(); ++i)
        before.emplace_back(data.RecordAt(i).Value());
    const HRESULT hr = ReadImportValues(document);
    if (FAILED(hr))
        return hr;
    for (LONG i = 0; i < data.Count(); ++i)
        if (!IsUnchangedValue(data.RecordAt(i).Value(), before[static_cast<std::size_t>(i)].Get()))
            return S_OK;
    return S_FALSE;
}

HRESULT ParameterPart::ReadImportValues(BSTR document)
{
    const LONG userLevel = Members().userLevel;
    DataSetRecordsView view(
        ParameterData(),
        [this, userLevel](ULONG id, const VARIANT& value) {
            const DataSetRecord* record = LookupRecord(ParameterData(), id);
            if (record == nullptr || record->RequiredUserLevel() > userLevel)
                return S_FALSE;  // above the user's level: the record keeps its value
            return StoreValue(id, value, kDoNotMarkChanged);
        },
        [this](bool hold) { HoldDependentUpdates(hold ? VARIANT_TRUE : VARIANT_FALSE); });
    return ReadParameterDocument(view, document, u"Import");
}

}  // namespace k7140
