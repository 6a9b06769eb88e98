// A marker interface of the state and parameter part; it has no methods of its own.
#pragma once

#include "platform/automation/dispatch.h"

struct IEventSupport : IDispatch {
    static constexpr IID kIid = MakeGuid("{5BB187F1-E852-452E-B82D-2A98B6549F78}");
};
inline constexpr const IID& IID_IEventSupport = IEventSupport::kIid;
