// Storage for block tables whose rows are generated from a rule (the linearization
// table's points, the polynomial coefficients, the second analog input block): the rows
// point at names and element lists that must outlive them, so the block keeps those in
// containers that never move what they hold.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_rows.h"

namespace k7140 {

class GeneratedBlock {
public:
    // Keeps a text and answers a view of it that stays valid as long as the block.
    std::string_view KeepText(std::string text)
    {
        texts_.push_back(std::move(text));
        return texts_.back();
    }
    std::span<const ElementEntry> KeepElements(std::vector<ElementEntry> elements)
    {
        elements_.push_back(std::move(elements));
        return elements_.back();
    }
    std::span<const UINT> KeepNumbers(std::vector<UINT> numbers)
    {
        numbers_.push_back(std::move(numbers));
        return numbers_.back();
    }
    std::span<const RelationGroup> KeepRelation(std::vector<RelationGroup> groups)
    {
        relations_.push_back(std::move(groups));
        return relations_.back();
    }

    std::vector<TransferRecordRow> records;
    std::vector<ParameterRow> parameters;
    std::vector<IdRun> order;

private:
    std::deque<std::string> texts_;
    std::deque<std::vector<ElementEntry>> elements_;
    std::deque<std::vector<UINT>> numbers_;
    std::deque<std::vector<RelationGroup>> relations_;
};

}  // namespace k7140
