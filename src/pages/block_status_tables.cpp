// The block status pages' Parameter Maps and control name tables: the general device status
// and the header of each block. Only the block tags of the transducer and Analog Input
// blocks can be edited.
#include "pages/page_tables.h"

namespace k7140 {

using namespace page_rows;

namespace {

constexpr PageRowValues kPhysicalRows[] = {
    Display(304, "Block Object", 4441, ""),
    Display(305, "Parent Class", 4445, ""),
    Display(306, "Class", 4449, ""),
    Display(307, "DD Reference", 4453, "%u"),
    Display(308, "DD Revision", 4457, "%u"),
    Display(309, "Profile", 4461, ""),
    Display(310, "Profile Revision", 4465, ""),
    Display(315, "Static Revision No.", 4469, "%u"),
    Dynamic(330),
    Display(329, "Actual Mode", 4473, ""),
};
constexpr PageRowValues kTransducer1Rows[] = {
    Editor(396, "Tag", 4498, "%s"),
    Display(383, "Block Object", 4479, ""),
    Display(384, "Parent Class", 4483, ""),
    Display(385, "Class", 4487, ""),
    Display(386, "DD Reference", 4491, "%u"),
    Display(387, "DD Revision", 4495, "%u"),
    Display(388, "Profile", 4499, ""),
    Display(389, "Profile Revision", 4503, ""),
    Display(394, "Static Revision No.", 4507, "%u"),
    Dynamic(409),
    Display(408, "Actual Mode", 4511, ""),
};
constexpr PageRowValues kTransducer2Rows[] = {
    Editor(568, "Tag", 4536, "%s"),
    Display(555, "Block Object", 4517, ""),
    Display(556, "Parent Class", 4521, ""),
    Display(557, "Class", 4525, ""),
    Display(558, "DD Reference", 4529, "%u"),
    Display(559, "DD Revision", 4533, "%u"),
    Display(560, "Profile", 4537, ""),
    Display(561, "Profile Revision", 4541, ""),
    Display(566, "Static Revision No.", 4545, "%u"),
    Dynamic(581),
    Display(580, "Actual Mode", 4549, ""),
};
constexpr PageRowValues kFunction1Rows[] = {
    Editor(841, "Tag", 4574, "%s"),
    Display(828, "Block Object", 4555, ""),
    Display(829, "Parent Class", 4559, ""),
    Display(830, "Class", 4563, ""),
    Display(831, "DD Reference", 4567, "%u"),
    Display(832, "DD Revision", 4571, "%u"),
    Display(833, "Profile", 4575, ""),
    Display(834, "Profile Revision", 4579, ""),
    Display(839, "Static Revision No.", 4583, "%u"),
    Dynamic(854),
    Display(853, "Actual Mode", 4587, ""),
};
constexpr PageRowValues kFunction2Rows[] = {
    Editor(959, "Tag", 4612, "%s"),
    Display(946, "Block Object", 4593, ""),
    Display(947, "Parent Class", 4597, ""),
    Display(948, "Class", 4601, ""),
    Display(949, "DD Reference", 4605, "%u"),
    Display(950, "DD Revision", 4609, "%u"),
    Display(951, "Profile", 4613, ""),
    Display(952, "Profile Revision", 4617, ""),
    Display(957, "Static Revision No.", 4621, "%u"),
    Dynamic(972),
    Display(971, "Actual Mode", 4625, ""),
};

constexpr PageRowValues kGeneralRows[] = {
    Display(317, "TAG", 4399, "%s"),
    Display(342, "Manufacturer", 4403, ""),
    Display(344, "Product designation", 4407, "%s"),
    Display(346, "Serial Number", 4411, "%s"),
    Display(338, "Software Revision", 4415, "%s"),
    Display(340, "Hardware Revision", 4419, "%s"),
    Display(372, "Installation Date", 4423, "%s"),
    Dynamic(349),
    Display(348, "Diagnosis", 4427, ""),
    Dynamic(351),
    Display(350, "Diagnosis Extension", 4431, ""),
    Display(352, "Diagnosis Extension", 4435, ""),
};

constexpr auto kPhysicalNames = Names({
    {4442, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_OBJECT"},
    {4446, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_PARENT_CLASS"},
    {4450, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_CLASS"},
    {4454, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_DD_REFRENCE"},
    {4458, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_DD_REV"},
    {4462, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_PROFILE"},
    {4466, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_BLK_PROFILE_REV"},
    {4470, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_STATIC_REVISION"},
    {4474, "IDC_STATIC_PAGE_DIAGNOSIS_PHYS_BLOCK_PHYS_ACTUAL_MODE"},
});
constexpr auto kTransducer1Names = Names({
    {4494, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_TAG"},
    {4480, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_OBJECT"},
    {4484, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_PARENT_CLASS"},
    {4488, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_CLASS"},
    {4492, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_DD_REFRENCE"},
    {4496, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_DD_REV"},
    {4500, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_PROFILE"},
    {4504, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_BLK_PROFILE_REV"},
    {4508, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_STATIC_REVISION"},
    {4512, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS1_BLOCK_TRANS1_ACTUAL_MODE"},
});
constexpr auto kTransducer2Names = Names({
    {4532, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_TAG"},
    {4518, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_OBJECT"},
    {4522, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_PARENT_CLASS"},
    {4526, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_CLASS"},
    {4530, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_DD_REFRENCE"},
    {4534, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_DD_REV"},
    {4538, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_PROFILE"},
    {4542, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_BLK_PROFILE_REV"},
    {4546, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_STATIC_REVISION"},
    {4550, "IDC_STATIC_PAGE_DIAGNOSIS_TRANS2_BLOCK_TRANS2_ACTUAL_MODE"},
});
constexpr auto kFunction1Names = Names({
    {4570, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_TAG"},
    {4556, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_OBJECT"},
    {4560, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_PARENT_CLASS"},
    {4564, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_CLASS"},
    {4568, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_DD_REFRENCE"},
    {4572, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_DD_REV"},
    {4576, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_PROFILE"},
    {4580, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_BLK_PROFILE_REV"},
    {4584, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_STATIC_REVISION"},
    {4588, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC1_BLOCK_FUNC1_ACTUAL_MODE"},
});
constexpr auto kFunction2Names = Names({
    {4608, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_TAG"},
    {4594, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_OBJECT"},
    {4598, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_PARENT_CLASS"},
    {4602, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_CLASS"},
    {4606, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_DD_REFRENCE"},
    {4610, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_DD_REV"},
    {4614, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_PROFILE"},
    {4618, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_BLK_PROFILE_REV"},
    {4622, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_STATIC_REVISION"},
    {4626, "IDC_STATIC_PAGE_DIAGNOSIS_FUNC2_BLOCK_FUNC2_ACTUAL_MODE"},
});
constexpr auto kGeneralNames = Names({
    {4400, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_TAG_DESCRIPTION"},
    {4404, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_DEVICE_MAN_ID"},
    {4408, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_DEVICE_ID"},
    {4412, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_SERIAL_NUMBER"},
    {4416, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_SOFTWARE_REVISION"},
    {4420, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_HARDWARE_REVISION"},
    {4424, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_INSTALL_DATE"},
    {4428, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_DIAGNOSIS"},
    {4432, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_DIAGNOSIS_EXT_01"},
    {4436, "IDC_STATIC_PAGE_DIAGNOSIS_GENERAL_PHYS_DIAGNOSIS_EXT_02"},
});

constexpr PageTables kTables[] = {
    {u"Page_diagnosis_func1_block", kFunction1Rows, kFunction1Names},
    {u"Page_diagnosis_func2_block", kFunction2Rows, kFunction2Names},
    {u"Page_diagnosis_general", kGeneralRows, kGeneralNames},
    {u"Page_diagnosis_phys_block", kPhysicalRows, kPhysicalNames},
    {u"Page_diagnosis_trans1_block", kTransducer1Rows, kTransducer1Names},
    {u"Page_diagnosis_trans2_block", kTransducer2Rows, kTransducer2Names},
};

}  // namespace

std::span<const PageTables> BlockStatusPageTables()
{
    return kTables;
}

}  // namespace k7140
