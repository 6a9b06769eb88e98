// The bit list: each parameter's value as the bits it sets; its data is the extent header
// with one VT_I4 property.
#include "controls/outside_controls.h"
#include "controls/parameter_control.h"
#include "interfaces/OutsideControlClasses.h"

namespace frame_controls {
namespace {

class BitList : public ParameterControl {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return ParameterControlMap<BitList>(); }

protected:
    const CLSID& ClassId() const override { return CLSID_BitList; }
    HRESULT LoadData(std::span<const BYTE> data) override { return LoadExtentData(data); }
    std::u16string LineText(const ParameterLine& line) const override
    {
        ScopedVariant bits;
        if (FAILED(VariantChangeType(bits.Receive(), const_cast<VARIANT*>(&line.value.Get()), 0, VT_UI4)))
            return line.label + u": no bits";
        std::u16string set;
        for (int bit = 0; bit < 32; ++bit)
            if ((bits.Get().ulVal >> bit) & 1u) {
                std::string number = std::to_string(bit);
                set += (set.empty() ? u"" : u" ") + std::u16string(number.begin(), number.end());
            }
        return line.label + u": bits " + (set.empty() ? u"none" : set);
    }
};

}  // namespace

HRESULT CreateBitList(REFIID riid, void** object) { return ComObject<BitList>::CreateInstance(riid, object); }

}  // namespace frame_controls
