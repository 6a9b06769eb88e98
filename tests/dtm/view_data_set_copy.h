// The test ports' copy of a data set before a load: its values, put back as they were.
#pragma once

#include <memory>
#include <vector>

#include "dataset/data_set_view.h"
#include "dtm/dtm_section.h"
#include "platform/automation/scoped_variant.h"

namespace k7140::testing {

class ViewDataSetCopy : public DataSetCopy {
public:
    explicit ViewDataSetCopy(DataSetView& view) : view_(view)
    {
        for (std::size_t i = 0; i < view.RecordCount(); ++i)
            values_.emplace_back(view.ValueAt(i));
    }
    HRESULT PutBack() override
    {
        for (std::size_t i = 0; i < values_.size(); ++i)
            view_.PutLoadedValue(i, values_[i].Get());
        return S_OK;
    }

private:
    DataSetView& view_;
    std::vector<ScopedVariant> values_;
};

inline HRESULT CopyViewDataSet(DataSetView& view, std::unique_ptr<DataSetCopy>* copy)
{
    *copy = std::make_unique<ViewDataSetCopy>(view);
    return S_OK;
}

}  // namespace k7140::testing
