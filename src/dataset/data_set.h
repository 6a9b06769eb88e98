// The data set: the DTM's ParameterRecords by value, in catalogue order.
//
// Filled once by the catalogue while the DTM object is finally constructed; from then on
// the number and order of the records never change. Lookup by id goes through an
// id-to-index table (ids 1 to 1104 directly, any other id through a map), so no
// operation walks the records to find one; the first record with an id is the one found.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataset/parameter_record.h"

namespace k7140 {

class DataSet {
public:
    // Ids 1 to kMaxCatalogueId are looked up in a direct table.
    static constexpr LONG kMaxCatalogueId = 1104;
    // The progress step of long operations, in percent.
    static constexpr LONG kProgressStep = 5;

    // PostProgress(text, percent, show) of the DTM's progress reporting.
    using ProgressPoster = std::function<void(std::u16string_view text, SHORT percent, bool show)>;

    DataSet();

    // ------------------------------------------------------------ records
    // Appends a copy unless a record with the same id is present (the first one wins). S_OK.
    HRESULT AddParameterRecord(ParameterRecord record);
    // Catalogue index of the record with that id; -1 when none.
    LONG FindParameterIndex(LONG id) const;
    // The record with that id, or null.
    const ParameterRecord* Find(LONG id) const;
    ParameterRecord* Find(LONG id);

    LONG Count() const { return static_cast<LONG>(records_.size()); }
    bool Empty() const { return records_.empty(); }
    std::span<const ParameterRecord> Records() const { return records_; }
    // The record at a catalogue index (no check; for walking 0..Count()-1).
    const ParameterRecord& At(LONG index) const { return records_[static_cast<std::size_t>(index)]; }
    ParameterRecord& At(LONG index) { return records_[static_cast<std::size_t>(index)]; }
    void Reserve(std::size_t count) { records_.reserve(count); }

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
    void IndexRecord(LONG id, LONG index);

    std::vector<ParameterRecord> records_;
    std::vector<LONG> indexById_;                   // [id] -> catalogue index, -1 none
    std::unordered_map<LONG, LONG> otherIndexById_;  // ids outside 1..kMaxCatalogueId
    ProgressPoster progressPoster_;
    const bool* stopFlag_ = nullptr;
    LONG progressThreshold_ = 0;
};

}  // namespace k7140
