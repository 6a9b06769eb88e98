// The IconView against the FakeDtm and the stand-in information pages: its block groups, the
// optional transducer pages, the status panes, its layout, and the edits it stores when the
// group changes, at Close and when the frame closes it.
#include <algorithm>
#include <utility>

#include "controls/control_lines.h"
#include "view_fixture.h"
#include "views/optional_pages.h"
#include "views/view_pages.h"
#include "xml/notification_array.h"

namespace k7140::test {
namespace {

// The height of a line of the outside grids.
constexpr int kGridLineHeight = 16;

class IconViewTest : public ViewTest {
protected:
    HRESULT Notify(ULONG code, const VARIANT& data)
    {
        ScopedVariant number(code);
        return Query<IPageFramework>()->HostNotify(number.Get(), data);
    }
    void SetValue(LONG id, LONG value) { fake->Parameter(id).value.Set(value); }
    void SelectGroup(int group)
    {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(Item(kIconViewGroupListId), LVM_SETITEMSTATE, static_cast<WPARAM>(group),
                     reinterpret_cast<LPARAM>(&item));
    }
    // The item-changed notification of the group list as the list view sends it.
    void ItemChanged(int item, UINT oldState, UINT newState)
    {
        NMLISTVIEW change{};
        change.hdr.hwndFrom = Item(kIconViewGroupListId);
        change.hdr.idFrom = kIconViewGroupListId;
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = item;
        change.uOldState = oldState;
        change.uNewState = newState;
        change.uChanged = LVIF_STATE;
        SendMessageW(ViewWindow(), WM_NOTIFY, kIconViewGroupListId, reinterpret_cast<LPARAM>(&change));
    }
    // The status bar's two state panes, "a/b".
    std::string Panes() const
    {
        ComPtr<IUnknown> bar;
        ComPtr<IControlLines> lines;
        ScopedBstr text;
        if (FAILED(AtlAxGetControl(Icon().StatusBarWindow(), bar.GetAddressOf())) || FAILED(bar.As(&lines)) ||
            FAILED(lines->GetLines(text.Receive())))
            return "none";
        const std::string all = WideToAnsi(text.View());
        std::string panes;
        for (const char* pane : {"state pane 1: picture ", "state pane 2: picture "}) {
            const auto at = all.find(pane);
            panes += (panes.empty() ? "" : "/") + (at == std::string::npos ? "?" : all.substr(at + strlen(pane), 1));
        }
        return panes;
    }
    // An edit typed into a line of the grid of page index and committed with Enter.
    void Edit(LONG page, const char* text, int line = 0)
    {
        HWND grid = nullptr;
        ComPtr<IUnknown> control;
        ComPtr<IOleWindow> window;
        if (SUCCEEDED(AtlAxGetControl(GetDlgItem(PageWindow(page), kInformationGridId), control.GetAddressOf())) &&
            SUCCEEDED(control.As(&window)))
            window->GetWindow(&grid);
        ASSERT_NE(nullptr, grid);
        ClickAt(grid, POINT{20, 5 + line * kGridLineHeight});
        TypeText(text);
        PressKey(VK_RETURN);
    }
    LONG Flags(LONG id) { return fake->Parameter(id).flags; }
};

// Which optional page applies, by type, from the sensor configuration.
TEST_F(IconViewTest, OptionalPagesAsOneTable)
{
    struct Case {
        LONG type;
        LONG measType, lin1, lin2, tcCount, rtdCount;  // -1: the parameter cannot be read
        bool known;
        bool applicable;
    };
    const Case cases[] = {
        {4, 220, 101, 101, 0, 0, true, false},   // sensor 2 not available
        {4, 1, 101, 101, 0, 0, true, true},
        {4, -1, 101, 101, 0, 0, true, true},     // unreadable: sensor 2 shown
        {13, 220, 101, 101, 0, 0, true, false},
        {14, 2, 101, 101, 0, 0, true, true},
        {5, 1, 128, 101, 0, 0, true, true},      // TC type B
        {5, 1, 140, 101, 0, 0, true, true},      // TC type U
        {5, 1, 141, 101, 0, 0, true, false},
        {5, 1, 240, 101, 0, 0, true, true},      // custom TC
        {5, 1, 101, 128, 0, 0, true, false},     // only sensor 1 counts
        {5, 1, -1, 101, 0, 0, true, false},
        {6, 1, 101, 241, 0, 1, true, true},      // sensor 2 custom RTD
        {6, 1, 241, 101, 0, 0, true, false},     // no polynomial
        {6, 1, 241, 101, 0, -1, true, false},
        {15, 1, 241, 101, 0, 1, true, true},
        {16, 1, 241, 101, 0, 1, true, false},
        {16, 1, 241, 101, 0, 2, true, true},
        {19, 1, 241, 101, 0, 4, true, false},
        {19, 1, 241, 101, 0, 5, true, true},
        {7, 1, 240, 101, 0, 0, true, false},
        {7, 1, 240, 101, 1, 0, true, true},
        {7, 1, 101, 240, 1, 0, true, true},
        {20, 1, 240, 101, 1, 0, true, true},
        {25, 1, 240, 101, 1, 0, true, true},
        {21, 1, 240, 101, 1, 0, true, false},
        {24, 1, 240, 101, 5, 0, true, true},
        {8, 1, 1, 101, 0, 0, true, true},        // linearization table
        {8, 1, 101, 1, 0, 0, true, true},
        {8, 1, 101, 101, 0, 0, true, false},
        {26, 1, 1, 101, 0, 0, true, true},
        {3, 220, -1, -1, 0, 0, false, true},
        {27, 220, -1, -1, 0, 0, false, true},
    };
    const LONG ids[] = {429, 432, 493, 592, 607};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const LONG values[] = {c.measType, c.lin1, c.lin2, c.tcCount, c.rtdCount};
        for (int i = 0; i < 5; ++i) {
            if (values[i] < 0)
                fake->Parameter(ids[i]).value.Set(u"x");  // not a number
            else
                SetValue(ids[i], values[i]);
        }
        bool known = !c.known;
        bool applicable = !c.applicable;
        EXPECT_EQ(S_OK, IsOptionalPageApplicable(fake.Get(), c.type, &known, &applicable));
        EXPECT_EQ(c.known, known);
        EXPECT_EQ(c.applicable, applicable);
    }
    bool applicable = false;
    EXPECT_EQ(E_INVALIDARG, IsOptionalPageApplicable(fake.Get(), 4, nullptr, &applicable));
}

// The groups: each shows its pages; the transducer group's optional pages as the DTM's data
// stand at the attach; "Offline Parameterize" is off while the view is attached.
TEST_F(IconViewTest, BlockGroupsShowTheirPages)
{
    ASSERT_EQ(S_OK, Open());
    HWND list = Item(kIconViewGroupListId);
    EXPECT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    char16_t text[32] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(list, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(u"Transducer Block", std::u16string(text));
    EXPECT_FALSE(fake->functionEnabled[150]);

    EXPECT_EQ(0, Icon().CurrentGroup());
    EXPECT_EQ("Device|Description", Tabs());
    SelectGroup(1);
    EXPECT_EQ(1, Icon().CurrentGroup());
    EXPECT_EQ("General|Sensor 1|Sensor 2", Tabs());
    SelectGroup(2);
    EXPECT_EQ("Analog Input 1|Analog Input 2", Tabs());
    EXPECT_EQ(9, Icon().CurrentPage());
}

// The tabs show the titles the pages give once they have translated themselves: at open in
// German, after a language change (9984) and after the group changes that lay the tabs out
// again. The pages' classes are named in the registry as a translation file finds them.
TEST_F(IconViewTest, TabsShowTheTranslatedPageTitles)
{
    ScopedRegistryFile registry;
    struct Titles {
        const char16_t* german;
        const char16_t* french;
    };
    const Titles titles[] = {
        {u"Ger\u00E4t", u"Appareil"},           {u"Beschreibung", u"Description FR"},
        {u"Allgemein", u"G\u00E9n\u00E9ral"},  {u"Sensor 1 DE", u"Capteur 1"},
        {u"Sensor 2 DE", u"Capteur 2"},          {u"Vergleichsstelle", u"Soudure froide"},
        {u"Kundenspezifisch RTD", u"RTD client"}, {u"Kundenspezifisch TC", u"TC client"},
        {u"Linearisierung", u"Lin\u00E9arisation"}, {u"Analogeingang 1", u"Entr\u00E9e analogique 1"},
        {u"Analogeingang 2", u"Entr\u00E9e analogique 2"},
    };
    const std::vector<CLSID> classes = IconViewPageClasses();
    ASSERT_EQ(std::size(titles), classes.size());
    std::u16string file = u"<?xml version=\"1.0\"?><localization><general><languages>"
                          u"<language lcid=\"1031\" code=\"de\"/><language lcid=\"1036\" code=\"fr\"/>"
                          u"</languages></general><ActiveXList>";
    for (std::size_t page = 0; page < classes.size(); ++page) {
        LPOLESTR clsid = nullptr;
        ASSERT_EQ(S_OK, StringFromCLSID(classes[page], &clsid));
        const std::u16string name = u"Stand-in page " + AnsiToWide(std::to_string(page)) + u" Ctrl";
        ASSERT_EQ(ERROR_SUCCESS, RegWriteText(HKEY_CLASSES_ROOT, (u"CLSID\\" + std::u16string(clsid)).c_str(), nullptr,
                                              name.c_str()));
        CoTaskMemFree(clsid);
        file += u"<ActiveX classname=\"" + name + u"\"><Title><locale code=\"de\">" + titles[page].german +
                u"</locale><locale code=\"fr\">" + titles[page].french + u"</locale></Title></ActiveX>";
    }
    file += u"</ActiveXList></localization>";
    ASSERT_TRUE(fake->LoadTranslation(file, 1031));

    ASSERT_EQ(S_OK, Open());
    EXPECT_EQ("Ger\xE4t|Beschreibung", Tabs());
    SelectGroup(1);
    EXPECT_EQ("Allgemein|Sensor 1 DE|Sensor 2 DE", Tabs());
    SelectGroup(0);
    EXPECT_EQ("Ger\xE4t|Beschreibung", Tabs());

    ASSERT_TRUE(fake->LoadTranslation(file, 1036));  // the DTM's new language, then its 9984
    ScopedVariant french(LONG{1036});
    EXPECT_EQ(S_OK, Notify(kNotifyLanguage, french.Get()));
    EXPECT_EQ("Appareil|Description FR", Tabs());
    SelectGroup(2);
    EXPECT_EQ("Entr\xE9" "e analogique 1|Entr\xE9" "e analogique 2", Tabs());
    SelectGroup(0);
    EXPECT_EQ("Appareil|Description FR", Tabs());
}

// Only the item that becomes selected names the group, whichever of the two notifications
// comes first.
TEST_F(IconViewTest, TheNewlySelectedItemNamesTheGroupInEitherOrder)
{
    ASSERT_EQ(S_OK, Open());
    // The old item's notification first, as the list view sends them.
    ItemChanged(0, LVIS_SELECTED | LVIS_FOCUSED, 0);
    ItemChanged(2, 0, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(2, Icon().CurrentGroup());
    // The new item's first.
    ItemChanged(1, 0, LVIS_SELECTED);
    ItemChanged(2, LVIS_SELECTED, 0);
    EXPECT_EQ(1, Icon().CurrentGroup());
    EXPECT_EQ("General|Sensor 1|Sensor 2", Tabs());
    // Focus only: no group.
    ItemChanged(0, 0, LVIS_FOCUSED);
    EXPECT_EQ(1, Icon().CurrentGroup());
}

// A 10240 changes the transducer group's pages: at once while it is shown, else the next time
// it is selected.
TEST_F(IconViewTest, OptionalPageChangesFollowTheTransducerGroup)
{
    ASSERT_EQ(S_OK, Open());
    ScopedVariant sensor2(ULONG{kOptionalSensor2});
    SetValue(429, 220);
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPage, sensor2.Get()));
    EXPECT_EQ("Device|Description", Tabs());
    EXPECT_EQ(0x0Cu, Icon().GroupPageSet(1));
    SelectGroup(1);
    EXPECT_EQ("General|Sensor 1", Tabs());

    SetValue(429, 1);
    SetValue(432, 240);
    SetValue(592, 1);
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPage, sensor2.Get()));
    EXPECT_EQ("General|Sensor 1|Sensor 2", Tabs());
    ScopedVariant customTc(ULONG{kOptionalCustomTc});
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPage, customTc.Get()));
    ScopedVariant junction(ULONG{kOptionalReferenceJunction});
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPage, junction.Get()));
    EXPECT_EQ("General|Sensor 1|Sensor 2|Reference Junction|Custom TC", Tabs());
    // Another type changes nothing; without the DTM's IParameterAccess2, E_POINTER.
    ScopedVariant other(ULONG{13});
    EXPECT_EQ(S_OK, Notify(kNotifyOptionalPage, other.Get()));
    EXPECT_EQ(0x0BCu, Icon().GroupPageSet(1));
    fake->switches.access2 = false;
    EXPECT_EQ(E_POINTER, Notify(kNotifyOptionalPage, sensor2.Get()));
    fake->switches.access2 = true;
}

