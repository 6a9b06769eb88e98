// The frame's outside controls (grids, trend chart, bar display, bit list, status bar,
// keyboard hook) live in a module of their own that the frame installs beside the DTM's.
#pragma once

#include <string>

#include "platform/com/hresult.h"

namespace frame {

// The built controls module; K7140_CONTROLS_MODULE in the environment overrides it.
std::string ControlsModulePath();
// Registers the module as the frame's installer does (loading it and calling its
// DllRegisterServer); CO_E_DLLNOTFOUND when it does not load, CO_E_ERRORINDLL without the
// entry point.
HRESULT RegisterOutsideControls(const std::string& path = ControlsModulePath());

}  // namespace frame
