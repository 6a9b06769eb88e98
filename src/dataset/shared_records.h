// Records that never change once built, read at the same time by every data set bound to
// them, in whatever thread each lives: the catalogue's 911 records are built once per
// process and shared by all DTMs, and a DTM's default-language texts are shared by the DTMs
// that loaded the same translation file.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dataset/parameter_record.h"

namespace k7140 {

// Where a record of an id stands in catalogue order: ids 0 to kMaxDirectId in a table,
// any other id through a map; the first record of an id is the one found.
class RecordIndex {
public:
    static constexpr LONG kMaxDirectId = 1104;

    RecordIndex() : byId_(kMaxDirectId + 1, -1) {}

    // The catalogue index of id, -1 when none.
    LONG Find(LONG id) const
    {
        return id >= 0 && id <= kMaxDirectId ? byId_[static_cast<std::size_t>(id)] : FindOther(id);
    }
    // The direct table of ids 0 to kMaxDirectId (its address never changes), and the
    // lookup of any other id.
    const LONG* DirectTable() const { return byId_.data(); }
    LONG FindOther(LONG id) const
    {
        const auto found = others_.find(id);
        return found == others_.end() ? -1 : found->second;
    }
    // Notes index for id unless the id has one already.
    void Add(LONG id, LONG index);

private:
    std::vector<LONG> byId_;
    std::unordered_map<LONG, LONG> others_;
};

class SharedRecords {
public:
    // Records of its own, in catalogue order, with the index of their ids.
    SharedRecords(std::vector<ParameterRecord> records, std::shared_ptr<const RecordIndex> index);
    // The records of `base`, some of them replaced: each replacement names the catalogue
    // index it stands at. The base is kept alive.
    SharedRecords(std::shared_ptr<const SharedRecords> base,
                  std::vector<std::pair<std::size_t, ParameterRecord>> replacements);
    SharedRecords(const SharedRecords&) = delete;
    SharedRecords& operator=(const SharedRecords&) = delete;

    std::size_t Count() const { return records_.size(); }
    const ParameterRecord& At(std::size_t index) const { return *records_[index]; }
    const std::shared_ptr<const RecordIndex>& Index() const { return index_; }

private:
    // One block, in catalogue order, so that a walk over the records reads memory in order.
    std::vector<ParameterRecord> owned_;
    std::vector<const ParameterRecord*> records_;
    std::shared_ptr<const RecordIndex> index_;
    std::shared_ptr<const SharedRecords> base_;
};

}  // namespace k7140