// ShowHiddenPage shows a page whatever the set; tabs and list stay.
TEST_F(IconViewTest, ShowHiddenPage)
{
    ASSERT_EQ(S_OK, Open());
    ComPtr<IIconView> icon = Query<IIconView>();
    EXPECT_EQ(S_OK, icon->ShowHiddenPage(4));
    EXPECT_TRUE(IsWindowVisible(PageWindow(4)));
    EXPECT_FALSE(IsWindowVisible(PageWindow(0)));
    EXPECT_EQ(4, Icon().CurrentPage());
    EXPECT_EQ("Device|Description", Tabs());
    EXPECT_EQ(0, Icon().CurrentGroup());
    EXPECT_EQ(E_INVALIDARG, icon->ShowHiddenPage(11));
    EXPECT_EQ(E_INVALIDARG, icon->ShowHiddenPage(-1));
}

// The state panes: the DTM state in pane 1; the lock in pane 2, from GetLockState with the
// state, and from 9994.
TEST_F(IconViewTest, StatusPanesFollowStateAndLock)
{
    fake->state = 9;
    ASSERT_EQ(S_OK, Open());
    EXPECT_EQ("4/1", Panes());
    struct Case {
        LONG state;
        LONG locked;
        const char* panes;
    };
    const Case cases[] = {
        {10, 0, "1/1"}, {10, 1, "1/2"}, {11, 0, "3/1"}, {11, 1, "3/2"},
        {12, 0, "2/3"}, {12, 1, "2/4"}, {9, 0, "4/1"},  {5, 1, "4/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.locked));
        fake->lockState = c.locked;
        Query<IPageFramework>()->SetDtmState(c.state);
        EXPECT_EQ(c.panes, Panes());
    }
    // 9994: not editable is locked, in the state the view was told last.
    Query<IPageFramework>()->SetDtmState(12);
    ScopedVariant no(false);
    EXPECT_EQ(S_OK, Notify(kNotifyEditable, no.Get()));
    EXPECT_EQ("2/4", Panes());
    VARIANT one{};
    one.vt = VT_BOOL;
    one.boolVal = 1;  // the DTM's true
    EXPECT_EQ(S_OK, Notify(kNotifyEditable, one));
    EXPECT_EQ("2/3", Panes());
    // Without the DTM's own interface the data set counts as not locked.
    fake->answersQuortex = false;
    fake->lockState = 1;
    Query<IPageFramework>()->SetDtmState(9);
    EXPECT_EQ("4/1", Panes());
}

// Without a status-bar control the view starts all the same, without panes.
TEST_F(IconViewTest, NoStatusBarIsNoError)
{
    ComPtr<IClassFactory> noBar(new RefusingFactory);
    ScopedViewClass hidden(CLSID_FdtStatusBarCtrl, noBar.Get());
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, Open(OfflineParameterizeCall(), &started));
    EXPECT_EQ(VARIANT_TRUE, started);
    EXPECT_EQ("none", Panes());
    Query<IPageFramework>()->SetDtmState(12);
    SetWindowPos(ViewWindow(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
}

// The layout: the status bar in the bottom 24 pixels but never above its minimum; Close
// under the tabs, hidden when there is no room for it.
TEST_F(IconViewTest, LayoutKeepsTheStatusBarAtTheBottom)
{
    ASSERT_EQ(S_OK, Open());
    auto place = [&](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, ViewWindow(), reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    };
    const LONG b = place(Item(kIconViewBannerId)).bottom;
    const LONG closeHeight = place(Item(kIconViewCloseId)).bottom - place(Item(kIconViewCloseId)).top;
    for (LONG height : {LONG{600}, LONG{300}, b + 60, b + 40, b + 10}) {
        SCOPED_TRACE("height " + std::to_string(height));
        SetWindowPos(ViewWindow(), nullptr, 0, 0, 700, height, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{};
        GetClientRect(ViewWindow(), &client);
        const LONG h = client.bottom;
        EXPECT_EQ(b + 31, Icon().MinimumStatusBarTop());
        const RECT bar = place(Icon().StatusBarWindow());
        EXPECT_EQ(std::max(h - 24, b + 7), bar.top);
        EXPECT_EQ(24, bar.bottom - bar.top);
        EXPECT_EQ(client.right, bar.right - bar.left);
        const LONG t = h - b - 45 - closeHeight;
        const LONG closeTop = b + t + 14;
        EXPECT_EQ(closeTop >= b + 7, IsWindowVisible(Item(kIconViewCloseId)) != FALSE);
        if (closeTop >= b + 7) {
            EXPECT_EQ(closeTop, place(Item(kIconViewCloseId)).top);
        }
        const RECT area = place(Item(kIconViewPageAreaId));
        EXPECT_EQ(139, area.left);
        EXPECT_EQ(b + 12, area.top);
        // The shown page fills the page area.
        RECT page{};
        GetClientRect(PageWindow(Icon().CurrentPage()), &page);
        EXPECT_EQ(area.right - area.left, page.right);
    }
}

// What the user enters is stored when the group changes, at Close and when the frame closes
// the view: in the data set, marked as differing from the device, never written to it.
TEST_F(IconViewTest, EditsAreStoredOnGroupChangeCloseAndFrameClose)
{
    int typed = 70;
    for (const char* way : {"group change", "Close", "frame close"}) {
        SCOPED_TRACE(way);
        fake->Clear();
        fake->Parameter(317).flags = 0x31;
        fake->Parameter(317).type = VT_BSTR;  // the tag, a text
        ASSERT_EQ(S_OK, Open());
        const std::string value = std::to_string(++typed);
        Edit(0, value.c_str());
        EXPECT_EQ(S_OK, Icon().Page(0)->IsPageDirty());
        EXPECT_EQ(0u, fake->Count("SetParameterValue"));
        if (std::string(way) == "group change") {
            SelectGroup(2);
            EXPECT_EQ("Analog Input 1|Analog Input 2", Tabs());
        } else if (std::string(way) == "Close") {
            SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(Item(kIconViewCloseId)));
            ASSERT_TRUE(PumpUntil([&] { return closedByFrame > 0; }));
        } else {
            CloseFromFrame();
        }
        EXPECT_TRUE(fake->Has("SetParameterValue 317 vt8 " + value));  // the grid's text
        EXPECT_EQ(0x02, Flags(317) & 0x02);
        EXPECT_EQ(0u, fake->Count("ApplyParameterValue"));
        EXPECT_EQ(0u, fake->Count("WriteDeviceParameter"));
        CloseFromFrame();
        EXPECT_EQ(1u, fake->Count("SetParameterValue 317"));
        EXPECT_EQ(0, Steering().alive);
        closedByFrame = 0;
    }
}

// An edit the DTM finds invalid cannot be stored: the group switch and Close store nothing of
// its page, not even the page's valid edit, and Close keeps the view open on that page; the
// frame's close, which cannot leave the view open, stores the valid edit and drops the
// invalid one.
TEST_F(IconViewTest, AnInvalidEditKeepsCloseOnItsPage)
{
    fake->Parameter(204).minimum.Set(LONG{0});
    fake->Parameter(204).maximum.Set(LONG{100});
    fake->Parameter(317).flags = 0x31;
    fake->Parameter(317).type = VT_BSTR;  // the tag, a text
    ASSERT_EQ(S_OK, Open());
    SelectGroup(1);
    Edit(2, "71");      // a valid tag
    Edit(2, "50", 1);  // the page has a change
    Edit(2, "500", 1);  // which the user makes invalid
    SelectGroup(0);  // stored on the way: refused, the group changes all the same
    EXPECT_EQ("Device|Description", Tabs());
    SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(kIconViewCloseId)));
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
    EXPECT_EQ(1, Icon().CurrentGroup());
    EXPECT_EQ(2, Icon().CurrentPage());
    EXPECT_TRUE(IsWindowVisible(PageWindow(2)));
    EXPECT_EQ(0u, fake->Count("SetParameterValue 204"));
    EXPECT_EQ(0u, fake->Count("SetParameterValue 317"));

    CloseFromFrame();
    EXPECT_EQ(S_OK, closeAnswer);
    EXPECT_EQ(0u, fake->Count("SetParameterValue 204"));
    EXPECT_EQ(1u, fake->Count("SetParameterValue 317 vt8 71"));
    EXPECT_EQ(0u, lastReleaseCount);
    EXPECT_TRUE(fake->registered.empty());
}

