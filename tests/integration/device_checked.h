// The device check that follows a connect runs as a job of the DTM's worker and gives its
// verdict when the job ends; until then the DTM refuses every read and write of the device.
// A test that goes online waits for the verdict through a notice the worker queues behind the
// check (service command 19, which the frame hears as OnChannelFunctionChanged).
#pragma once

#include "interfaces/IServiceCommand.h"
#include "lib/call_log.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "support/pump_until.h"

namespace k7140::test {

// True once every job the DTM's worker held when called has run and told the frame its part.
inline bool WorkerCaughtUp(IUnknown* dtm, const frame::CallLog& log)
{
    constexpr LONG kCommandChannelFunctionChanged = 19;
    const std::size_t told = log.CallsOf("OnChannelFunctionChanged").size();
    ComPtr<IServiceCommand> commands;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(commands.GetAddressOf()))) ||
        FAILED(commands->ExecuteCommand(ScopedVariant(kCommandChannelFunctionChanged), ScopedVariant(u"caught up"))))
        return false;
    return PumpUntil([&] { return log.CallsOf("OnChannelFunctionChanged").size() > told; });
}

}  // namespace k7140::test
