// A page through its dialog, as a user and the screen meet it: refreshes and typing, Tab and
// Escape, the colours and indicators painting asks for, showing and hiding with the cyclic
// reads, and the tooltips of the descriptions.
#include "page_fixture.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "xml/notification_array.h"

namespace k7140::test {
namespace {

constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kRed = 0x000000FF;

class PageDialog : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ASSERT_EQ(S_OK, Open(CLSID_TestDialogPage));
    }
    TestDialogPage& Page() { return Dialog(); }

    HRESULT Notify(ULONG code, LONG parameterId)
    {
        ScopedVariant id(static_cast<ULONG>(parameterId));
        ScopedVariant value;
        ScopedVariant data;
        MakeNotificationArray(id.Get(), value.Get(), data.Receive());
        ScopedVariant number(code);
        return driver->As<IPageFramework>()->HostNotify(number.Get(), data.Get());
    }

    PaintRecord Painted(HWND window)
    {
        PaintRecord record{};
        EXPECT_TRUE(GetPaintRecord(window, &record));
        return record;
    }
    HWND Indicator(LONG row) { return Page().Map()[row].indicatorWindow; }
};

// A refresh writes into the field (EN_CHANGE from WM_SETTEXT) without a check or a dirty
// page; typing checks at every key and makes the page dirty.
TEST_F(PageDialog, RefreshIsNoEditButTypingIs)
{
    fake->Clear();
    fake->Parameter(kNumberId).value.Set(2.75f);
    EXPECT_EQ(S_OK, Notify(kNotifyRefreshParameter, kNumberId));
    EXPECT_EQ("2.7500", TextOf(Item(kNumberEdit)));
    EXPECT_EQ(0u, fake->Count("CheckParameterValue"));
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());

    SetFocus(Item(kCountEdit));
    SendMessageW(Item(kCountEdit), EM_SETSEL, 0, -1);
    TypeText("12");
    EXPECT_EQ("12", TextOf(Item(kCountEdit)));
    EXPECT_EQ(2u, fake->Count("CheckParameterValue 103"));
    EXPECT_EQ(S_OK, driver->Page()->IsPageDirty());
    EXPECT_EQ(kRowModified, RowFlags(2) & (kRowModified | kRowInvalid));
    EXPECT_EQ(std::vector<std::string>({"OnStatusChange 3"}), driver->SiteCalls());
}

// Tabbing through a field whose value the format rounds, and Escape after typing, leave the
// row as the DTM has it.
TEST_F(PageDialog, TabAndEscapeLeaveARoundedFieldClean)
{
    fake->Parameter(kNumberId).value.Set(0.123456f);
    ASSERT_EQ(S_OK, Notify(kNotifyRefreshParameter, kNumberId));
    ASSERT_EQ("0.1235", TextOf(Item(kNumberEdit)));
    // The view offers the page its keys: Tab moves on, the field loses the focus.
    SetFocus(Item(kNumberEdit));
    MSG tab{Item(kNumberEdit), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_EQ(S_OK, driver->Page()->TranslateAccelerator(&tab));
    EXPECT_NE(Item(kNumberEdit), GetFocus());
    EXPECT_GT(fake->Count("CheckParameterValue 101"), 0u);  // the kill focus checked it
    EXPECT_EQ(0, RowFlags(0) & (kRowModified | kRowInvalid));
    EXPECT_EQ(S_FALSE, driver->Page()->IsPageDirty());

    SetFocus(Item(kNumberEdit));
    SendMessageW(Item(kNumberEdit), EM_SETSEL, 0, -1);
    TypeText("9");
    EXPECT_EQ(kRowModified, RowFlags(0) & kRowModified);
    MSG escape{Item(kNumberEdit), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    ASSERT_EQ(S_OK, driver->Page()->TranslateAccelerator(&escape));
    EXPECT_EQ("0.1235", TextOf(Item(kNumberEdit)));
    EXPECT_EQ(0, RowFlags(0) & (kRowModified | kRowInvalid));
}

// The colours painting asks for, by row state: blue and "*" for a modified value, red and "!"
// for an invalid one, the button face for read-only rows, the system's colours for a row
// that is not coloured; a combo box's edit field, a progress bar through its indicator, a
// read-only edit field through WM_CTLCOLORSTATIC.
TEST_F(PageDialog, ColoursAndIndicatorsByRowState)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    SetWindowTextA(Item(kNumberEdit), "2.5");  // modified
    SetWindowTextA(Item(kCountEdit), "many");   // invalid
    ASSERT_TRUE(Paint(driver->Window()));

    PaintRecord number = Painted(Item(kNumberEdit));
    EXPECT_EQ(WM_CTLCOLOREDIT, number.message);
    EXPECT_EQ(kBlue, number.textColor);
    EXPECT_EQ(window, number.backColor);
    EXPECT_EQ(window, number.brushColor);
    EXPECT_EQ("*", TextOf(Indicator(0)));
    EXPECT_EQ(kBlue, Painted(Indicator(0)).textColor);

    PaintRecord count = Painted(Item(kCountEdit));
    EXPECT_EQ(kRed, count.textColor);

    PaintRecord readOnly = Painted(Item(kTextEdit));
    EXPECT_EQ(WM_CTLCOLORSTATIC, readOnly.message);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), readOnly.textColor);
    EXPECT_EQ(face, readOnly.backColor);

    HWND field = GetWindow(Item(kChoiceCombo), GW_CHILD);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(window, Painted(field).brushColor);  // coloured as its combo box's row

    // A progress bar takes the highlight colour while editable, blue once modified.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), static_cast<COLORREF>(SendMessageW(Item(kProgressBar), PBM_GETBARCOLOR, 0, 0)));
    Page().SetRowState(7, 0x03);
    ASSERT_TRUE(Paint(driver->Window()));
    EXPECT_EQ(kBlue, static_cast<COLORREF>(SendMessageW(Item(kProgressBar), PBM_GETBARCOLOR, 0, 0)));
    EXPECT_EQ(window, static_cast<COLORREF>(SendMessageW(Item(kProgressBar), PBM_GETBKCOLOR, 0, 0)));

    // A row that is not coloured keeps the system's colours; a clean row clears its indicator.
    Page().Map()[2].colourWord = kColourWordUncoloured;
    Page().SetRowState(0, 0x01);
    ASSERT_TRUE(Paint(driver->Window()));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), Painted(Item(kCountEdit)).textColor);  // invalid, yet not red
    EXPECT_EQ("", TextOf(Indicator(0)));
    PaintRecord staticValue = Painted(Item(kStaticValue));
    EXPECT_EQ(window, staticValue.brushColor);  // an enabled static of an editable row
}

