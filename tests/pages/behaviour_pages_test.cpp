// The pages with behaviour of their own, against a FakeDtm that records what they ask of it:
// the output page and the simulation output pages following the target mode and the
// output's writability with their cyclic reads, the reset page's Apply, the trend page's fit.
#include "pages/page_dtm_fixture.h"

#include <utility>

#include "interfaces/IHostedPage.h"
#include "support/fake_dtm.h"

namespace k7140::test {
namespace {

using Pairs = std::vector<std::pair<ULONG, ULONG>>;

class FakeDtmPageTest : public PageWindowTest {
protected:
    void SetUp() override
    {
        PageWindowTest::SetUp();
        fake = FakeDtm::Create();
        for (LONG mode : {850, 968}) {
            fake->Add(mode, VT_UI1, ScopedVariant(LONG{8}));
            fake->SetEnumeration(mode, 1, {u"8;AUTO", u"16;MAN", u"128;Out of Service (O/S)"});
        }
        for (LONG actual : {853, 971}) {
            fake->Add(actual, VT_UI1, ScopedVariant(LONG{8})).flags = 0x10;
            fake->SetEnumeration(actual, 1, {u"8;AUTO", u"16;MAN", u"128;Out of Service (O/S)"});
        }
        for (LONG record : {854, 972, 869, 987, 349})
            fake->Add(record, VT_ARRAY | VT_UI1, ScopedVariant(u"00")).flags = 0x50;
        for (LONG output : {868, 986})
            fake->Add(output, VT_R4, ScopedVariant(1.5, VT_R4)).flags = 0x30;  // writable only in MAN
        for (LONG status : {870, 988}) {
            fake->Add(status, VT_UI1, ScopedVariant(LONG{128})).flags = 0x30;
            fake->SetEnumeration(status, 1, {u"0;Bad", u"128;Good"});
        }
        for (LONG scale : {874, 876, 992, 994})
            fake->Add(scale, VT_R4, ScopedVariant(100.0, VT_R4)).flags = 0x10;
        fake->Add(363, VT_UI2, ScopedVariant(LONG{0}));
        fake->SetEnumeration(363, 1, {u"0;No function", u"1;Factory Reset", u"2506;Warm start",
                                      u"2712;Reset Address to '126'"});
        fake->Add(348, VT_UI4, ScopedVariant(ULONG{0})).flags = 0x10;
        fake->SetEnumeration(348, 2, {u"0;Status OK", u"2048;New start-up (warm startup) carried out."});
    }
    void TearDown() override
    {
        if (fake)
            fake->registered.clear();  // an open page holds the DTM, the DTM the page
        Close();
        fake.Reset();
        PageWindowTest::TearDown();
    }

    HRESULT Open(const char16_t* className) { return OpenOn(className, fake->Unknown()); }
    HRESULT Broadcast(ULONG code, LONG id) { return fake->Broadcast(code, id); }
    void SetMode(LONG mode, LONG value, bool outputWritable)
    {
        fake->Parameter(mode).value.Set(ScopedVariant(value, VT_UI1).Get());
        const LONG outputs[2] = {mode == 850 ? 868 : 986, mode == 850 ? 870 : 988};
        for (LONG output : outputs)
            fake->Parameter(output).flags = outputWritable ? 0x31 : 0x30;
    }
    size_t RenewCommands() const { return fake->Count("ExecuteCommand 3 "); }
    bool BarShowsEditable(int bar)
    {
        const std::vector<std::u16string> lines = ControlLines(bar);
        return !lines.empty() && lines[0].find(u"editable") != std::u16string::npos;
    }

