// The catalogue order: the places in which the records stand in the data set.
#pragma once

#include <span>

#include "catalogue/catalogue_rows.h"

namespace k7140 {

// Where the records of one place come from.
enum class CatalogueSource : BYTE {
    kInternal,      // the DTM's own records, in the order of the runs
    kGroupTitles,   // the group titles
    kPhysical,      // the block tables, in the block's own order
    kTransducer1,
    kTransducer2,
    kAnalogInput1,
    kAnalogInput2,
};

// One place of the catalogue order: the source and the ids it contributes there.
struct CataloguePlace {
    CatalogueSource source;
    std::span<const IdRun> ids;
};

std::span<const CataloguePlace> CatalogueOrder();

// The number of records the complete catalogue holds.
inline constexpr LONG kCatalogueRecordCount = 911;

}  // namespace k7140
