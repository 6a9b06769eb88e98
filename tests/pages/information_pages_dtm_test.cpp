// The IconView's information pages against the real DTM: their grids' lines, the rows the
// user can never edit, the group titles, and Apply storing in the data set for the next
// download instead of writing the device.
#include "pages/page_dtm_fixture.h"

namespace k7140::test {
namespace {

bool Marked(const std::u16string& line, std::u16string_view mark)
{
    const std::size_t open = line.rfind(u" [");
    return open != std::u16string::npos && line.find(mark, open) != std::u16string::npos;
}

TEST_F(PageDtmTest, InformationPagesShowOneGridLinePerRowTitlesAndDisplayOnlyRows)
{
    GoOnline();
    struct Case {
        const char16_t* page;
        std::size_t line;
        const char16_t* starts;
        bool editable;
        bool title;
    };
    const Case cases[] = {
        {u"Page_IV_AnalogInput1", 0, u"  Static Revision No. = ", false, false},  // display only
        {u"Page_IV_AnalogInput1", 1, u"  Channel = ", false, false},
        {u"Page_IV_AnalogInput1", 2, u"  Filter Time Const = ", true, false},
        {u"Page_IV_AnalogInput1", 4, u"  Title PV Scale = ", false, true},  // the group title's state
        {u"Page_IV_Sensor1", 11, u"  Low Point = ", false, false},           // writable in the DTM
        {u"Page_IV_Sensor1", 18, u"  Title Calibration Date = ", false, true},
        {u"Page_IV_Device", 0, u"  Manufacturer = ", false, false},
        {u"Page_IV_Device", 7, u"  Installation Date = ", true, false},
        {u"Page_IV_RJ", 4, u"  RJ Fault = ", false, false},
    };
    EXPECT_NE(0u, StateFlags(507) & 0x01);
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.page) + " line " + std::to_string(c.line));
        ASSERT_EQ(S_OK, Open(c.page));
        const std::vector<std::u16string> lines = ControlLines(6005);
        ASSERT_EQ(static_cast<std::size_t>(FindPageByName(c.page)->rows), lines.size());
        ASSERT_LT(c.line, lines.size());
        EXPECT_EQ(0u, lines[c.line].find(c.starts)) << WideToUtf8(lines[c.line]);
        EXPECT_EQ(c.editable, Marked(lines[c.line], u"editable")) << WideToUtf8(lines[c.line]);
        EXPECT_EQ(c.title, Marked(lines[c.line], u"title")) << WideToUtf8(lines[c.line]);
        Close();
    }
}

TEST_F(PageDtmTest, TheLinearizationTableAddsItsPointsWithoutLabels)
{
    ASSERT_EQ(S_OK, Open(u"Page_IV_Linearization"));
    const std::vector<std::u16string> lines = ControlLines(6005);
    ASSERT_EQ(104u, lines.size());
    EXPECT_EQ(0u, lines[3].find(u"  Title Points = "));
    for (std::size_t point = 4; point < lines.size(); ++point)
        EXPECT_EQ(0u, lines[point].find(u"   = ")) << WideToUtf8(lines[point]);
    // Point 1's x and y, point 50's x and y.
    const ScopedVariant ids = Command(16);
    ASSERT_EQ(VT_ARRAY | VT_UI4, ids.type());
    const auto* id = static_cast<const ULONG*>(ids.Get().parray->pvData);
    EXPECT_EQ(626u, id[4]);
    EXPECT_EQ(629u, id[5]);
    EXPECT_EQ(822u, id[102]);
    EXPECT_EQ(825u, id[103]);
}

TEST_F(PageDtmTest, TheCertificationPageHasNoRowsAndItsApplyOnlyClearsDirty)
{
    ASSERT_EQ(S_OK, Open(u"Page_IV_Certification"));
    const ScopedVariant ids = Command(16);
    ASSERT_EQ(VT_ARRAY | VT_UI4, ids.type());
    EXPECT_EQ(0u, ids.Get().parray->rgsabound[0].cElements);
    EXPECT_TRUE(ControlLines(6005).empty());
    ASSERT_EQ(S_OK, Framework()->SetDirty(TRUE));
    EXPECT_TRUE(Dirty());
    EXPECT_EQ(S_OK, Page().Apply());
    EXPECT_FALSE(Dirty());
}

TEST_F(PageDtmTest, ApplyOnAnInformationPageStoresMarksForDownloadAndWritesNothingOnline)
{
    GoOnline();
    ASSERT_EQ(S_OK, Open(u"Page_IV_AnalogInput1"));
    const std::size_t writes = WriteRequests();
    const auto before = Device().ElementBytes(884);
    EnterInGrid(6005, 2, u"2.5");
    EXPECT_TRUE(Dirty());
    ASSERT_EQ(S_OK, Page().Apply());
    EXPECT_FALSE(Dirty());
    ScopedVariant value;
    ASSERT_EQ(S_OK, VariantChangeType(value.Receive(), Value(884).ptr(), 0, VT_R8));
    EXPECT_DOUBLE_EQ(2.5, value.Get().dblVal);
    EXPECT_NE(0u, StateFlags(884) & 0x02);
    EXPECT_EQ(writes, WriteRequests());
    EXPECT_EQ(before, Device().ElementBytes(884));
}

}  // namespace
}  // namespace k7140::test
