#include "lib/k7140_transmitter.h"

namespace frame {
namespace {

// The maker's PROFIBUS manufacturer id.
constexpr ULONG kNorvelManufacturerId = 0x002A;

}  // namespace

void PutDeviceValues(SimulatedTransmitter& transmitter, bool foreignDevice)
{
    transmitter.SetElementUnsigned(kManufacturerIdParameter, kNorvelManufacturerId);
    transmitter.SetElementText(kDeviceIdParameter, foreignDevice ? kForeignDeviceId : kK7140DeviceId);
    transmitter.SetElementText(kTagParameter, kDeviceTag);
    transmitter.SetElementText(kSerialNumberParameter, kDeviceSerialNumber);
    transmitter.SetElementFloat(kPrimaryValueParameter, kDevicePrimaryValue);
    transmitter.SetElementUnsigned(kPrimaryValueStatusParameter, kDevicePrimaryValueStatus);
}

HRESULT BuildK7140Transmitter(IUnknown* dtm, const TransmitterOptions& options,
                              std::shared_ptr<SimulatedTransmitter>* transmitter, std::vector<std::string>* problems)
{
    if (transmitter == nullptr)
        return E_POINTER;
    DeviceLayout layout;
    const HRESULT hr = ReadDeviceLayout(dtm, &layout);
    if (FAILED(hr))
        return hr;
    auto device = std::make_shared<SimulatedTransmitter>(options.stationAddress);
    std::vector<std::string> notPlaced = PlaceLayout(*device, layout, kK7140Blocks, options.directory);
    PutDeviceValues(*device, options.foreignDevice);
    if (problems != nullptr) {
        *problems = std::move(layout.problems);
        problems->insert(problems->end(), notPlaced.begin(), notPlaced.end());
    }
    *transmitter = std::move(device);
    return S_OK;
}

}  // namespace frame
