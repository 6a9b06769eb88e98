// The dialog templates of the fifty pages, found by their template ids (the page catalogue's
// dialog ids).
#pragma once

#include <span>

#include "platform/ui/dialog.h"

namespace k7140 {

struct PageDialogEntry {
    UINT id;
    const DialogTemplate* dialog;
};

// Null for an id that is no page dialog.
const DialogTemplate* FindPageDialog(UINT dialogId);

// Every page dialog, group by group.
std::span<const PageDialogEntry> AlarmPageDialogs();
std::span<const PageDialogEntry> BlockStatusPageDialogs();
std::span<const PageDialogEntry> SettingPageDialogs();
std::span<const PageDialogEntry> SensorCalibrationPageDialogs();
std::span<const PageDialogEntry> SimulationPageDialogs();
std::span<const PageDialogEntry> LiveDisplayPageDialogs();
std::span<const PageDialogEntry> TrendPageDialogs();
std::span<const PageDialogEntry> ResetPageDialogs();
std::span<const PageDialogEntry> InformationPageDialogs();

}  // namespace k7140
