// The simulated K71.40 as a frame sets it up for one of its DTMs: the records laid out from
// the DTM's catalogue at the K71.40's block places, each holding its catalogue defaults, and
// then the device's own values: manufacturer 00 2A, device id "K71.40", a tag and a serial
// number of its own, and the primary value 21.5 with status 0x80.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/device_layout.h"
#include "lib/simulated_transmitter.h"

namespace frame {

// Parameters whose device values the frame sets.
inline constexpr ULONG kManufacturerIdParameter = 342;
inline constexpr ULONG kDeviceIdParameter = 344;
inline constexpr ULONG kTagParameter = 317;
inline constexpr ULONG kSerialNumberParameter = 346;
inline constexpr ULONG kPrimaryValueParameter = 417;
inline constexpr ULONG kPrimaryValueStatusParameter = 419;

inline constexpr char kK7140DeviceId[] = "K71.40";
// What another device of the same maker answers in its device id.
inline constexpr char kForeignDeviceId[] = "T18.20";
inline constexpr char kDeviceTag[] = "TT-4711 boiler inlet";
inline constexpr char kDeviceSerialNumber[] = "0712-004711";
inline constexpr float kDevicePrimaryValue = 21.5f;
inline constexpr BYTE kDevicePrimaryValueStatus = 0x80;

struct TransmitterOptions {
    BYTE stationAddress = kTransmitterStationAddress;
    bool foreignDevice = false;  // answers another device id
    DirectoryOptions directory;
};

// The device's own values, over whatever the records held.
void PutDeviceValues(SimulatedTransmitter& transmitter, bool foreignDevice = false);

// Lays the transmitter out from the DTM's records and gives it the device's values. Fails
// with the layout reading's HRESULT; problems (when given) receives the records left out.
HRESULT BuildK7140Transmitter(IUnknown* dtm, const TransmitterOptions& options,
                              std::shared_ptr<SimulatedTransmitter>* transmitter,
                              std::vector<std::string>* problems = nullptr);

}  // namespace frame
