// A copy of the data set's values and state flags taken and put back through the DTM's
// IParameterAttributes, which reads and writes a field as it is: no conversion, hook,
// notification or relation, so the data set comes back exactly as it was.
#pragma once

#include <memory>

#include "dataset/data_set.h"
#include "dtm/dtm_section.h"
#include "interfaces/IParameterAttributes.h"

namespace k7140 {

HRESULT CopyDataSetByAttributes(IParameterAttributes* attributes, std::unique_ptr<DataSetCopy>* copy);

// The same copy read straight from `records`, the data set `attributes` answers for, without a
// call per field: a parameter document's store takes one before every store.
HRESULT CopyDataSetRecords(const DataSet& records, IParameterAttributes* attributes, std::unique_ptr<DataSetCopy>* copy);

}  // namespace k7140
