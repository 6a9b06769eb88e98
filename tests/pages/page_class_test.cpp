// The class template: each class's static Parameter Map built once per process and shared,
// each page's own copy of it, the alarm-limit pages' unit statics written into their copy
// only, and the page strings a view asks for.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pages/alarm_pages.h"
#include "pages/data_pages.h"
#include "pages/information_pages.h"
#include "platform/com/com_init.h"

namespace k7140 {
namespace {

// A page object made as the class creator makes it, without its final construction yet.
template <class Page>
class Unconstructed {
public:
    Unconstructed() : page_(new ComObject<Page>()) { page_->AddRef(); }
    ~Unconstructed() { page_->Release(); }
    Unconstructed(const Unconstructed&) = delete;
    Unconstructed& operator=(const Unconstructed&) = delete;
    Page* operator->() const { return page_; }

private:
    ComObject<Page>* page_;
};

class PageClassTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitialize(nullptr)); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(PageClassTest, OneRowGivesACopyOfTwoAndNoRowsACopyOfTheTerminatorAlone)
{
    Unconstructed<Page_channel_1> channel;
    ASSERT_EQ(S_OK, channel->FinalConstruct());
    EXPECT_EQ(1, channel->Map().Count());
    EXPECT_EQ(882, channel->Map()[0].parameterId);
    const ParameterMapRow& end = channel->Map().Data()[1];
    EXPECT_TRUE(end.IsTerminator());
    EXPECT_EQ(-1, end.parameterId);
    EXPECT_EQ(0x71, end.stateFlags);
    EXPECT_EQ(0x80000000u, end.colourWord);
    EXPECT_EQ(-1, end.settableMask);
    EXPECT_EQ(0u, end.cyclicPeriod);

    Unconstructed<Page_IV_Certification> certification;
    ASSERT_EQ(S_OK, certification->FinalConstruct());
    EXPECT_EQ(0, certification->Map().Count());
    EXPECT_TRUE(certification->Map().Data()[0].IsTerminator());
    EXPECT_EQ(-1, FindParameterMapRow(certification->Map().Rows(), 882));
}

TEST_F(PageClassTest, TheStaticRowsAreBuiltOnceAndEachCopyIsItsOwnPagesAlone)
{
    Unconstructed<Page_alarm_lim_1> first;
    ASSERT_EQ(S_OK, first->FinalConstruct());
    Unconstructed<Page_alarm_lim_1> second;  // not finally constructed yet
    EXPECT_EQ(1, Page_alarm_lim_1::StaticMap().Builds());
    const std::span<const ParameterMapRow> table = Page_alarm_lim_1::GetParameterMap();
    ASSERT_EQ(5u, table.size());
    EXPECT_EQ(table.data(), Page_alarm_lim_1::GetParameterMap().data());

    const int units[] = {4345, 4349, 4353, 4357};
    for (LONG row = 0; row < 4; ++row) {
        EXPECT_EQ(units[row], first->Map()[row].unitLabelControlId);
        EXPECT_EQ(0, second->Map()[row].unitLabelControlId);  // its own copy, not the first's
        EXPECT_EQ(0, table[static_cast<std::size_t>(row)].unitLabelControlId);
        // Constant labels and formats are shared, not duplicated.
        EXPECT_EQ(table[static_cast<std::size_t>(row)].label, second->Map()[row].label);
        EXPECT_FALSE(second->Map()[row].OwnsLabel());
    }
    ASSERT_EQ(S_OK, second->FinalConstruct());
    EXPECT_EQ(4357, second->Map()[3].unitLabelControlId);
    EXPECT_EQ(1, Page_alarm_lim_1::StaticMap().Builds());
    // The state pages keep their unit statics out of the rows.
    Unconstructed<Page_alarm_state_1> state;
    ASSERT_EQ(S_OK, state->FinalConstruct());
    for (const ParameterMapRow& row : state->Map().Rows())
        EXPECT_EQ(0, row.unitLabelControlId);
}

TEST_F(PageClassTest, PagesCreatedOnSeveralThreadsAtOnceBuildTheRowsOnce)
{
    constexpr PageRowValues values[] = {
        page_rows::Dynamic(909),
        page_rows::Display(911, "Time Stamp High", 6077, "%u"),
    };
    StaticParameterMap map;
    std::vector<const ParameterMapRow*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = map.Get(values).data(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, map.Builds());
    for (const ParameterMapRow* rows : seen)
        EXPECT_EQ(seen[0], rows);
    const std::span<const ParameterMapRow> rows = map.Get(values);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(2000u, rows[0].cyclicPeriod);
    EXPECT_STREQ("%u", rows[1].format);
    EXPECT_TRUE(rows[2].IsTerminator());
}

TEST_F(PageClassTest, PageInformationGivesTitleDocStringHelpFileAndTemplateSize)
{
    struct Case {
        IPropertyPage* page;
        const char16_t* title;
        const char16_t* doc;
        const char16_t* help;
    };
    ComPtr<IPropertyPage> limits, state, sensor;
    ASSERT_EQ(S_OK, ComObject<Page_alarm_lim_1>::CreateInstance(IID_PPV_ARGS(limits.GetAddressOf())));
    ASSERT_EQ(S_OK, ComObject<Page_alarm_state_1>::CreateInstance(IID_PPV_ARGS(state.GetAddressOf())));
    ASSERT_EQ(S_OK, ComObject<Page_IV_Sensor1>::CreateInstance(IID_PPV_ARGS(sensor.GetAddressOf())));
    const Case cases[] = {
        {limits.Get(), u"View\\Alarm Status\\Analog Input 1 Alarm Limits", u"PAGE_ALARM_LIM_1 DocString",
         u"PAGE_ALARM_LIM_1 Help"},
        {state.Get(), u"View\\Alarm Status\\Analog Input 1 Alarm States", u"Your Help String", u"Help File Name"},
        {sensor.Get(), u"Sensor1", u"Your Help String", u"Help File Name"},
    };
    for (const Case& c : cases) {
        PROPPAGEINFO info{};
        info.cb = sizeof(info);
        ASSERT_EQ(S_OK, c.page->GetPageInfo(&info));
        EXPECT_EQ(std::u16string(c.title), info.pszTitle);
        EXPECT_EQ(std::u16string(c.doc), info.pszDocString);
        EXPECT_EQ(std::u16string(c.help), info.pszHelpFile);
        EXPECT_EQ(0u, info.dwHelpContext);
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
    PROPPAGEINFO info{};
    info.cb = sizeof(info);
    ASSERT_EQ(S_OK, limits->GetPageInfo(&info));
    EXPECT_EQ(276 * 6 / 4, info.size.cx);  // 276 x 91 dialog units of "MS Sans Serif" 8
    EXPECT_EQ((91 * 13 + 4) / 8, info.size.cy);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
}

}  // namespace
}  // namespace k7140
