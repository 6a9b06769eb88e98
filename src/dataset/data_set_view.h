// What the persistence and the documents need of the data set: its records in catalogue
// order with id, type, name, saved-with-data-set field, state flags and value, and two ways
// to put a value in. Keeping the documents on this narrow view lets them be tested on a
// small hand-made data set as well as on the catalogue.
#pragma once

#include <cstddef>

#include "platform/automation/variant.h"

namespace k7140 {

class DataSetView {
public:
    virtual ~DataSetView() = default;

    virtual std::size_t RecordCount() const = 0;
    // Index of the record with that id, -1 when there is none (constant time).
    virtual std::ptrdiff_t FindIndex(ULONG id) const = 0;

    virtual ULONG IdAt(std::size_t index) const = 0;
    virtual VARTYPE TypeAt(std::size_t index) const = 0;
    virtual BSTR NameAt(std::size_t index) const = 0;
    virtual bool IsPersistedAt(std::size_t index) const = 0;
    virtual ULONG StateFlagsAt(std::size_t index) const = 0;
    virtual const VARIANT& ValueAt(std::size_t index) const = 0;

    // Puts a value already in the record's type straight into the record (a value of another
    // type is refused): no hooks, notifications, flags or relations (a loaded data set
    // carries values only).
    virtual HRESULT PutLoadedValue(std::size_t index, const VARIANT& value) = 0;
    // Stores a value through the value store without the change mark (imported documents).
    virtual HRESULT StoreUnmarked(std::size_t index, const VARIANT& value) = 0;
    // A document's values arrive in catalogue order, a unit after the values that stand in
    // it: while they are stored, the changes that follow from them (unit conversions, the
    // device rules) wait for the last one (true takes the hold, false gives it back).
    virtual void HoldDependentUpdates(bool hold) {}

    // Progress of a long run over the records: the threshold goes back to 0 at the start of
    // each run; ReportProgress posts a throttled report (index 0 opens or closes a run).
    virtual void ResetProgress() const {}
    virtual void ReportProgress(std::size_t index, std::size_t count, const OLECHAR* text) const {}
};

}  // namespace k7140
