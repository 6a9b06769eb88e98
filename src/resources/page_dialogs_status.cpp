// The block status pages' dialogs: the general device status and the five block headers.
#include "resources/page_dialog_items.h"
#include "resources/page_dialogs.h"

namespace k7140 {

using namespace page_dialog;

namespace {

// The tag line: its label is the edit field's id - 4; it has no unit static.
constexpr DialogItemTemplate TagLabel(WORD valueId, const char16_t* text)
{
    return LineLabel(static_cast<WORD>(valueId - 4), text, 0);
}

constexpr DialogItemTemplate kPhysicalItems[] = {
    StandardLabel(4441, u"phys_BLK_OBJECT", 0),       LineCombo(4441, 0), StandardUnit(4441, 0),
    StandardLabel(4445, u"phys_BLK_PARENT_CLASS", 1), LineCombo(4445, 1), StandardUnit(4445, 1),
    StandardLabel(4449, u"phys_BLK_CLASS", 2),        LineCombo(4449, 2), StandardUnit(4449, 2),
    StandardLabel(4453, u"phys_BLK_DD_REFRENCE", 3),  LineEdit(4453, 3),  StandardUnit(4453, 3),
    StandardLabel(4457, u"phys_BLK_DD_REV", 4),       LineEdit(4457, 4),  StandardUnit(4457, 4),
    StandardLabel(4461, u"phys_BLK_PROFILE", 5),      LineCombo(4461, 5), StandardUnit(4461, 5),
    StandardLabel(4465, u"phys_BLK_PROFILE_REV", 6),  LineCombo(4465, 6), StandardUnit(4465, 6),
    StandardLabel(4469, u"phys_STATIC_REVISION", 7),  LineEdit(4469, 7),  StandardUnit(4469, 7),
    StandardLabel(4473, u"phys_ACTUAL_MODE", 8),      LineCombo(4473, 8), StandardUnit(4473, 8),
};
constexpr DialogItemTemplate kTransducer1Items[] = {
    TagLabel(4498, u"trans1_TAG"),                   LineEdit(4498, 0),
    StandardLabel(4479, u"trans1_BLK_OBJECT", 1),       LineCombo(4479, 1), StandardUnit(4479, 1),
    StandardLabel(4483, u"trans1_BLK_PARENT_CLASS", 2), LineCombo(4483, 2), StandardUnit(4483, 2),
    StandardLabel(4487, u"trans1_BLK_CLASS", 3),        LineCombo(4487, 3), StandardUnit(4487, 3),
    StandardLabel(4491, u"trans1_BLK_DD_REFRENCE", 4),  LineEdit(4491, 4),  StandardUnit(4491, 4),
    StandardLabel(4495, u"trans1_BLK_DD_REV", 5),       LineEdit(4495, 5),  StandardUnit(4495, 5),
    StandardLabel(4499, u"trans1_BLK_PROFILE", 6),      LineCombo(4499, 6), StandardUnit(4499, 6),
    StandardLabel(4503, u"trans1_BLK_PROFILE_REV", 7),  LineCombo(4503, 7), StandardUnit(4503, 7),
    StandardLabel(4507, u"trans1_STATIC_REVISION", 8),  LineEdit(4507, 8),  StandardUnit(4507, 8),
    StandardLabel(4511, u"trans1_ACTUAL_MODE", 9),      LineCombo(4511, 9), StandardUnit(4511, 9),
};
constexpr DialogItemTemplate kTransducer2Items[] = {
    TagLabel(4536, u"trans2_TAG"),                   LineEdit(4536, 0),
    StandardLabel(4517, u"trans2_BLK_OBJECT", 1),       LineCombo(4517, 1), StandardUnit(4517, 1),
    StandardLabel(4521, u"trans2_BLK_PARENT_CLASS", 2), LineCombo(4521, 2), StandardUnit(4521, 2),
    StandardLabel(4525, u"trans2_BLK_CLASS", 3),        LineCombo(4525, 3), StandardUnit(4525, 3),
    StandardLabel(4529, u"trans2_BLK_DD_REFRENCE", 4),  LineEdit(4529, 4),  StandardUnit(4529, 4),
    StandardLabel(4533, u"trans2_BLK_DD_REV", 5),       LineEdit(4533, 5),  StandardUnit(4533, 5),
    StandardLabel(4537, u"trans2_BLK_PROFILE", 6),      LineCombo(4537, 6), StandardUnit(4537, 6),
    StandardLabel(4541, u"trans2_BLK_PROFILE_REV", 7),  LineCombo(4541, 7), StandardUnit(4541, 7),
    StandardLabel(4545, u"trans2_STATIC_REVISION", 8),  LineEdit(4545, 8),  StandardUnit(4545, 8),
    StandardLabel(4549, u"trans2_ACTUAL_MODE", 9),      LineCombo(4549, 9), StandardUnit(4549, 9),
};
constexpr DialogItemTemplate kFunction1Items[] = {
    TagLabel(4574, u"func1_TAG"),                   LineEdit(4574, 0),
    StandardLabel(4555, u"func1_BLK_OBJECT", 1),       LineCombo(4555, 1), StandardUnit(4555, 1),
    StandardLabel(4559, u"func1_BLK_PARENT_CLASS", 2), LineCombo(4559, 2), StandardUnit(4559, 2),
    StandardLabel(4563, u"func1_BLK_CLASS", 3),        LineCombo(4563, 3), StandardUnit(4563, 3),
    StandardLabel(4567, u"func1_BLK_DD_REFRENCE", 4),  LineEdit(4567, 4),  StandardUnit(4567, 4),
    StandardLabel(4571, u"func1_BLK_DD_REV", 5),       LineEdit(4571, 5),  StandardUnit(4571, 5),
    StandardLabel(4575, u"func1_BLK_PROFILE", 6),      LineCombo(4575, 6), StandardUnit(4575, 6),
    StandardLabel(4579, u"func1_BLK_PROFILE_REV", 7),  LineCombo(4579, 7), StandardUnit(4579, 7),
    StandardLabel(4583, u"func1_STATIC_REVISION", 8),  LineEdit(4583, 8),  StandardUnit(4583, 8),
    StandardLabel(4587, u"func1_ACTUAL_MODE", 9),      LineCombo(4587, 9), StandardUnit(4587, 9),
};
constexpr DialogItemTemplate kFunction2Items[] = {
    TagLabel(4612, u"func2_TAG"),                   LineEdit(4612, 0),
    StandardLabel(4593, u"func2_BLK_OBJECT", 1),       LineCombo(4593, 1), StandardUnit(4593, 1),
    StandardLabel(4597, u"func2_BLK_PARENT_CLASS", 2), LineCombo(4597, 2), StandardUnit(4597, 2),
    StandardLabel(4601, u"func2_BLK_CLASS", 3),        LineCombo(4601, 3), StandardUnit(4601, 3),
    StandardLabel(4605, u"func2_BLK_DD_REFRENCE", 4),  LineEdit(4605, 4),  StandardUnit(4605, 4),
    StandardLabel(4609, u"func2_BLK_DD_REV", 5),       LineEdit(4609, 5),  StandardUnit(4609, 5),
    StandardLabel(4613, u"func2_BLK_PROFILE", 6),      LineCombo(4613, 6), StandardUnit(4613, 6),
    StandardLabel(4617, u"func2_BLK_PROFILE_REV", 7),  LineCombo(4617, 7), StandardUnit(4617, 7),
    StandardLabel(4621, u"func2_STATIC_REVISION", 8),  LineEdit(4621, 8),  StandardUnit(4621, 8),
    StandardLabel(4625, u"func2_ACTUAL_MODE", 9),      LineCombo(4625, 9), StandardUnit(4625, 9),
};

// The general page: seven identification lines, then the three diagnosis bit lists.
constexpr DialogItemTemplate kGeneralItems[] = {
    StandardLabel(4399, u"phys_TAG_DESCRIPTION", 0),   LineEdit(4399, 0),  StandardUnit(4399, 0),
    StandardLabel(4403, u"phys_DEVICE_MAN_ID", 1),     LineCombo(4403, 1), StandardUnit(4403, 1),
    StandardLabel(4407, u"phys_DEVICE_ID", 2),         LineEdit(4407, 2),  StandardUnit(4407, 2),
    StandardLabel(4411, u"phys_SERIAL_NUMBER", 3),     LineEdit(4411, 3),  StandardUnit(4411, 3),
    StandardLabel(4415, u"phys_SOFTWARE_REVISION", 4), LineEdit(4415, 4),  StandardUnit(4415, 4),
    StandardLabel(4419, u"phys_HARDWARE_REVISION", 5), LineEdit(4419, 5),  StandardUnit(4419, 5),
    StandardLabel(4423, u"phys_INSTALL_DATE", 6),      LineEdit(4423, 6),  StandardUnit(4423, 6),
    Label(4428, u"phys_DIAGNOSIS", kLabelX, 150),
    OutsideControl(4427, kBitListClass, kValueX, 150, 155, 105),
    Label(4432, u"phys_DIAGNOSIS_EXT_01", kLabelX, 260),
    OutsideControl(4431, kBitListClass, kValueX, 260, 155, 30),
    Label(4436, u"phys_DIAGNOSIS_EXT_02", kLabelX, 295),
    OutsideControl(4435, kBitListClass, kValueX, 295, 155, 30),
};
constexpr auto kDiagnosisData = BitListData(6165, 4524);
constexpr auto kDiagnosisExtensionData = BitListData(6165, 1296);
constexpr DialogInitEntry kGeneralInit[] = {
    InitEntry(4427, kDiagnosisData),
    InitEntry(4431, kDiagnosisExtensionData),
    InitEntry(4435, kDiagnosisExtensionData),
};

constexpr DialogTemplate kPhysical = PageTemplate(276, 191, kPhysicalItems);
constexpr DialogTemplate kTransducer1 = PageTemplate(276, 211, kTransducer1Items);
constexpr DialogTemplate kTransducer2 = PageTemplate(276, 211, kTransducer2Items);
constexpr DialogTemplate kFunction1 = PageTemplate(276, 211, kFunction1Items);
constexpr DialogTemplate kFunction2 = PageTemplate(276, 211, kFunction2Items);
constexpr DialogTemplate kGeneral = PageTemplate(281, 345, kGeneralItems, kGeneralInit);

constexpr PageDialogEntry kDialogs[] = {
    {556, &kGeneral},   {566, &kPhysical},  {576, &kTransducer1},
    {586, &kTransducer2}, {596, &kFunction1}, {606, &kFunction2},
};

}  // namespace

std::span<const PageDialogEntry> BlockStatusPageDialogs()
{
    return kDialogs;
}

}  // namespace k7140
