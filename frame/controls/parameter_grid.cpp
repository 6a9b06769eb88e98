// The two parameter grids (the information pages' and the table view's): a line per
// parameter with its label and value; their data is the extent header.
#include "controls/outside_controls.h"
#include "controls/parameter_control.h"
#include "interfaces/OutsideControlClasses.h"

namespace frame_controls {
namespace {

class ParameterGrid : public ParameterControl {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return ParameterControlMap<ParameterGrid>(); }
    explicit ParameterGrid(const CLSID& clsid) : clsid_(clsid) {}

protected:
    const CLSID& ClassId() const override { return clsid_; }
    HRESULT LoadData(std::span<const BYTE> data) override { return LoadExtentData(data); }

private:
    const CLSID& clsid_;
};

}  // namespace

HRESULT CreateInformationGrid(REFIID riid, void** object)
{
    return ComObject<ParameterGrid>::CreateInstance(riid, object, CLSID_InformationGrid);
}

HRESULT CreateTableViewGrid(REFIID riid, void** object)
{
    return ComObject<ParameterGrid>::CreateInstance(riid, object, CLSID_TableViewGrid);
}

}  // namespace frame_controls
