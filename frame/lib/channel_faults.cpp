#include "lib/channel_faults.h"

#include <algorithm>

namespace frame {

bool ChannelFault::Matches(RequestKind requestKind, BYTE requestSlot, BYTE requestIndex) const
{
    const bool transaction = requestKind == RequestKind::Read || requestKind == RequestKind::Write;
    if (kind != requestKind && !(kind == RequestKind::Transaction && transaction))
        return false;
    if (slot && (!transaction || *slot != requestSlot))
        return false;
    return !index || (transaction && *index == requestIndex);
}

std::optional<ChannelFault> FaultPlan::Take(RequestKind kind, BYTE slot, BYTE index)
{
    auto found = std::find_if(faults_.begin(), faults_.end(),
                              [&](const ChannelFault& fault) { return fault.Matches(kind, slot, index); });
    if (found == faults_.end())
        return std::nullopt;
    ChannelFault taken = *found;
    if (--found->count <= 0)
        faults_.erase(found);
    return taken;
}

}  // namespace frame
