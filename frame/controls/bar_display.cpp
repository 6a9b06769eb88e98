// The bar display: each parameter's value as a bar; its data is the extent header.
#include "controls/outside_controls.h"
#include "controls/parameter_control.h"
#include "interfaces/OutsideControlClasses.h"

namespace frame_controls {
namespace {

class BarDisplay : public ParameterControl {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return ParameterControlMap<BarDisplay>(); }

protected:
    const CLSID& ClassId() const override { return CLSID_BarDisplay; }
    HRESULT LoadData(std::span<const BYTE> data) override { return LoadExtentData(data); }
    std::u16string LineText(const ParameterLine& line) const override
    {
        return line.label + u" bar at " + ValueText(line.value.Get());
    }
};

}  // namespace

HRESULT CreateBarDisplay(REFIID riid, void** object) { return ComObject<BarDisplay>::CreateInstance(riid, object); }

}  // namespace frame_controls
