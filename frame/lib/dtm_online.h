// What a frame does to bring a configured K71.40 DTM to its device: tell it the device's
// station address with a bus-information document.
#pragma once

#include <string>

#include "platform/com/unknown.h"

namespace frame {

// The DTMParameterSchema document whose bus information names the station address.
std::u16string BusInformationDocument(BYTE stationAddress);

// Hands the DTM the bus-information document (IBusInformation::SetBusInformation, as the
// parameter document's SetParameters does); E_FAIL when the DTM answered FALSE.
HRESULT GiveStationAddress(IUnknown* dtm, BYTE stationAddress);

}  // namespace frame
