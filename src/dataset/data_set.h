// The data set: the DTM's parameter records in catalogue order.
//
// Filled once while the DTM object is finally constructed; from then on the number and
// order of the records never change. Lookup by id goes through an id-to-index table (ids 1
// to 1104 directly, any other id through a map), so no operation walks the records to find
// one; the first record with an id is the one found.
//
// A DTM's data set is bound to the catalogue's shared records (BindSharedRecords): each of
// its DataSetRecords reads the shared fields until this DTM writes one, so a new DTM costs
// its values and flags, not a copy of the catalogue. Records added one by one
// (AddParameterRecord: tests, a loaded list, the build of the shared records) belong to the
// data set alone.
//
// The DTM's own code reads through Lookup/RecordAt/RecordsInOrder and writes through
// SetParameterFields or the record's setters. Find, At and Records hand out whole
// ParameterRecords for code that reads or writes fields directly; each record they hand out
// gets its own copy of every field (DataSetRecord::Whole), which costs memory but changes
// nothing anyone reads.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "dataset/data_set_record.h"
#include "dataset/parameter_record.h"
#include "dataset/shared_records.h"

namespace k7140 {

class DataSet {
public:
    // Ids 1 to kMaxCatalogueId are looked up in a direct table.
    static constexpr LONG kMaxCatalogueId = RecordIndex::kMaxDirectId;
    // The progress step of long operations, in percent.
    static constexpr LONG kProgressStep = 5;

    // PostProgress(text, percent, show) of the DTM's progress reporting.
    using ProgressPoster = std::function<void(std::u16string_view text, SHORT percent, bool show)>;

    DataSet();
    DataSet(DataSet&&) noexcept = default;
    DataSet& operator=(DataSet&&) noexcept = default;

    // ------------------------------------------------------------ records
    // Appends the record unless a record with the same id is present (the first one wins). S_OK.
    HRESULT AddParameterRecord(ParameterRecord record);
    // Catalogue index of the record with that id; -1 when none.
    LONG FindParameterIndex(LONG id) const
    {
        return id >= 0 && id <= kMaxCatalogueId ? byId_[id] : index_->FindOther(id);
    }

    LONG Count() const { return static_cast<LONG>(records_.size()); }
    bool Empty() const { return records_.empty(); }
    void Reserve(std::size_t count) { records_.reserve(count); }

    // The record with that id, or null.
    const DataSetRecord* Lookup(LONG id) const;
    DataSetRecord* Lookup(LONG id);
    // The record at a catalogue index (no check; for walking 0..Count()-1).
    const DataSetRecord& RecordAt(LONG index) const { return records_[static_cast<std::size_t>(index)]; }
    DataSetRecord& RecordAt(LONG index) { return records_[static_cast<std::size_t>(index)]; }
    std::span<const DataSetRecord> RecordsInOrder() const { return records_; }

    // ------------------------------------------------------------ whole records
    // The record with that id as a whole ParameterRecord, or null.
    const ParameterRecord* Find(LONG id) const;
    ParameterRecord* Find(LONG id);
    const ParameterRecord& At(LONG index) const { return records_[static_cast<std::size_t>(index)].Whole(); }
    ParameterRecord& At(LONG index) { return records_[static_cast<std::size_t>(index)].Whole(); }

    // Every record as a whole ParameterRecord, in catalogue order.
    class WholeRecords {
    public:
        class Iterator {
        public:
            using value_type = ParameterRecord;
            using difference_type = std::ptrdiff_t;
            using reference = const ParameterRecord&;
            using pointer = const ParameterRecord*;
            using iterator_category = std::forward_iterator_tag;
            Iterator() = default;
            explicit Iterator(DataSetRecord* at) : at_(at) {}
            const ParameterRecord& operator*() const { return at_->Whole(); }
            const ParameterRecord* operator->() const { return &at_->Whole(); }
            Iterator& operator++() { ++at_; return *this; }
            Iterator operator++(int) { Iterator before = *this; ++at_; return before; }
            bool operator==(const Iterator& other) const = default;

