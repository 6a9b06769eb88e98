// Group titles: records that carry nothing but a title for grouped displays of parameters
// (state flag 0x80000000). Two titles may carry the same name; they are told apart by id.
#pragma once

#include <span>
#include <string_view>

#include "catalogue/record_adders.h"

namespace k7140 {

struct GroupTitleRow {
    LONG id = 0;
    std::string_view name{};
};

std::span<const GroupTitleRow> GroupTitleRows();

// Adds the group title with that id (nothing for an id that is not one).
void AddGroupTitle(DataSet* dataSet, LONG id, const CatalogueReporter& report);

}  // namespace k7140
