// The class data of every page class that lives in tables: its Parameter Map rows and its
// control name table, found by the class name.
#pragma once

#include <span>
#include <string_view>

#include "pages/page_rows.h"

namespace k7140 {

struct PageTables {
    const char16_t* className;
    std::span<const PageRowValues> rows;
    std::span<const ControlName> names;  // with its end pair {0, null}; empty: no table
};

// Null for a class without tables.
const PageTables* FindPageTables(std::u16string_view className);

// The tables, group by group.
std::span<const PageTables> AlarmPageTables();
std::span<const PageTables> BlockStatusPageTables();
std::span<const PageTables> SettingPageTables();
std::span<const PageTables> SensorCalibrationPageTables();
std::span<const PageTables> SimulationPageTables();
std::span<const PageTables> LiveDisplayPageTables();
std::span<const PageTables> TrendAndResetPageTables();
std::span<const PageTables> InformationPageTables();

// Every group's tables, for walking them all.
using PageTableGroup = std::span<const PageTables> (*)();
std::span<const PageTableGroup> PageTableGroups();

}  // namespace k7140
