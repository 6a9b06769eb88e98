// The trend charts' initialisation data, byte for byte against fixtures laid out by hand from
// the chart settings (tests/fixtures/make_trend_streams.py), and as the chart control reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/init_data.h"
#include "resources/page_dialogs.h"
#include "resources/trend_chart_data.h"

namespace k7140 {
namespace {

std::vector<BYTE> FixtureBytes(const std::string& name)
{
    std::ifstream file(std::string(K7140_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(TrendChartDataTest, EachChartsStreamIsTheFixtureByteForByte)
{
    struct Case {
        TrendChart chart;
        const char* fixture;
        UINT dialogId;
        WORD controlId;
    };
    for (const Case& c : {Case{TrendChart::BothOutputs, "trend_val_yt_1.bin", 486, 4319},
                          Case{TrendChart::SecondOutput, "trend_val_yt_2.bin", 126, 4320}}) {
        SCOPED_TRACE(c.fixture);
        const std::vector<BYTE> expected = FixtureBytes(c.fixture);
        ASSERT_EQ(8u + 16172u + 24u, expected.size());
        const std::span<const BYTE> data = TrendChartData(c.chart);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), expected.begin(), expected.end()));

        // The page's dialog hands the chart exactly these bytes.
        const DialogTemplate* dialog = FindPageDialog(c.dialogId);
        ASSERT_NE(nullptr, dialog);
        ASSERT_EQ(1u, dialog->initData.size());
        EXPECT_EQ(c.controlId, dialog->initData[0].controlId);
        EXPECT_EQ(data.data(), dialog->initData[0].data.data());
    }
}

TEST(TrendChartDataTest, TheChartReadsEverySettingAndItsSixValues)
{
    frame_controls::TrendData both, second;
    ASSERT_EQ(S_OK, frame_controls::ReadTrendData(TrendChartData(TrendChart::BothOutputs), &both));
    ASSERT_EQ(S_OK, frame_controls::ReadTrendData(TrendChartData(TrendChart::SecondOutput), &second));
    EXPECT_EQ(1u + 32u * 15u + 27u, both.settings.size());
    EXPECT_EQ(u"147", both.settings[u"DrawTime"]);
    EXPECT_EQ(u"304", second.settings[u"DrawTime"]);
    EXPECT_EQ(u"Stift 32", both.settings[u"Name32"]);
    EXPECT_EQ(u"", both.settings[u"Unit7"]);
    EXPECT_EQ(u"System", both.settings[u"FontFaceName"]);
    EXPECT_EQ((std::vector<LONG>{768, 4180, 3863, 1808, 4180, 3863}), both.values);
    EXPECT_EQ((std::vector<LONG>{768, 8334, 7752, 1808, 8334, 7752}), second.values);
}

}  // namespace
}  // namespace k7140
