// The persistence's and the documents' view of the DTM's data set.
#pragma once

#include <functional>

#include "dataset/data_set.h"
#include "dataset/data_set_view.h"

namespace k7140 {

class DataSetRecordsView : public DataSetView {
public:
    // Stores a value through the value store without the change mark: (id, value) -> HRESULT.
    using UnmarkedStore = std::function<HRESULT(ULONG id, const VARIANT& value)>;

    // Takes (true) or gives back (false) the DTM's hold of dependent updates.
    using UpdateHold = std::function<void(bool hold)>;

    // Without a store, imported values are put straight into their records; without a hold,
    // every stored value has its consequences at once.
    explicit DataSetRecordsView(DataSet& dataSet, UnmarkedStore store = {}, UpdateHold hold = {})
        : dataSet_(dataSet), store_(std::move(store)), hold_(std::move(hold))
    {
    }

    std::size_t RecordCount() const override { return static_cast<std::size_t>(dataSet_.Count()); }
    std::ptrdiff_t FindIndex(ULONG id) const override;
    ULONG IdAt(std::size_t index) const override { return static_cast<ULONG>(Record(index).Id()); }
    VARTYPE TypeAt(std::size_t index) const override { return Record(index).VarType(); }
    BSTR NameAt(std::size_t index) const override { return Record(index).NameText(); }
    bool IsPersistedAt(std::size_t index) const override { return Record(index).SavedWithDataSet() == 1; }
    ULONG StateFlagsAt(std::size_t index) const override { return Record(index).StateFlags(); }
    const VARIANT& ValueAt(std::size_t index) const override { return Record(index).Value(); }
    HRESULT PutLoadedValue(std::size_t index, const VARIANT& value) override;
    HRESULT StoreUnmarked(std::size_t index, const VARIANT& value) override;
    void HoldDependentUpdates(bool hold) override
    {
        if (hold_)
            hold_(hold);
    }
    void ResetProgress() const override { dataSet_.ResetProgress(); }
    void ReportProgress(std::size_t index, std::size_t count, const OLECHAR* text) const override;

private:
    const DataSetRecord& Record(std::size_t index) const { return dataSet_.RecordAt(static_cast<LONG>(index)); }

    DataSet& dataSet_;
    UnmarkedStore store_;
    UpdateHold hold_;
};

}  // namespace k7140
