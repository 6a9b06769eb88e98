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

}  // namespace k7140
