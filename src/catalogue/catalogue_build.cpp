#include "catalogue/catalogue_build.h"

#include "catalogue/block_records.h"
#include "catalogue/catalogue_order.h"
#include "catalogue/group_titles.h"
#include "catalogue/internal_records.h"
#include "catalogue/shared_catalogue.h"
#include "xml/memory_failure.h"

namespace k7140 {

namespace {

struct Blocks {
    BlockTable physical = PhysicalBlockTable();
    BlockTable transducer1 = Transducer1BlockTable();
    BlockTable transducer2 = Transducer2BlockTable();
    BlockTable analogInput1 = AnalogInput1BlockTable();
    BlockTable analogInput2 = AnalogInput2BlockTable();

    const BlockTable* Of(CatalogueSource source) const
    {
        switch (source) {
        case CatalogueSource::kPhysical: return &physical;
        case CatalogueSource::kTransducer1: return &transducer1;
        case CatalogueSource::kTransducer2: return &transducer2;
        case CatalogueSource::kAnalogInput1: return &analogInput1;
        case CatalogueSource::kAnalogInput2: return &analogInput2;
        default: return nullptr;
        }
    }
};

}  // namespace

void AddCatalogueRecords(DataSet* dataSet, const CatalogueReporter& report)
{
    const Blocks blocks;
    dataSet->Reserve(static_cast<std::size_t>(kCatalogueRecordCount));
    for (const CataloguePlace& place : CatalogueOrder()) {
        if (const BlockTable* block = blocks.Of(place.source)) {
            AddBlockRecords(dataSet, *block, place.ids, report);
            continue;
        }
        for (const IdRun& run : place.ids)
            for (LONG id = run.first; id <= run.last; ++id) {
                if (place.source == CatalogueSource::kInternal)
                    AddInternalRecord(dataSet, id, report);
                else
                    AddGroupTitle(dataSet, id, report);
            }
    }
}

HRESULT BuildCatalogue(CatalogueBuildTarget& target)
{
    if (target.dataSet == nullptr)
        return E_POINTER;

    // 1-2. The language, announced to the channels and the user interfaces.
    if (target.currentLanguage != nullptr)
        *target.currentLanguage = kInitialLanguage;
    VARIANT language;
    VariantInit(&language);
    language.vt = VT_I4;
    language.lVal = kInitialLanguage;
    if (target.notifyChannels) {
        const HRESULT hr = target.notifyChannels(kNotifyLanguage, language);
        if (FAILED(hr))
            return hr;
    }
    if (target.broadcastNotification) {
        const HRESULT hr = target.broadcastNotification(kNotifyLanguage, language);
        if (FAILED(hr))
            return hr;
    }

    // 3. The records in catalogue order: the shared ones, with what their build reported,
    // or a build of this data set's own.
    if (target.shared != nullptr) {
        target.dataSet->BindSharedRecords(target.shared->records);
        if (target.report)
            for (const std::u16string& text : target.shared->diagnostics)
                target.report(text);
    } else {
        AddCatalogueRecords(target.dataSet, target.report);
    }

    // 4. Data-set state and the names list.
    if (target.dataSetState != nullptr)
        *target.dataSetState = 0;
    if (target.names != nullptr)
        FillNames(*target.dataSet, target.names);

    // 5-6. State 1 and the common controls.
    if (target.setState) {
        const HRESULT hr = target.setState(kStateConstructed);
        if (FAILED(hr))
            return hr;
    }
    if (target.initCommonControls) {
        const HRESULT hr = target.initCommonControls();
        if (FAILED(hr))
            return hr;
    }

    // 7. The translation file; its result does not matter here, but where memory ran out: the
    // texts are then partly translated.
    if (target.reloadTranslation) {
        const HRESULT hr = target.reloadTranslation();
        if (IsMemoryFailure(hr))
            return hr;
    }

    // 8. Transfer lists, configured channels and unit lists.
    if (target.lists != nullptr)
        FillCatalogueLists(target.lists);
    return S_OK;
}

}  // namespace k7140