// A store whose write makes another page's entry unavailable (as the measurement type does
// sensor 2's rows), at a group switch and at Close: that entry is not stored, and the view
// stays on its page, which shows the DTM's value marked refused and not modified. The next
// switch or Close goes on.
TEST_F(IconViewTest, AnEntryTheStoreMadeUnavailableIsShownRefused)
{
    constexpr LONG kSensor1Value = 205;
    constexpr LONG kSensor2Value = 206;
    const auto clickClose = [&] {
        SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(kIconViewCloseId)));
        PumpPosted();
    };
    // Close pressed while the refused entry's page comes up is pressed during the store.
    for (const auto& [close, pressedWhileShown] : {std::pair{false, false}, std::pair{true, false},
                                                   std::pair{false, true}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(close ? "Close" : "group switch") + (pressedWhileShown ? ", Close pressed as the page is shown" : ""));
        fake->Clear();
        fake->Parameter(kSensor2Value).flags = 0x31;
        closedByFrame = 0;
        ASSERT_EQ(S_OK, Open());
        SelectGroup(1);
        SendMessageW(Item(kIconViewTabControlId), TCM_SETCURFOCUS, 1, 0);
        Edit(3, close ? "56" : "55");
        SendMessageW(Item(kIconViewTabControlId), TCM_SETCURFOCUS, 2, 0);
        Edit(4, "66");
        fake->duringWrite = [&](LONG id) {
            if (id != kSensor1Value)
                return;
            fake->Parameter(kSensor2Value).flags |= kRowUnavailable;
            fake->Broadcast(kNotifyStateFlags, kSensor2Value);
        };
        bool pressed = false;
        if (pressedWhileShown)
            SendMessageW(Item(kIconViewTabControlId), TCM_SETCURFOCUS, 1, 0);  // the refused page is to come up
        if (pressedWhileShown)
            fake->duringCommand = [&](ULONG) {
                if (pressed || Icon().CurrentPage() != 4)
                    return;
                pressed = true;
                clickClose();
            };
        if (close)
            clickClose();
        else
            SelectGroup(0);
        fake->duringWrite = nullptr;
        fake->duringCommand = nullptr;
        ASSERT_EQ(pressedWhileShown, pressed);
        ASSERT_EQ(0, closedByFrame);
        EXPECT_EQ(1, Icon().CurrentGroup());
        EXPECT_EQ(4, Icon().CurrentPage());
        EXPECT_TRUE(IsWindowVisible(PageWindow(4)));
        EXPECT_EQ(1u, fake->Count("SetParameterValue 205"));
        EXPECT_EQ(0u, fake->Count("SetParameterValue 206"));
        const auto& page = *static_cast<StandInPage*>(static_cast<PropertyPageBase*>(Icon().Page(4)));
        EXPECT_EQ(kRowInvalid | kRowUnavailable, page.Map()[0].stateFlags & (kRowInvalid | kRowModified | kRowUnavailable));
        if (close) {
            clickClose();
            EXPECT_TRUE(PumpUntil([&] { return closedByFrame == 1; }));
        } else {
            SelectGroup(0);
            EXPECT_EQ(0, Icon().CurrentGroup());
            CloseFromFrame();
        }
        EXPECT_EQ(0u, fake->Count("SetParameterValue 206"));
    }
}

