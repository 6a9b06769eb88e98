// The trend chart: each parameter's values over time, drawn with the pens its data sets up.
#include <map>

#include "controls/init_data.h"
#include "controls/outside_controls.h"
#include "controls/parameter_control.h"
#include "interfaces/OutsideControlClasses.h"

namespace frame_controls {
namespace {

class TrendChart : public ParameterControl {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap() { return ParameterControlMap<TrendChart>(); }

protected:
    const CLSID& ClassId() const override { return CLSID_TrendChart; }
    HRESULT LoadData(std::span<const BYTE> data) override
    {
        TrendData read;
        const HRESULT hr = ReadTrendData(data, &read);
        if (FAILED(hr))
            return hr;
        settings_ = std::move(read.settings);
        // The second and third values are the chart's size in HIMETRIC.
        SetExtentFromData(SIZE{read.values[1], read.values[2]});
        return S_OK;
    }
    void ValueShown(ParameterLine& line) override { ++samples_[line.id]; }
    std::u16string LineText(const ParameterLine& line) const override
    {
        const auto it = samples_.find(line.id);
        const std::string count = std::to_string(it != samples_.end() ? it->second : 0);
        return line.label + u": " + std::u16string(count.begin(), count.end()) + u" values, last " +
               ValueText(line.value.Get());
    }
    std::vector<std::u16string> Lines() const override
    {
        std::vector<std::u16string> lines;
        const auto drawTime = settings_.find(u"DrawTime");
        lines.push_back(u"trend over " + (drawTime != settings_.end() ? drawTime->second : u"?") + u" s");
        for (std::u16string& line : ParameterControl::Lines())
            lines.push_back(std::move(line));
        return lines;
    }

private:
    std::map<std::u16string, std::u16string> settings_;
    std::map<LONG, int> samples_;
};

}  // namespace

HRESULT CreateTrendChart(REFIID riid, void** object) { return ComObject<TrendChart>::CreateInstance(riid, object); }

}  // namespace frame_controls
