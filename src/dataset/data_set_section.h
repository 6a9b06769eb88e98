// The data-set section of the persistence stream: the values of every record whose
// saved-with-data-set field is 1, in catalogue order.
//
//   VT_I4 count N, then N entries of (VT_UI4 id, value in the VARIANT stream form)
#pragma once

#include <unordered_set>
#include <vector>

#include "dataset/data_set_view.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/stream.h"

namespace k7140 {

// The entries of a section as read, before any of them is taken over.
class LoadedValues {
public:
    struct Entry {
        ULONG id;
        ScopedVariant value;
    };
    // Adds an entry unless the id is already there (the first value of an id counts).
    void Add(ULONG id, ScopedVariant value);
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_set<ULONG> ids_;
};

// Writes the section; answers the first failing or short write.
HRESULT SaveDataSetSection(const DataSetView& dataSet, IStream* stream);
// Reads a whole section without touching the data set. A cut section, a refused value
// type (objects), a bad length or a negative count fail; entries whose id does not
// convert to an unsigned number are skipped.
HRESULT ReadDataSetSection(IStream* stream, LoadedValues* values);
// Takes the loaded values over: each record whose id was read gets the value converted to
// its type; values that do not convert and ids no record has are skipped.
HRESULT ApplyLoadedValues(const LoadedValues& values, DataSetView& dataSet);
// Read and apply; a failing read changes nothing.
HRESULT LoadDataSetSection(IStream* stream, DataSetView& dataSet);

}  // namespace k7140