// A Close that the store gives up (the user edits while it stores, twice) leaves the view open
// and is no close in progress: the transducer tabs follow the pages announced meanwhile.
TEST_F(IconViewTest, ACloseTheStoreGaveUpIsNoCloseInProgress)
{
    ASSERT_EQ(S_OK, Open());
    SelectGroup(1);
    SendMessageW(Item(kIconViewTabControlId), TCM_SETCURFOCUS, 1, 0);
    Edit(3, "5");
    Steering().applyAnswers[3] = S_FALSE;  // edited while it was stored, each time
    Steering().duringApply = [&](int) {
        SetValue(429, 220);
        ScopedVariant sensor2(ULONG{kOptionalSensor2});
        Notify(kNotifyOptionalPage, sensor2.Get());
    };
    SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(kIconViewCloseId)));
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
    EXPECT_FALSE(Host().CloseInProgress());
    EXPECT_EQ("General|Sensor 1", Tabs());
    EXPECT_EQ(3, Icon().CurrentPage());
}

// The frame's close stores once more what the user edited during its store, also when another
// page fails: the view cannot stay open over the edit.
TEST_F(IconViewTest, TheFramesCloseStoresAnEditMadeMeanwhilePastAFailingPage)
{
    ASSERT_EQ(S_OK, Open());
    // Held here: the frame's close lets the view go first.
    const ComPtr<IPropertyPage> pages[] = {ComPtr<IPropertyPage>(Icon().Page(0)), ComPtr<IPropertyPage>(Icon().Page(1))};
    const auto makeDirty = [&](LONG index) {
        static_cast<StandInPage*>(static_cast<PropertyPageBase*>(pages[index].Get()))->SetDirty(TRUE);
    };
    makeDirty(0);
    makeDirty(1);
    Steering().applyAnswers[1] = E_FAIL;
    bool edited = false;
    Steering().duringApply = [&](int page) {
        if (page == 1 && !std::exchange(edited, true))
            makeDirty(0);
    };
    CloseFromFrame();
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1}), Steering().applied);
}

