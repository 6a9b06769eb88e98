// The reset page's dialog: the reset command and the physical block's diagnosis bits.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

constexpr DialogItemTemplate kResetItems[] = {
    StandardLabel(4075, u"phys_FACTORY_RESET", 0),
    LineCombo(4075, 0),
    StandardUnit(4075, 0),
    Label(4080, u"phys_DIAGNOSIS", kLabelX, 40),
    OutsideControl(4079, kBitListClass, kValueX, 40, 155, 105),
};
constexpr auto kDiagnosisData = BitListData(HimetricWidth(155), HimetricHeight(105));
constexpr DialogInitEntry kResetInit[] = {InitEntry(4079, kDiagnosisData)};

constexpr DialogTemplate kReset = PageTemplate(291, 226, kResetItems, kResetInit);

constexpr PageDialogEntry kDialogs[] = {{108, &kReset}};

}  // namespace

std::span<const PageDialogEntry> ResetPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
