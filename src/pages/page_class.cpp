#include "pages/page_class.h"

#include "resources/page_dialogs.h"

namespace k7140 {

std::span<const ParameterMapRow> StaticParameterMap::Get(std::span<const PageRowValues> values)
{
    try {
        std::call_once(once_, [&] {
            std::vector<ParameterMapRow> rows;
            rows.reserve(values.size() + 1);
            for (const PageRowValues& v : values)
                rows.emplace_back(v.parameterId, v.label, v.labelStringId, v.controlId, v.format, v.stateFlags,
                                  v.colourWord, v.controlWindow, v.indicatorWindow, v.indicatorFlag, v.settableMask,
                                  v.cyclicPeriod, v.unitLabelControlId, ModuleResources());
            rows.emplace_back();  // the terminator
            rows_ = std::move(rows);
            builds_.fetch_add(1);
        });
    } catch (const std::bad_alloc&) {
        return {};  // the flag stays unset: the next call builds again
    }
    return rows_;
}

PageClassRecord MakePageClassRecord(std::u16string_view className, GetParameterMapFunction parameterMap)
{
    PageClassRecord record;
    record.page = FindPageByName(className);
    record.tables = FindPageTables(className);
    if (record.page == nullptr || record.tables == nullptr)
        return record;
    record.data = PageClassData{&record.page->clsid,       FindPageDialog(record.page->dialogId),
                                record.page->titleId,      record.page->helpFileId,
                                record.page->docStringId,  parameterMap,
                                record.tables->names};
    return record;
}

}  // namespace k7140
