// What a frame does to bring a K71.40 DTM to its device: configure it (a new data set, its
// environment, the device type and the user's role: state 8), tell it the device's station
// address with a bus-information document, and read back the state it is in.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/IFdtContainer.h"
#include "platform/com/unknown.h"

namespace frame {

// IPersistStreamInit::InitNew, IDtm::Environment, IDtm::InitNew and IDtm::Config; S_OK when
// each answered S_OK and TRUE, else the first failure (E_FAIL for a FALSE).
HRESULT ConfigureDtm(IUnknown* dtm, IFdtContainer* container, std::u16string_view systemTag, std::u16string_view role);

// The DTMParameterSchema document whose bus information names the station address.
std::u16string BusInformationDocument(BYTE stationAddress);

// Hands the DTM the bus-information document (IBusInformation::SetBusInformation, as the
// parameter document's SetParameters does); E_FAIL when the DTM answered FALSE.
HRESULT GiveStationAddress(IUnknown* dtm, BYTE stationAddress);

// The DTM's state (IStateControl::GetState); -1 when it does not tell.
LONG DtmState(IUnknown* dtm);

}  // namespace frame
