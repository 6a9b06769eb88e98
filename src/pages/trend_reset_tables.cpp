// The Parameter Maps and control name tables of the trend pages and the reset page.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

// The charts re-read the outputs' records every 2000 ms while they are shown.
constexpr PageRowValues kBothOutputsRows[] = {
    Dynamic(869, "___R_read_func1_OUT_VALUE"),
    Display(868, "func1_OUT_VALUE", 4319, "%g"),
    Dynamic(987, "___R_read_func2_OUT_VALUE"),
    Display(986, "func2_OUT_VALUE", 4319, "%g"),
};
constexpr PageRowValues kSecondOutputRows[] = {
    Dynamic(987, "___R_read_func2_OUT_VALUE"),
    Display(986, "func2_OUT_VALUE", 4320, "%g"),
};

constexpr PageRowValues kResetRows[] = {
    Editor(363, "Factory Reset", 4075, ""),
    Dynamic(349),
    Display(348, "Diagnosis", 4079, ""),
};

constexpr auto kBothOutputsNames = Names({
    {4319, "IDC_Page_process_ytVal_yt_1"},
});
constexpr auto kSecondOutputNames = NamesEndingWithHint({
    {4320, "IDC_Page_process_yt2Val_yt_2"},
});
constexpr auto kResetNames = NamesEndingWithHint({
    {4076, "IDC_STATIC_ONLINEDIALOG_RESET_PHYS_FACTORY_RESET"},
    {4080, "IDC_STATIC_ONLINEDIALOG_RESET_PHYS_DIAGNOSIS"},
});

constexpr PageTables kTables[] = {
    {u"Page_process_yt", kBothOutputsRows, kBothOutputsNames},
    {u"Page_process_yt2", kSecondOutputRows, kSecondOutputNames},
    {u"Page_reset", kResetRows, kResetNames},
};

}  // namespace

std::span<const PageTables> TrendAndResetPageTables()
{
    return kTables;
}

}  // namespace k7140