    ComPtr<ComObject<FakeDtm>> fake;
};

TEST_F(FakeDtmPageTest, ManStopsTheOutputsReadAndMakesItsEditEditableAutoUndoesBoth)
{
    ASSERT_EQ(S_OK, Open(u"Page_display_out"));
    EXPECT_EQ((Pairs{{869, 2000}, {987, 2000}}), CyclicList());
    EXPECT_TRUE(ReadOnly(4238));
    fake->Clear();

    SetMode(850, 16, true);
    ASSERT_EQ(S_OK, Broadcast(9986, 850));
    EXPECT_EQ(1u, RenewCommands());
    EXPECT_EQ((Pairs{{987, 2000}}), CyclicList());
    EXPECT_FALSE(ReadOnly(4238));
    EXPECT_TRUE(ReadOnly(4246));  // block 2 is left alone

    // Repeated MAN, and the output itself refreshed: no further command.
    ASSERT_EQ(S_OK, Broadcast(9986, 850));
    ASSERT_EQ(S_OK, Broadcast(9986, 868));
    EXPECT_EQ(1u, RenewCommands());
    EXPECT_FALSE(ReadOnly(4238));

    SetMode(850, 8, false);
    ASSERT_EQ(S_OK, Broadcast(9986, 850));
    EXPECT_EQ(2u, RenewCommands());
    EXPECT_EQ((Pairs{{869, 2000}, {987, 2000}}), CyclicList());
    EXPECT_TRUE(ReadOnly(4238));
}

// The target mode changes again while the page renews its reads for the change before (the
// command waits for the DTM's worker, and the next change's notification comes in then): the
// output's read and edit end as the last mode wants them.
TEST_F(FakeDtmPageTest, AModeChangedWhileTheReadsAreRenewedIsTheOneFollowed)
{
    struct Case {
        const char* way;
        bool startInManual;
        bool editable;  // the output's edit at the end
        Pairs reads;
    };
    const Case cases[] = {
        {"MAN, then AUTO while renewing", false, false, {{869, 2000}, {987, 2000}}},
        {"AUTO, then MAN while renewing", true, true, {{987, 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        SetMode(850, c.startInManual ? 16 : 8, c.startInManual);
        ASSERT_EQ(S_OK, Open(u"Page_display_out"));
        bool changed = false;
        fake->duringCommand = [&](ULONG number) {
            if (number != 3 || std::exchange(changed, true))  // 3: the renewal of the reads
                return;
            SetMode(850, c.startInManual ? 16 : 8, c.startInManual);
            Broadcast(9986, 850);
        };
        SetMode(850, c.startInManual ? 8 : 16, !c.startInManual);
        ASSERT_EQ(S_OK, Broadcast(9986, 850));
        fake->duringCommand = nullptr;
        ASSERT_TRUE(changed);
        EXPECT_EQ(c.reads, CyclicList());
        EXPECT_EQ(!c.editable, ReadOnly(4238));
        Close();
    }
}

TEST_F(FakeDtmPageTest, ManParksTheEditableBitWhileThePageDoesNotAllowEditing)
{
    struct Case {
        const char* name;
        LONG state;      // the DTM's state when the page opens
        bool editable;   // its last 9994
    };
    for (const Case& c : {Case{"offline", 9, true}, Case{"online, not editable", 12, false}}) {
        SCOPED_TRACE(c.name);
        SetMode(850, 8, false);
        fake->state = c.state;
        ASSERT_EQ(S_OK, Open(u"Page_display_out"));
        ASSERT_EQ(S_OK, Page().As<IPageFramework>()->HostNotify(ScopedVariant(ULONG{9994}).Get(),
                                                                ScopedVariant(c.editable).Get()));
        SetMode(850, 16, true);
        ASSERT_EQ(S_OK, Broadcast(9986, 850));
        EXPECT_TRUE(ReadOnly(4238));  // parked, not editable
        // Editing allowed again: the parked bit makes the edit editable.
        fake->SetDtmState(12);
        ASSERT_EQ(S_OK, Page().As<IPageFramework>()->HostNotify(ScopedVariant(ULONG{9994}).Get(),
                                                                ScopedVariant(true).Get()));
        EXPECT_FALSE(ReadOnly(4238));
        // Leaving MAN while editing is off clears the parked bit too.
        fake->SetDtmState(9);
        EXPECT_TRUE(ReadOnly(4238));
        SetMode(850, 8, false);
        ASSERT_EQ(S_OK, Notify(9986, 850));
        EXPECT_TRUE(ReadOnly(4238));
        fake->SetDtmState(12);
        EXPECT_TRUE(ReadOnly(4238));
        Close();
        fake->registered.clear();
    }
}

TEST_F(FakeDtmPageTest, ARefreshOfTheModeChecksItAndRefreshesNothingElse)
{
    ASSERT_EQ(S_OK, Open(u"Page_display_out"));
    fake->Clear();
    ASSERT_EQ(S_OK, Broadcast(9986, 850));
    EXPECT_EQ(1u, fake->Count("GetParameterValue 850"));  // the check; the mode has no row
    EXPECT_EQ(0u, fake->Count("GetParameterValue 868"));
    EXPECT_EQ(0u, RenewCommands());
    // Data that is no notification array.
    EXPECT_EQ(E_UNEXPECTED, Page().As<IPageFramework>()->HostNotify(ScopedVariant(ULONG{9986}).Get(),
                                                                   ScopedVariant(LONG{850}).Get()));
}

TEST_F(FakeDtmPageTest, ShowingKeepsTheBarReadOnlyBesideAnEditableOutputAndTheReadStopped)
{
    ASSERT_EQ(S_OK, Open(u"Page_display_out"));
    SetMode(850, 16, true);
    ASSERT_EQ(S_OK, Broadcast(9986, 850));
    ASSERT_EQ(S_OK, Broadcast(9995, 868));  // the DTM's writable flag reaches both rows of 868
    ASSERT_EQ(S_OK, Page().Show(false));
    ASSERT_EQ(S_OK, Page().Show(true));
    EXPECT_FALSE(ReadOnly(4238));
    EXPECT_FALSE(BarShowsEditable(4236));
    EXPECT_EQ((Pairs{{987, 2000}}), CyclicList());
}

TEST_F(FakeDtmPageTest, WithoutTheDtmsServiceCommandManFailsWithThePeriodAlreadyChanged)
{
    ASSERT_EQ(S_OK, Open(u"Page_display_out"));
    fake->switches.serviceCommand = false;
    SetMode(850, 16, true);
    EXPECT_EQ(E_FAIL, Notify(9986, 850));
    EXPECT_TRUE(ReadOnly(4238));
    EXPECT_EQ((Pairs{{987, 2000}}), CyclicList());
}

TEST_F(FakeDtmPageTest, SimulationOutputsStopTheirReadWhileWritableWithOneCommandPerChange)
{
    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_1"));
    EXPECT_EQ((Pairs{{854, 2000}, {869, 2000}}), CyclicList());
    fake->Clear();
    // The target mode's own notifications touch no cyclic read.
    ASSERT_EQ(S_OK, Broadcast(9995, 850));
    ASSERT_EQ(S_OK, Broadcast(9995, 853));
    EXPECT_EQ(0u, RenewCommands());

    SetMode(850, 16, true);
    ASSERT_EQ(S_OK, Broadcast(9995, 868));
    ASSERT_EQ(S_OK, Broadcast(9995, 870));
    EXPECT_EQ(1u, RenewCommands());
    EXPECT_EQ((Pairs{{854, 2000}}), CyclicList());
    EXPECT_FALSE(ReadOnly(4027));

    // Hidden and shown again in MAN: the output stays unread.
    ASSERT_EQ(S_OK, Page().Show(false));
    ASSERT_EQ(S_OK, Page().Show(true));
    EXPECT_EQ((Pairs{{854, 2000}}), CyclicList());

    SetMode(850, 8, false);
    fake->Clear();
    ASSERT_EQ(S_OK, Broadcast(9995, 868));
    ASSERT_EQ(S_OK, Broadcast(9995, 870));
    EXPECT_EQ(1u, RenewCommands());
    EXPECT_EQ((Pairs{{854, 2000}, {869, 2000}}), CyclicList());
    EXPECT_TRUE(ReadOnly(4027));
    EXPECT_EQ(E_UNEXPECTED, Page().As<IPageFramework>()->HostNotify(ScopedVariant(ULONG{9995}).Get(),
                                                                   ScopedVariant(LONG{868}).Get()));
}

TEST_F(FakeDtmPageTest, TheSecondSimulationOutputPageFollowsItsOwnBlockAndFailsWithoutServiceCommands)
{
    ASSERT_EQ(S_OK, Open(u"Page_simulation_output_2"));
    SetMode(850, 16, true);
    ASSERT_EQ(S_OK, Broadcast(9995, 868));
    EXPECT_EQ((Pairs{{972, 2000}, {987, 2000}}), CyclicList());
    SetMode(968, 16, true);
    fake->switches.serviceCommand = false;
    EXPECT_EQ(E_FAIL, Notify(9995, 986));
    EXPECT_EQ((Pairs{{972, 2000}}), CyclicList());  // the period changed all the same
}

TEST_F(FakeDtmPageTest, AFailedResetCommandLeavesCommandAndDiagnosisAndANotDoneOneMarksNoWarmStart)
{
    struct Case {
        const char* name;
        bool fails;
        bool reset;  // 363 put back to "No function"
    };
    for (const Case& c : {Case{"write failed", true, false}, Case{"not done", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.fails)
            fake->applyAnswers[363] = E_FAIL;
        else
            fake->applyDeclined[363] = true;
        ASSERT_EQ(S_OK, Open(u"Page_reset"));
        ASSERT_TRUE(Choose(4075, u"Warm start"));
        fake->Clear();
        EXPECT_EQ(c.fails, FAILED(Page().Apply()));
        EXPECT_EQ(1u, fake->Count("ApplyParameterValue 363"));
        EXPECT_EQ(0u, fake->Count("SetParameterValue 348"));
        EXPECT_EQ(c.reset ? 1u : 0u, fake->Count("SetParameterAttribute 363 128"));
        fake->applyAnswers.clear();
        fake->applyDeclined.clear();
        Close();
        fake->registered.clear();
    }
}

// A command the user chooses while the warm start is written stays chosen: the stored command
// goes back to "No function" and the warm start is marked as always, but the combo box keeps
// the new choice, modified, and the next Apply sends it.
TEST_F(FakeDtmPageTest, ACommandChosenWhileTheResetIsWrittenStaysForTheNextApply)
{
    ASSERT_EQ(S_OK, Open(u"Page_reset"));
    ASSERT_TRUE(Choose(4075, u"Warm start"));
    bool chosen = false;
    fake->duringWrite = [&](LONG id) {
        if (id == 363 && !std::exchange(chosen, true))
            Choose(4075, u"Factory Reset");
    };
    EXPECT_EQ(S_FALSE, Page().Apply());
    ASSERT_TRUE(chosen);
    fake->duringWrite = nullptr;
    EXPECT_EQ(1u, fake->Count("SetParameterValue 348"));  // the warm start carried out
    EXPECT_EQ(1u, fake->Count("SetParameterAttribute 363 128"));
    EXPECT_EQ(1, ComboSelection(4075));
    EXPECT_TRUE(Dirty());

    fake->Clear();
    EXPECT_EQ(S_OK, Page().Apply());
    EXPECT_EQ(1u, fake->Count("ApplyParameterValue 363 vt18 1"));
    EXPECT_EQ(0, ComboSelection(4075));
    EXPECT_FALSE(Dirty());
}

TEST_F(FakeDtmPageTest, TheTrendChartFillsItsParentsAreaAndNeverGetsANegativeSize)
{
    ASSERT_EQ(S_OK, Open(u"Page_process_yt"));
    ComPtr<IHostedPage> hosted = Page().As<IHostedPage>();
    ASSERT_TRUE(hosted);
    HWND parent = GetParent(Page().Window());
    for (SIZE area : {SIZE{400, 300}, SIZE{19, 40}, SIZE{18, 18}, SIZE{10, 5}}) {
        SCOPED_TRACE(std::to_string(area.cx) + " x " + std::to_string(area.cy));
        SetWindowPos(parent, nullptr, 0, 0, area.cx, area.cy, SWP_NOZORDER | SWP_NOMOVE);
        RECT outer{};
        GetWindowRect(parent, &outer);
        const LONG width = outer.right - outer.left, height = outer.bottom - outer.top;
        ASSERT_EQ(S_OK, hosted->FitToParent());
        RECT client{};
        GetClientRect(Page().Window(), &client);
        EXPECT_EQ(width, client.right - client.left);
        EXPECT_EQ(height, client.bottom - client.top);
        RECT chart{}, page{};
        GetWindowRect(Item(4319), &chart);
        GetWindowRect(Page().Window(), &page);
        EXPECT_EQ(7, chart.left - page.left);
        EXPECT_EQ(7, chart.top - page.top);
        EXPECT_EQ(std::max(0L, static_cast<long>(width) - 18), chart.right - chart.left);
        EXPECT_EQ(std::max(0L, static_cast<long>(height) - 18), chart.bottom - chart.top);
    }
    EXPECT_EQ(S_OK, hosted->SetFirstShowPending());
    EXPECT_EQ((Pairs{{869, 2000}, {987, 2000}}), CyclicList());
    ASSERT_EQ(S_OK, Page().Show(false));
    EXPECT_EQ(Pairs{}, CyclicList());
}

}  // namespace
}  // namespace k7140::test
