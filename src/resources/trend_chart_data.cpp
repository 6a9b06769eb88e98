#include "resources/trend_chart_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace k7140 {

namespace {

constexpr int kPens = 32;

// Each pen's settings, in this order; the key is the word followed by the pen number.
struct PenSetting {
    const char* key;
    const char* value;  // null: "Stift " and the pen number
};
constexpr PenSetting kPenSettings[] = {
    {"Value", "0.0000000000"}, {"Min", "0.0000000000"}, {"Max", "0.0000000000"}, {"RealMin", "0.0000000000"},
    {"RealMax", "0.0000000000"}, {"Width", "1"},        {"Precision", "1"},    {"BoundsType", "0"},
    {"Color", "0"},            {"Name", nullptr},      {"Unit", ""},          {"PenActive", "0"},
    {"FixMax", "0"},           {"FixMin", "0"},        {"Discrete", "0"},
};

// The settings after the pens; DrawTime is the chart's own.
struct GeneralSetting {
    const char* key;
    const char* value;  // null: the chart's draw time
};
constexpr GeneralSetting kGeneralSettings[] = {
    {"ActivePen", "1"},
    {"ExpireTimePast", "60"},
    {"DrawTime", nullptr},
    {"GridLines", "10"},
    {"RedrawInterval", "1000"},
    {"BackColor", "16777215"},  // white
    {"GridColor", "8421504"},   // grey 128, 128, 128
    {"AxisColor", "0"},
    {"PixelsPerInterval", "1.000000"},
    {"ShowTime", "1"},
    {"ShowInactivePens", "0"},
    {"FontCharSet", "0"},
    {"FontClipPrecision", "0"},
    {"FontEscapement", "0"},
    {"FontHeight", "16"},
    {"FontItalic", "0"},
    {"FontOrientation", "0"},
    {"FontOutPrecision", "0"},
    {"FontPitchAndFamily", "2"},
    {"FontQuality", "0"},
    {"FontStrikeOut", "0"},
    {"FontUnderline", "0"},
    {"FontWeight", "700"},
    {"FontWidth", "0"},
    {"FontFaceName", "System"},
    {"ShowLegend", "1"},
    {"ShowUnit", "1"},
};

struct ChartSettings {
    const char* drawTime;
    DWORD values[6];  // after the text
};
constexpr ChartSettings kBothOutputs{"147", {768, 4180, 3863, 1808, 4180, 3863}};
constexpr ChartSettings kSecondOutput{"304", {768, 8334, 7752, 1808, 8334, 7752}};

void AddEntry(std::string* text, std::string_view key, std::string_view value)
{
    text->append(key).append(": ").append(value).append("|");
}

std::string SettingsText(const ChartSettings& chart)
{
    std::string text;
    AddEntry(&text, "UseFixTimeIntervals", "1");
    for (int pen = 1; pen <= kPens; ++pen) {
        const std::string number = std::to_string(pen);
        for (const PenSetting& setting : kPenSettings)
            AddEntry(&text, std::string(setting.key) + number,
                     setting.value != nullptr ? std::string(setting.value) : "Stift " + number);
    }
    for (const GeneralSetting& setting : kGeneralSettings)
        AddEntry(&text, setting.key, setting.value != nullptr ? setting.value : chart.drawTime);
    return text;
}

void PutDword(std::vector<BYTE>* data, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        data->push_back(static_cast<BYTE>(value >> (8 * i)));
}

std::vector<BYTE> ChartData(const ChartSettings& chart)
{
    const std::string text = SettingsText(chart);  // ASCII: one UTF-16 unit per character
    std::vector<BYTE> data;
    PutDword(&data, 0);
    PutDword(&data, static_cast<DWORD>((text.size() + 1) * 2));
    for (char c : text) {
        data.push_back(static_cast<BYTE>(c));
        data.push_back(0);
    }
    data.push_back(0);  // the final NUL
    data.push_back(0);
    for (DWORD value : chart.values)
        PutDword(&data, value);
    return data;
}

}  // namespace

std::span<const BYTE> TrendChartData(TrendChart chart)
{
    static const std::vector<BYTE> both = ChartData(kBothOutputs);
    static const std::vector<BYTE> second = ChartData(kSecondOutput);
    return chart == TrendChart::BothOutputs ? std::span<const BYTE>(both) : std::span<const BYTE>(second);
}

}  // namespace k7140
