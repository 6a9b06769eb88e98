#include "resources/view_resources.h"

#include "platform/automation/string_resources.h"
#include "platform/ui/commctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"

namespace k7140 {
namespace {

// A bitmap as the resource loader reads it: a BITMAPCOREHEADER of 24-bit colour (the
// views never draw its pixels).
struct CoreBitmap {
    BYTE bytes[12];
};
constexpr CoreBitmap MakeCoreBitmap(WORD width, WORD height)
{
    return {{12, 0, 0, 0, static_cast<BYTE>(width & 0xFF), static_cast<BYTE>(width >> 8),
             static_cast<BYTE>(height & 0xFF), static_cast<BYTE>(height >> 8), 1, 0, 24, 0}};
}

// The banner fills the top of a view: 450 x 43 dialog units.
constexpr CoreBitmap kBanner = MakeCoreBitmap(675, 70);
constexpr CoreBitmap kBlockIcons = MakeCoreBitmap(3 * kBlockIconSize, kBlockIconSize);

constexpr BitmapResourceEntry kBitmaps[] = {
    {kBannerBitmapId, kBanner.bytes},
    {kBlockIconsBitmapId, kBlockIcons.bytes},
};

constexpr StringTableEntry kStrings[] = {
    {kFirstBlockGroupMessage, u"Physical Block"},
    {kFirstBlockGroupMessage + 1, u"Transducer Block"},
    {kFirstBlockGroupMessage + 2, u"Function Blocks"},
};

// The layout places the list, the tabs, the page area and Close; the template gives their
// first places. The page area lies above the tab control it overlaps, so that the pages get
// the user's clicks.
constexpr DialogItemTemplate kIconViewItems[] = {
    {kIconViewBannerId, WC_STATIC, u"#202", WS_VISIBLE | SS_BITMAP, 0, 5, 5, 450, 43},
    {kIconViewGroupListId, WC_LISTVIEW, u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, 0, 5,
     53, 80, 220},
    {kIconViewPageAreaId, WC_STATIC, u"", WS_VISIBLE, WS_EX_CONTROLPARENT, 93, 56, 357, 200},
    {kIconViewTabControlId, WC_TABCONTROL, u"", WS_VISIBLE | WS_TABSTOP | TCS_BOTTOM, 0, 90, 53, 365, 220},
    {kIconViewCloseId, WC_BUTTON, u"Close", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 405, 278, 50, 14},
};
constexpr DialogTemplate kIconViewDialog{
    WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL, 0, 0, 0, 460, 300, nullptr, 8, u"MS Sans Serif",
    kIconViewItems, {}};

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The layout places every control but the banner.
constexpr DialogItemTemplate kParametrizationItems[] = {
    {kParametrizationBannerId, WC_STATIC, u"#202", WS_VISIBLE | SS_BITMAP, 0, 5, 5, 373, 43},
    {kPageTreeId, WC_TREEVIEW, u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 5,
     60, 125, 180},
    {kParametrizationPageAreaId, WC_STATIC, u"", WS_VISIBLE, WS_EX_CONTROLPARENT, 133, 60, 240, 160},
    {kVerticalScrollBarId, WC_SCROLLBAR, u"", SBS_VERT, 0, 373, 60, 10, 160},
    {kHorizontalScrollBarId, WC_SCROLLBAR, u"", SBS_HORZ, 0, 133, 220, 240, 10},
    {kViewOkId, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 160, 245, 50, 14},
    {kViewCancelId, WC_BUTTON, u"Cancel", kButton, 0, 225, 245, 50, 14},
    {kViewApplyId, WC_BUTTON, u"Apply", kButton, 0, 290, 245, 50, 14},
    {kViewHelpId, WC_BUTTON, u"Help", WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0, 330, 265, 50, 14},
};
constexpr DialogTemplate kParametrizationDialog{
    WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL, 0, 0, 0, 386, 286, nullptr, 8, u"MS Sans Serif",
    kParametrizationItems, {}};

// The grid takes the initialisation header of the outside grids: a 32-bit 0, the version
// 0x0710 and its extent of 265 x 140 dialog units (398 x 228 pixels) in HIMETRIC.
constexpr BYTE kGridData[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0x00,
                              0x22, 0x29, 0x00, 0x00, 0x90, 0x17, 0x00, 0x00};
constexpr DialogInitEntry kTableViewInit[] = {{kTableGridId, WM_OCC_LOADFROMSTREAM, kGridData}};
constexpr DialogItemTemplate kTableViewItems[] = {
    {kTableViewBannerId, WC_STATIC, u"#202", WS_VISIBLE | SS_BITMAP, 0, 5, 5, 390, 43},
    {kGroupTreeId, WC_TREEVIEW, u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 5,
     55, 120, 165},
    {kTableGridId, u"{610E1CFE-E203-11D7-90D6-00105AD83182}", u"", WS_VISIBLE | WS_TABSTOP, 0, 130, 55, 265, 140},
    {kRangeTextId, WC_STATIC, u"", WS_VISIBLE, 0, 130, 200, 265, 12},
    {kViewOkId, WC_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 235, 228, 50, 14},
    {kViewCancelId, WC_BUTTON, u"Cancel", kButton, 0, 290, 228, 50, 14},
    {kViewApplyId, WC_BUTTON, u"Apply", kButton, 0, 345, 228, 50, 14},
};
constexpr DialogTemplate kTableViewDialog{
    WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT | DS_CONTROL, 0, 0, 0, 400, 250, nullptr, 8, u"MS Sans Serif",
    kTableViewItems, kTableViewInit};

// Registered for as long as the process runs: the views of every DTM share them.
class Registration {
public:
    Registration()
    {
        RegisterStringTable(Handle(), kStrings);
        RegisterBitmapTable(Handle(), kBitmaps);
    }
    ~Registration()
    {
        UnregisterBitmapTable(Handle());
        UnregisterStringTable(Handle());
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    static HINSTANCE Handle()
    {
        static const char marker = 0;
        return reinterpret_cast<HINSTANCE>(const_cast<char*>(&marker));
    }
};

}  // namespace

HINSTANCE ViewResources()
{
    static const Registration registration;
    return Registration::Handle();
}

const DialogTemplate& IconViewDialog() { return kIconViewDialog; }
const DialogTemplate& ParametrizationDialog() { return kParametrizationDialog; }
const DialogTemplate& TableViewDialog() { return kTableViewDialog; }

}  // namespace k7140
