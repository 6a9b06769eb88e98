// The DTM's service commands (a command code and its data).
#pragma once

#include "platform/automation/dispatch.h"

struct IServiceCommand : IDispatch {
    static constexpr IID kIid = MakeGuid("{99A15750-EED8-4B97-B8CE-AC4E2DD0CF3B}");

    virtual HRESULT ExecuteCommand(VARIANT command, VARIANT data) = 0;
};
inline constexpr const IID& IID_IServiceCommand = IServiceCommand::kIid;