// The indicators are made at the first show beside their controls, with the dialog's font, and
// never twice; a repeated first show makes them anew.
TEST_F(PageDialog, IndicatorsAtTheFirstShow)
{
    HWND indicator = Indicator(0);
    ASSERT_NE(nullptr, indicator);
    EXPECT_EQ(nullptr, Indicator(1));  // a row without indicator
    RECT control{};
    RECT placed{};
    GetWindowRect(Item(kNumberEdit), &control);
    GetWindowRect(indicator, &placed);
    const LONG h = 13;  // the text height of "MS Sans Serif" 8
    EXPECT_EQ(control.right + h / 4, placed.left);
    EXPECT_EQ(control.top + (control.bottom - control.top - h) / 2, placed.top);
    EXPECT_EQ(h / 2, placed.right - placed.left);
    EXPECT_EQ(h, placed.bottom - placed.top);
    EXPECT_EQ(SendMessageW(driver->Window(), WM_GETFONT, 0, 0), SendMessageW(indicator, WM_GETFONT, 0, 0));
    EXPECT_TRUE(IsWindowVisible(indicator));

    driver->Show(false);
    driver->Show(true);
    EXPECT_EQ(indicator, Indicator(0));
    Page().RepeatFirstShow();
    driver->Show(false);
    driver->Show(true);
    EXPECT_NE(indicator, Indicator(0));
    EXPECT_FALSE(IsWindow(indicator));  // the old one is gone
}

// Showing the page renews its cyclic reads in the DTM (command 3 with its GUID): shown, its
// rows with a period; hidden, none. Without IServiceCommand the show answers E_FAIL.
TEST_F(PageDialog, ShowAndHideRenewTheCyclicReads)
{
    const std::u16string guid(Page().InstanceGuid());
    const std::vector<std::pair<ULONG, ULONG>> rows{{101, 2000}, {103, 2000}};
    EXPECT_EQ(rows, fake->cyclicReads[guid]);
    const size_t before = fake->Count("ExecuteCommand 3");
    driver->Show(false);
    EXPECT_EQ(0u, fake->cyclicReads.count(guid));
    driver->Show(true);
    EXPECT_EQ(rows, fake->cyclicReads[guid]);
    EXPECT_EQ(before + 2, fake->Count("ExecuteCommand 3"));
    fake->switches.serviceCommand = false;
    BOOL handled = TRUE;
    EXPECT_EQ(static_cast<LRESULT>(E_FAIL), Page().OnShowWindow(WM_SHOWWINDOW, 1, 0, handled));
}

// The descriptions become tooltips, updated in place by the next translation and removed by
// the translation to language 0; a control the dialog lacks gets none.
TEST_F(PageDialog, DescriptionTooltips)
{
    fake->Parameter(kCountId).description = u"How many";
    ASSERT_TRUE(SUCCEEDED(Page().Translate(1033)));
    HWND tooltip = Page().FindTooltipWindow(Item(kCountEdit));
    ASSERT_NE(nullptr, tooltip);
    auto tipText = [&](HWND control) {
        char text[80] = {};
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.hwnd = control;
        tool.uId = 0;
        tool.lpszText = text;
        SendMessageW(Page().FindTooltipWindow(control), TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
        return std::string(text);
    };
    EXPECT_EQ("How many", tipText(Item(kCountEdit)));
    EXPECT_EQ(300, SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0));

    fake->Parameter(kCountId).description = u"How many, again";
    ASSERT_TRUE(SUCCEEDED(Page().Translate(1033)));
    EXPECT_EQ(tooltip, Page().FindTooltipWindow(Item(kCountEdit)));
    EXPECT_EQ("How many, again", tipText(Item(kCountEdit)));

    EXPECT_EQ(S_OK, Page().Translate(0));
    EXPECT_EQ(nullptr, Page().FindTooltipWindow(Item(kCountEdit)));
    EXPECT_FALSE(IsWindow(tooltip));

    EXPECT_EQ(S_FALSE, Page().AddControlTooltip(4242, "no such control"));
    EXPECT_TRUE(SUCCEEDED(Page().Translate(1033)));
    EXPECT_NE(tooltip, Page().FindTooltipWindow(Item(kCountEdit)));  // made anew
}

}  // namespace
}  // namespace k7140::test
