// The DTM's worker tells the frame in order: once a notice asked of it now has reached the
// frame, everything it had to tell before has too. Tests wait for that instead of for a while.
#pragma once

#include <cstddef>

#include "interfaces/IServiceCommand.h"
#include "lib/call_log.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_ptr.h"
#include "support/pump_until.h"

namespace k7140::test {

// Asks the DTM's worker for a notice (a channel function changed, with the text) and waits for
// it; false when it cannot be asked or never comes.
inline bool WorkerToldAll(IUnknown* dtm, const frame::CallLog& log, const char16_t* notice = u"told")
{
    constexpr LONG kCommandChannelFunctionChanged = 19;
    const std::size_t told = log.CallsOf("OnChannelFunctionChanged").size();
    ComPtr<IServiceCommand> commands;
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(commands.GetAddressOf()))) ||
        FAILED(commands->ExecuteCommand(ScopedVariant(kCommandChannelFunctionChanged), ScopedVariant(notice))))
        return false;
    return PumpUntil([&] { return log.CallsOf("OnChannelFunctionChanged").size() > told; });
}

}  // namespace k7140::test