// A 10240 while the edits are stored: the transducer group's pages change, the tabs wait for
// the end of the storing, and a closing view shows nothing again.
TEST_F(IconViewTest, OptionalPagesAnnouncedWhileEditsAreStored)
{
    ASSERT_EQ(S_OK, Open());
    SelectGroup(1);
    Edit(3, "5");
    std::string tabsDuring;
    Steering().duringApply = [&](int) {
        SetValue(429, 220);
        ScopedVariant sensor2(ULONG{kOptionalSensor2});
        Notify(kNotifyOptionalPage, sensor2.Get());
        tabsDuring = Tabs();
    };
    SelectGroup(0);
    EXPECT_EQ("General|Sensor 1|Sensor 2", tabsDuring);
    EXPECT_EQ("Device|Description", Tabs());
    EXPECT_EQ(0x0Cu, Icon().GroupPageSet(1));
    SelectGroup(1);
    EXPECT_EQ("General|Sensor 1", Tabs());
}

// The user selects a third group while the edits are stored on the way from the transducer
// group: the group selected last is the one shown, its tabs with it.
TEST_F(IconViewTest, AGroupSelectedWhileEditsAreStoredIsShown)
{
    ASSERT_EQ(S_OK, Open());
    SelectGroup(1);
    Edit(3, "5");
    bool selected = false;
    Steering().duringApply = [&](int) {
        if (!std::exchange(selected, true))
            SelectGroup(2);
    };
    SelectGroup(0);
    ASSERT_TRUE(selected);
    EXPECT_EQ(2, Icon().CurrentGroup());
    EXPECT_EQ("Analog Input 1|Analog Input 2", Tabs());
    EXPECT_EQ(9, Icon().CurrentPage());
}

