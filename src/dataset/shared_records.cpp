#include "dataset/shared_records.h"

#include <utility>

namespace k7140 {

void RecordIndex::Add(LONG id, LONG index)
{
    if (id >= 0 && id <= kMaxDirectId) {
        LONG& slot = byId_[static_cast<std::size_t>(id)];
        if (slot < 0)
            slot = index;
        return;
    }
    others_.emplace(id, index);
}

SharedRecords::SharedRecords(std::vector<ParameterRecord> records, std::shared_ptr<const RecordIndex> index)
    : owned_(std::move(records)), index_(std::move(index))
{
    records_.reserve(owned_.size());
    for (const ParameterRecord& record : owned_)
        records_.push_back(&record);
}

SharedRecords::SharedRecords(std::shared_ptr<const SharedRecords> base,
                             std::vector<std::pair<std::size_t, ParameterRecord>> replacements)
    : records_(base->records_), index_(base->index_), base_(std::move(base))
{
    owned_.reserve(replacements.size());
    for (auto& [position, record] : replacements) {
        owned_.push_back(std::move(record));
        records_[position] = &owned_.back();
    }
}

}  // namespace k7140
