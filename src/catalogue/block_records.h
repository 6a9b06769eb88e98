// Adds a block's records from its tables: parameters with the carried address derived
// from the record table, transfer records with their record address.
#pragma once

#include <span>

#include "catalogue/catalogue_rows.h"
#include "catalogue/record_adders.h"

namespace k7140 {

// Adds the block's records whose ids lie in `place`, in the block's catalogue order (its
// order runs, or ascending ids when it gives none).
void AddBlockRecords(DataSet* dataSet, const BlockTable& block, std::span<const IdRun> place,
                     const CatalogueReporter& report);

}  // namespace k7140
