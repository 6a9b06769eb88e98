// The frame's channel components, an in-process server module of the frame's own: the frame
// registers it beside a DTM's module, so that a DTM can create its channel store and process
// channels by class id.
#pragma once

#include <string>

#include "lib/frame_paths.h"
#include "platform/com/hresult.h"

namespace frame {

// Loads the module and runs its DllRegisterServer into the registry of this process's
// registry file. CO_E_DLLNOTFOUND when it does not load, CO_E_ERRORINDLL without the entry.
HRESULT RegisterChannelComponents(const std::string& modulePath = ChannelModulePath());
// Runs the module's DllUnregisterServer: its classes' keys go.
HRESULT UnregisterChannelComponents(const std::string& modulePath = ChannelModulePath());
// The registration once for each registry file the process uses (tests give each program its own).
HRESULT RegisterChannelComponentsOnce();

}  // namespace frame
