// The catalogue's constant parts, which every DTM of the process shares: its records, its
// names list and its lists. Built once, on first use, by the first thread that asks (any
// other thread asking meanwhile waits for it), and never changed afterwards, so DTMs in
// any apartment read it at the same time. A DTM keeps what it changes of a record in its
// own data set (DataSetRecord).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_rows.h"
#include "dataset/data_set.h"
#include "dataset/shared_records.h"

namespace k7140 {

struct SharedCatalogue {
    // The 911 records in catalogue order, as the adders build them.
    std::shared_ptr<const SharedRecords> records;
    // One name per catalogue index, as the records are named before any translation.
    std::vector<std::u16string> names;
    // Transfer lists, configured channels, unit parameters and their first previous units.
    CatalogueLists lists;
    // What the build reported ("Init parameter ..."), for the reporter of every DTM.
    std::vector<std::u16string> diagnostics;
};

// The process's shared catalogue.
const std::shared_ptr<const SharedCatalogue>& TheSharedCatalogue();

// Appends the name of each record of the data set, in catalogue order.
void FillNames(const DataSet& dataSet, std::vector<std::u16string>* names);

}  // namespace k7140
