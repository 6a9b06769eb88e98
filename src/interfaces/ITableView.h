// The dual interface of the TableView class; it has no methods of its own.
#pragma once

#include "platform/automation/dispatch.h"

struct ITableView : IDispatch {
    static constexpr IID kIid = MakeGuid("{EE92625C-00E0-4E13-808C-0CE386917D1A}");
};
inline constexpr const IID& IID_ITableView = ITableView::kIid;