// The user selects another group while the group left is hidden or the group chosen is shown,
// each hide and show renewing the page's cyclic reads through the DTM: the group selected last
// is the one shown, its tabs with it, and only its page is visible. That may be the group left,
// selected again while its page is hidden.
TEST_F(IconViewTest, AGroupSelectedWhileTheGroupsSwitchIsShown)
{
    ASSERT_EQ(S_OK, Open());
    struct Case {
        const char* name;
        unsigned renewal;  // the switch's renewal of reads at which the user selects
        int selected;      // the group then selected
        const char* tabs;
        LONG page;
    };
    const char* const analogInputs = "Analog Input 1|Analog Input 2";
    for (const Case c : {Case{"a third group while the group left is hidden", 1, 2, analogInputs, 9},
                         Case{"a third group while the group chosen is shown", 2, 2, analogInputs, 9},
                         Case{"the group left while it is hidden", 1, 1, nullptr, -1}}) {
        SCOPED_TRACE(c.name);
        SelectGroup(1);
        const std::string leftTabs = Tabs();
        const LONG leftPage = Icon().CurrentPage();
        unsigned renewals = 0;
        fake->duringCommand = [&](ULONG number) {
            if (number == kServiceRenewCyclicReads && ++renewals == c.renewal)
                SelectGroup(c.selected);
        };
        SelectGroup(0);
        fake->duringCommand = nullptr;
        ASSERT_GE(renewals, c.renewal);
        const LONG page = c.page >= 0 ? c.page : leftPage;
        EXPECT_EQ(c.selected, Icon().CurrentGroup());
        EXPECT_EQ(c.tabs != nullptr ? c.tabs : leftTabs, Tabs());
        EXPECT_EQ(page, Icon().CurrentPage());
        for (LONG index = 0; index < Icon().PageCount(); ++index)
            EXPECT_EQ(IsWindowVisible(PageWindow(index)) != FALSE, index == page) << "page " << index;
    }
}

