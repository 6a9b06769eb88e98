#include "resources/page_dialogs.h"

namespace k7140 {

namespace {

using DialogGroup = std::span<const PageDialogEntry> (*)();

constexpr DialogGroup kGroups[] = {
    &AlarmPageDialogs,      &BlockStatusPageDialogs, &SettingPageDialogs, &SensorCalibrationPageDialogs,
    &SimulationPageDialogs, &LiveDisplayPageDialogs, &TrendPageDialogs,   &ResetPageDialogs,
    &InformationPageDialogs,
};

}  // namespace

const DialogTemplate* FindPageDialog(UINT dialogId)
{
    for (DialogGroup group : kGroups)
        for (const PageDialogEntry& entry : group())
            if (entry.id == dialogId)
                return entry.dialog;
    return nullptr;
}

}  // namespace k7140
