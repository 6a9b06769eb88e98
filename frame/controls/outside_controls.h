// The frame's outside controls, one class each, and how the module makes them.
#pragma once

#include "platform/com/unknown.h"

namespace frame_controls {

// Creates the control of clsid (E_NOINTERFACE / CLASS_E_CLASSNOTAVAILABLE as a class
// factory answers).
using Creator = HRESULT (*)(REFIID riid, void** object);

struct ControlClass {
    const CLSID* clsid;
    const char16_t* name;     // the registered class name
    const char16_t* progId;   // null: registered by its class id only
    Creator create;
};

HRESULT CreateInformationGrid(REFIID riid, void** object);
HRESULT CreateTableViewGrid(REFIID riid, void** object);
HRESULT CreateTrendChart(REFIID riid, void** object);
HRESULT CreateBarDisplay(REFIID riid, void** object);
HRESULT CreateBitList(REFIID riid, void** object);
HRESULT CreateStatusBar(REFIID riid, void** object);
HRESULT CreateKeyboardHook(REFIID riid, void** object);

}  // namespace frame_controls
