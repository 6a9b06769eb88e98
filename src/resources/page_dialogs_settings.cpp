// The dialogs of the pages that change one setting each: block modes, channels, write locking.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

// Block modes: the actual mode at y 10, the target mode at y 30.
constexpr DialogItemTemplate kPhysicalModeItems[] = {
    StandardLabel(4088, u"phys_ACTUAL_MODE", 0), LineCombo(4088, 0), StandardUnit(4088, 0),
    StandardLabel(4092, u"phys_TARGET_MODE", 1), LineCombo(4092, 1), StandardUnit(4092, 1),
};
constexpr DialogItemTemplate kTransducer1ModeItems[] = {
    StandardLabel(4099, u"trans1_ACTUAL_MODE", 0), LineCombo(4099, 0), StandardUnit(4099, 0),
    StandardLabel(4103, u"trans1_TARGET_MODE", 1), LineCombo(4103, 1), StandardUnit(4103, 1),
};
constexpr DialogItemTemplate kTransducer2ModeItems[] = {
    StandardLabel(4110, u"trans2_ACTUAL_MODE", 0), LineCombo(4110, 0), StandardUnit(4110, 0),
    StandardLabel(4114, u"trans2_TARGET_MODE", 1), LineCombo(4114, 1), StandardUnit(4114, 1),
};
constexpr DialogItemTemplate kFunction1ModeItems[] = {
    StandardLabel(4121, u"func1_ACTUAL_MODE", 0), LineCombo(4121, 0), StandardUnit(4121, 0),
    StandardLabel(4125, u"func1_TARGET_MODE", 1), LineCombo(4125, 1), StandardUnit(4125, 1),
};
constexpr DialogItemTemplate kFunction2ModeItems[] = {
    StandardLabel(4132, u"func2_ACTUAL_MODE", 0), LineCombo(4132, 0), StandardUnit(4132, 0),
    StandardLabel(4136, u"func2_TARGET_MODE", 1), LineCombo(4136, 1), StandardUnit(4136, 1),
};

// Channels: label and combo box without a unit static.
constexpr DialogItemTemplate kChannel1Items[] = {
    LineLabel(4146, u"func1_CHANNEL", 0), LineCombo(4145, 0),
};
constexpr DialogItemTemplate kChannel2Items[] = {
    LineLabel(4153, u"func2_CHANNEL", 0), LineCombo(4152, 0),
};

constexpr DialogItemTemplate kWriteLockingItems[] = {
    StandardLabel(4227, u"phys_WRITE_LOCKING", 0), LineCombo(4227, 0), StandardUnit(4227, 0),
};

constexpr DialogTemplate kPhysicalMode = PageTemplate(276, 51, kPhysicalModeItems);
constexpr DialogTemplate kTransducer1Mode = PageTemplate(276, 51, kTransducer1ModeItems);
constexpr DialogTemplate kTransducer2Mode = PageTemplate(276, 51, kTransducer2ModeItems);
constexpr DialogTemplate kFunction1Mode = PageTemplate(276, 51, kFunction1ModeItems);
constexpr DialogTemplate kFunction2Mode = PageTemplate(276, 51, kFunction2ModeItems);
constexpr DialogTemplate kChannel1 = PageTemplate(231, 31, kChannel1Items);
constexpr DialogTemplate kChannel2 = PageTemplate(231, 31, kChannel2Items);
constexpr DialogTemplate kWriteLocking = PageTemplate(276, 31, kWriteLockingItems);

constexpr PageDialogEntry kDialogs[] = {
    {286, &kPhysicalMode}, {296, &kTransducer1Mode}, {306, &kTransducer2Mode}, {316, &kFunction1Mode},
    {326, &kFunction2Mode}, {346, &kChannel1},       {356, &kChannel2},       {114, &kWriteLocking},
};

}  // namespace

std::span<const PageDialogEntry> SettingPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