// The user selects a group while the view's start shows its first one (hiding the page the
// attach showed renews its reads through the DTM): the view goes on with the group selected.
TEST_F(IconViewTest, AGroupSelectedWhileTheStartShowsTheFirstIsTheCurrentOne)
{
    bool selected = false;
    fake->duringCommand = [&](ULONG number) {
        if (number != kServiceRenewCyclicReads || selected ||
            SendMessageW(Item(kIconViewGroupListId), LVM_GETITEMCOUNT, 0, 0) == 0)
            return;
        selected = true;
        SelectGroup(kTransducerGroup);
    };
    ASSERT_EQ(S_OK, Open());
    fake->duringCommand = nullptr;
    ASSERT_TRUE(selected);
    EXPECT_EQ(kTransducerGroup, Icon().CurrentGroup());
    const std::string tabs = Tabs();
    const LONG page = Icon().CurrentPage();
    // As the group selected on its own shows it.
    SelectGroup(0);
    SelectGroup(kTransducerGroup);
    EXPECT_EQ(tabs, Tabs());
    EXPECT_EQ(page, Icon().CurrentPage());
}

// The frame closes the view while an edit is stored and its store waits: the release waits
// for it; then detached, unregistered, the lock given back and 150 on again. The close comes
// before the page reads its grid, which the view keeps until then: the edit is stored.
TEST_F(IconViewTest, TheFramesCloseDuringAStoreWaitsForIt)
{
    ASSERT_EQ(S_OK, Open());
    SendMessageW(Item(kIconViewTabControlId), TCM_SETCURFOCUS, 1, 0);
    Edit(1, "9");
    Steering().duringApply = [&](int) { CloseFromFrame(); };
    SendMessageW(ViewWindow(), WM_COMMAND, MAKEWPARAM(kIconViewCloseId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(kIconViewCloseId)));
    ASSERT_FALSE(Steering().applied.empty());
    EXPECT_EQ(1, Steering().applied.front());
    EXPECT_EQ(1u, fake->Count("SetParameterValue 203"));
    EXPECT_TRUE(fake->registered.empty());
    EXPECT_FALSE(fake->dataSetLocked);
    EXPECT_TRUE(fake->functionEnabled[150]);
    EXPECT_EQ(0, Steering().alive);
    PumpPosted();
    EXPECT_EQ(0u, fake->Count("CloseUserInterface"));
}

}  // namespace
}  // namespace k7140::test
