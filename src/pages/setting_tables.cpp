// The Parameter Maps and control name tables of the pages that change one setting each:
// block modes, channels and write locking. Every value is shown as its enumeration text.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

// The channel's colour word also colours the combo box's child windows.
constexpr DWORD kColourChildren = 0x04;

constexpr PageRowValues kPhysicalModeRows[] = {
    Dynamic(330),
    Display(329, "Actual Mode", 4088, ""),
    Editor(326, "Target Mode", 4092, ""),
};
constexpr PageRowValues kTransducer1ModeRows[] = {
    Dynamic(409),
    Display(408, "Actual Mode", 4099, ""),
    Editor(405, "Target Mode", 4103, ""),
};
constexpr PageRowValues kTransducer2ModeRows[] = {
    Dynamic(581),
    Display(580, "Actual Mode", 4110, ""),
    Editor(577, "Target Mode", 4114, ""),
};
constexpr PageRowValues kFunction1ModeRows[] = {
    Dynamic(854),
    Display(853, "Actual Mode", 4121, ""),
    Editor(850, "Target Mode", 4125, ""),
};
constexpr PageRowValues kFunction2ModeRows[] = {
    Dynamic(972),
    Display(971, "Actual Mode", 4132, ""),
    Editor(968, "Target Mode", 4136, ""),
};

constexpr PageRowValues kChannel1Rows[] = {
    Editor(882, "Channel", 4145, "", kColourChildren),
};
constexpr PageRowValues kChannel2Rows[] = {
    Editor(1000, "Channel", 4152, "", kColourChildren),
};

constexpr PageRowValues kWriteLockingRows[] = {
    Editor(360, "Write Locking", 4227, ""),
};

constexpr auto kPhysicalModeNames = Names({
    {4089, "IDC_STATIC_PAGE_PHYS_BLOCK_MODE_PHYS_ACTUAL_MODE"},
    {4093, "IDC_STATIC_PAGE_PHYS_BLOCK_MODE_PHYS_TARGET_MODE"},
});
constexpr auto kTransducer1ModeNames = Names({
    {4100, "IDC_STATIC_PAGE_TRANS1_BLOCK_MODE_TRANS1_ACTUAL_MODE"},
    {4104, "IDC_STATIC_PAGE_TRANS1_BLOCK_MODE_TRANS1_TARGET_MODE"},
});
constexpr auto kTransducer2ModeNames = Names({
    {4111, "IDC_STATIC_PAGE_TRANS2_BLOCK_MODE_TRANS2_ACTUAL_MODE"},
    {4115, "IDC_STATIC_PAGE_TRANS2_BLOCK_MODE_TRANS2_TARGET_MODE"},
});
constexpr auto kFunction1ModeNames = Names({
    {4122, "IDC_STATIC_PAGE_FUNC1_BLOCK_MODE_FUNC1_ACTUAL_MODE"},
    {4126, "IDC_STATIC_PAGE_FUNC1_BLOCK_MODE_FUNC1_TARGET_MODE"},
});
constexpr auto kFunction2ModeNames = Names({
    {4133, "IDC_STATIC_PAGE_FUNC2_BLOCK_MODE_FUNC2_ACTUAL_MODE"},
    {4137, "IDC_STATIC_PAGE_FUNC2_BLOCK_MODE_FUNC2_TARGET_MODE"},
});
constexpr auto kChannel1Names = Names({
    {4146, "IDC_STATIC_PAGE_CHANNEL_1_FUNC1_CHANNEL"},
});
constexpr auto kChannel2Names = Names({
    {4153, "IDC_STATIC_PAGE_CHANNEL_2_FUNC2_CHANNEL"},
});
constexpr auto kWriteLockingNames = NamesEndingWithHint({
    {4228, "IDC_STATIC_ONLINEDIALOG_WRITE_LOCKING_PHYS_WRITE_LOCKING"},
});

constexpr PageTables kTables[] = {
    {u"Page_channel_1", kChannel1Rows, kChannel1Names},
    {u"Page_channel_2", kChannel2Rows, kChannel2Names},
    {u"Page_Func1_Block_Mode", kFunction1ModeRows, kFunction1ModeNames},
    {u"Page_Func2_Block_Mode", kFunction2ModeRows, kFunction2ModeNames},
    {u"Page_Phys_Block_Mode", kPhysicalModeRows, kPhysicalModeNames},
    {u"Page_trans1_Block_Mode", kTransducer1ModeRows, kTransducer1ModeNames},
    {u"Page_trans2_Block_Mode", kTransducer2ModeRows, kTransducer2ModeNames},
    {u"Page_write_locking", kWriteLockingRows, kWriteLockingNames},
};

}  // namespace

std::span<const PageTables> SettingPageTables()
{
    return kTables;
}

}  // namespace k7140