        private:
            DataSetRecord* at_ = nullptr;
        };
        explicit WholeRecords(std::vector<DataSetRecord>& records) : records_(records) {}
        Iterator begin() const { return Iterator(records_.data()); }
        Iterator end() const { return Iterator(records_.data() + records_.size()); }
        std::size_t size() const { return records_.size(); }
        bool empty() const { return records_.empty(); }
        const ParameterRecord& operator[](std::size_t index) const { return records_[index].Whole(); }

    private:
        std::vector<DataSetRecord>& records_;
    };
    WholeRecords Records() const { return WholeRecords(records_); }

    // ------------------------------------------------------------ shared records
    // Reads every record from `shared`, in its order; the data set must be empty.
    void BindSharedRecords(std::shared_ptr<const SharedRecords> shared);
    // Reads the unwritten fields from `shared` from now on, which must hold the same ids
    // in the same order (E_INVALIDARG otherwise, and nothing changes). Whole records stay
    // as they are.
    HRESULT RebindSharedRecords(std::shared_ptr<const SharedRecords> shared);
    // The records added one by one, handed over to a new shared part that this data set
    // then reads them from. Null when a record is not whole or the data set reads from a
    // shared part already.
    std::shared_ptr<const SharedRecords> ShareRecords();
    // A shared part over the one this data set reads: each record that wrote a field of
    // `mask` (other than value and flags) gets a copy of its shared record holding its own
    // fields of the mask; the data set then reads from the new part and drops those own
    // fields. Null when the data set reads no shared part or holds a whole record.
    std::shared_ptr<const SharedRecords> ShareOwnFields(DWORD mask);
    const std::shared_ptr<const SharedRecords>& Shared() const { return shared_; }

    // ------------------------------------------------------------ field access by mask
    // Copies the fields selected by `mask` of the record with `id` into *out.
    // E_INVALIDARG for a null out, an empty data set or an unknown id; a failing
    // VariantCopy is answered at once.
    HRESULT GetParameterFields(LONG id, DWORD mask, ParameterRecord* out) const;
    // Writes the settable fields selected by `mask` of `fields` into the record with `id`
    // (VARTYPE, value kind, id and hooks are never written). E_INVALIDARG for an unknown id.
    HRESULT SetParameterFields(LONG id, DWORD mask, const ParameterRecord& fields);

    // Calls the hook of `hookType` (1..6) of the record with `id` as hook(access, id).
    // S_FALSE when there is none; E_INVALIDARG for an unknown id or a type outside 1..6.
    HRESULT InvokeParameterHook(LONG id, LONG hookType, IParameterAccess2* access) const;

    // ------------------------------------------------------------ walking
    HRESULT GetRecordCount(LONG* count) const;
    HRESULT GetRecordIdAt(LONG index, LONG* id) const;
    // The catalogue walk: count, and a deep copy of the record at an index.
    HRESULT CountParameterRecords(INT* count) const;
    HRESULT GetParameterByIndex(INT index, ParameterRecord* record) const;

    // ------------------------------------------------------------ progress
    void SetProgressPoster(ProgressPoster poster) { progressPoster_ = std::move(poster); }
    // The DTM's transfer stop flag, read by ReportProgress.
    void SetStopFlag(const bool* stopFlag) { stopFlag_ = stopFlag; }
    // Each long operation resets the threshold to 0 before it begins.
    void ResetProgress() { progressThreshold_ = 0; }
    LONG ProgressThreshold() const { return progressThreshold_; }
    // Reports item i of n: i == 0 posts (text, 0, hidden); otherwise a percent above the
    // threshold raises the threshold by one step and, unless stopped, posts it shown.
    void ReportProgress(LONG i, LONG n, std::u16string_view text);

private:
    // Records handed out whole change their representation, not what they hold.
    mutable std::vector<DataSetRecord> records_;
    void UseIndex(std::shared_ptr<const RecordIndex> index);

    std::shared_ptr<const RecordIndex> index_;
    const LONG* byId_ = nullptr;             // index_'s direct table, read on every lookup
    std::shared_ptr<RecordIndex> ownIndex_;  // index_ while this data set alone writes it
    std::shared_ptr<const SharedRecords> shared_;
    ProgressPoster progressPoster_;
    const bool* stopFlag_ = nullptr;
    LONG progressThreshold_ = 0;
};

}  // namespace k7140
