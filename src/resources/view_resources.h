// The resources of the views: their dialogs and control ids, the bitmaps of their banners and
// block icons, and the texts of the IconView's block groups.
#pragma once

#include "platform/ui/dialog.h"

namespace k7140 {

// Dialog 120, the IconView.
inline constexpr int kIconViewBannerId = 6001;
inline constexpr int kIconViewGroupListId = 6063;
inline constexpr int kIconViewTabControlId = 1100;
inline constexpr int kIconViewPageAreaId = 6184;
inline constexpr int kIconViewCloseId = 2;

// Dialog 117, the Parametrization view.
inline constexpr int kParametrizationBannerId = 6001;
inline constexpr int kPageTreeId = 1205;
inline constexpr int kParametrizationPageAreaId = 1202;
inline constexpr int kVerticalScrollBarId = 6002;
inline constexpr int kHorizontalScrollBarId = 6004;
inline constexpr int kViewOkId = 1;
inline constexpr int kViewCancelId = 2;
inline constexpr int kViewApplyId = 1250;
inline constexpr int kViewHelpId = 9;

// Dialog 203, the TableView.
inline constexpr int kTableViewBannerId = 1101;
inline constexpr int kGroupTreeId = 1205;
inline constexpr int kTableGridId = 1203;
inline constexpr int kRangeTextId = 1204;

// Bitmaps: the views' banner and the IconView's three block icons (32 x 32 each, magenta
// transparent).
inline constexpr UINT kBannerBitmapId = 202;
inline constexpr UINT kBlockIconsBitmapId = 227;
inline constexpr int kBlockIconSize = 32;
inline constexpr COLORREF kBlockIconsTransparent = 0xFF00FF;

// The user messages naming the IconView's block groups: 605 "Physical Block", 606
// "Transducer Block", 607 "Function Blocks".
inline constexpr UINT kFirstBlockGroupMessage = 605;

// The handle under which the views' strings and bitmaps are registered (on first use).
HINSTANCE ViewResources();

const DialogTemplate& IconViewDialog();
const DialogTemplate& ParametrizationDialog();
const DialogTemplate& TableViewDialog();

}  // namespace k7140
