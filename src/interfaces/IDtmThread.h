// The dual interface of the DtmThread class; it has no methods of its own.
#pragma once

#include "platform/automation/dispatch.h"

struct IDtmThread : IDispatch {
    static constexpr IID kIid = MakeGuid("{82F15565-D479-4D73-8040-177CD6BBA1F2}");
};
inline constexpr const IID& IID_IDtmThread = IDtmThread::kIid;
