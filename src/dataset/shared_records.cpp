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

SharedRecords::SharedRecords(std::vector<const ParameterRecord*> records,
                             std::vector<std::unique_ptr<ParameterRecord>> owned,
                             std::shared_ptr<const RecordIndex> index, std::shared_ptr<const SharedRecords> base)
    : records_(std::move(records)), owned_(std::move(owned)), index_(std::move(index)), base_(std::move(base))
{
}

}  // namespace k7140
