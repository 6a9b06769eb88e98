// The physical block b(0,1): identification, revisions, diagnosis, write locking and
// factory reset of the device as a whole. Its records stand in the catalogue in
// ascending id order, 302 to 380.
#include "catalogue/catalogue_rows.h"
#include "catalogue/enumeration_lists.h"
#include "catalogue/manufacturer_id.h"

namespace k7140 {

namespace {

// The DP-V1 records of the block with the parameters they pack, in byte order.
constexpr ElementEntry kBlockElements[] = {
    {302, 1}, {304, 1}, {305, 1}, {306, 1}, {307, 4}, {308, 2}, {309, 2}, {310, 2}, {311, 1}, {312, 2},
    {313, 2}, {314, 1},
};
// Each list of one element packs a single parameter, and its bytes equal the record length in
// kRecords, for example 2 for phys_STATIC_REVISION at index 1.
constexpr ElementEntry kStaticRevisionElements[] = {{315, 2}};
// The 32 bytes match the Length(32) limit of phys_TAG_DESCRIPTION, and every text element's bytes
// equal its parameter's Length in the same way.
constexpr ElementEntry kTagDescriptionElements[] = {{317, 32}};
constexpr ElementEntry kStrategyElements[] = {{320, 2}};
constexpr ElementEntry kAlertKeyElements[] = {{323, 1}};
constexpr ElementEntry kTargetModeElements[] = {{326, 1}};
// MODE packs three 1-byte parameters, 329, 331 and 332, which gives its record length of 3. The
// order here is their byte order in the record.
constexpr ElementEntry kModeElements[] = {{329, 1}, {331, 1}, {332, 1}};
// Four 2-byte alarm sums make up the 8-byte ALARM_SUM record.
constexpr ElementEntry kAlarmSumElements[] = {{333, 2}, {335, 2}, {336, 2}, {337, 2}};
constexpr ElementEntry kSoftwareRevisionElements[] = {{338, 16}};
constexpr ElementEntry kHardwareRevisionElements[] = {{340, 16}};
// Two bytes for the VT_UI2 manufacturer id. Every numeric element takes the size of its VARTYPE:
// 1, 2 or 4 bytes.
constexpr ElementEntry kDeviceManIdElements[] = {{342, 2}};
constexpr ElementEntry kDeviceIdElements[] = {{344, 16}};
constexpr ElementEntry kSerialNumberElements[] = {{346, 16}};
constexpr ElementEntry kDiagnosisElements[] = {{348, 4}};
// A 4-byte part and a 2-byte part make up the 6-byte DIAGNOSIS_EXT record, and DIAGNOSIS_MASK_EXT
// below has the same shape.
constexpr ElementEntry kDiagnosisExtElements[] = {{350, 4}, {352, 2}};
constexpr ElementEntry kDiagnosisMaskElements[] = {{353, 4}};
constexpr ElementEntry kDiagnosisMaskExtElements[] = {{355, 4}, {357, 2}};
constexpr ElementEntry kCertificationElements[] = {{358, 32}};
// From WRITE_LOCKING on, every record has a write record. The parameter, read and write ids follow
// one another, as in 360, 361 and 362.
constexpr ElementEntry kWriteLockingElements[] = {{360, 2}};
// FACTORY_RESET is marked not saved in three places: its read record, its write record and its
// parameter's kReadWriteNotSaved access.
constexpr ElementEntry kFactoryResetElements[] = {{363, 2}};
constexpr ElementEntry kDescriptionElements[] = {{366, 32}};
constexpr ElementEntry kDeviceMessageElements[] = {{369, 32}};
constexpr ElementEntry kInstallDateElements[] = {{372, 16}};
constexpr ElementEntry kLocalOpEnabledElements[] = {{375, 1}};
// The last element, 378, is the last parameter. Its read and write records, 379 and 380, close the
// id range.
constexpr ElementEntry kIdentNumberElements[] = {{378, 1}};

// Indexes run from 0 to 24 without gaps, and each length is the sum of its element bytes: the
// block record's twelve elements add 1+1+1+1+4+2+2+2+1+2+2+1 = 20. Rows with kNoWriteRecord carry
// only kRead or kReadNotSaved parameters, and rows with a write record carry only writable ones.
// The MODE, DIAGNOSIS and DIAGNOSIS_EXT read records are kNotSaved, matching the kReadNotSaved
// access of their parameters.
constexpr TransferRecordRow kRecords[] = {
    // index, length, read record, its name, saved, write record, saved, elements
    {0, 20, 303, "___R_read_phys_BLOCK", kSaved, kNoWriteRecord, kSaved, kBlockElements},
    {1, 2, 316, "___R_read_phys_STATIC_REVISION", kSaved, kNoWriteRecord, kSaved, kStaticRevisionElements},
    {2, 32, 318, "___R_read_phys_TAG_DESCRIPTION", kSaved, 319, kSaved, kTagDescriptionElements},
    {3, 2, 321, "___R_read_phys_STRATEGY", kSaved, 322, kSaved, kStrategyElements},
    {4, 1, 324, "___R_read_phys_ALERT_KEY", kSaved, 325, kSaved, kAlertKeyElements},
    {5, 1, 327, "___R_read_phys_TARGET_MODE", kSaved, 328, kSaved, kTargetModeElements},
    {6, 3, 330, "___R_read_phys_MODE", kNotSaved, kNoWriteRecord, kSaved, kModeElements},
    {7, 8, 334, "___R_read_phys_ALARM_SUM", kSaved, kNoWriteRecord, kSaved, kAlarmSumElements},
    {8, 16, 339, "___R_read_phys_SOFTWARE_REVISION", kSaved, kNoWriteRecord, kSaved, kSoftwareRevisionElements},
    {9, 16, 341, "___R_read_phys_HARDWARE_REVISION", kSaved, kNoWriteRecord, kSaved, kHardwareRevisionElements},
    {10, 2, 343, "___R_read_phys_DEVICE_MAN_ID", kSaved, kNoWriteRecord, kSaved, kDeviceManIdElements},
    {11, 16, 345, "___R_read_phys_DEVICE_ID", kSaved, kNoWriteRecord, kSaved, kDeviceIdElements},
    {12, 16, 347, "___R_read_phys_SERIAL_NUMBER", kSaved, kNoWriteRecord, kSaved, kSerialNumberElements},
    {13, 4, 349, "___R_read_phys_DIAGNOSIS", kNotSaved, kNoWriteRecord, kSaved, kDiagnosisElements},
    {14, 6, 351, "___R_read_phys_DIAGNOSIS_EXT", kNotSaved, kNoWriteRecord, kSaved, kDiagnosisExtElements},
    {15, 4, 354, "___R_read_phys_DIAGNOSIS_MASK", kSaved, kNoWriteRecord, kSaved, kDiagnosisMaskElements},
    {16, 6, 356, "___R_read_phys_DIAGNOSIS_MASK_EXT", kSaved, kNoWriteRecord, kSaved, kDiagnosisMaskExtElements},
    {17, 32, 359, "___R_read_phys_CERTIFICATION", kSaved, kNoWriteRecord, kSaved, kCertificationElements},
    {18, 2, 361, "___R_read_phys_WRITE_LOCKING", kSaved, 362, kSaved, kWriteLockingElements},
    {19, 2, 364, "___R_read_phys_FACTORY_RESET", kNotSaved, 365, kNotSaved, kFactoryResetElements},
    {20, 32, 367, "___R_read_phys_DESCRIPTION", kSaved, 368, kSaved, kDescriptionElements},
    {21, 32, 370, "___R_read_phys_DEVICE_MESSAGE", kSaved, 371, kSaved, kDeviceMessageElements},
    {22, 16, 373, "___R_read_phys_INSTALL_DATE", kSaved, 374, kSaved, kInstallDateElements},
    {23, 1, 376, "___R_read_phys_LOCAL_OP_ENABLED", kSaved, 377, kSaved, kLocalOpEnabledElements},
    {24, 1, 379, "___R_read_phys_IDENT_NUMBER", kSaved, 380, kSaved, kIdentNumberElements},
};

// The block's parameters. phys_DEVICE_MAN_ID names the maker in the manufacturer list.
std::span<const ParameterRow> PhysicalParameters()
{
    // A function-local static that is built once, on the first call, so the returned span stays
    // valid afterwards. Each row's id is one of the element ids above, and its VARTYPE size or
    // Length agrees with that element's bytes.
    static const ParameterRow kParameters[] = {
        // id, name, type, access, values, default, range, unit, relation, after-store rule
        {302, "phys_BLK_RESERVE", VT_UI1, kRead, Enum(kReservedValueList), 250},
        {304, "phys_BLK_OBJECT", VT_UI1, kRead, Enum(kPhysicalBlockObjectList), 1},
        {305, "phys_BLK_PARENT_CLASS", VT_UI1, kRead, Enum(kTransmitterClassList), 1},
        {306, "phys_BLK_CLASS", VT_UI1, kRead, Enum(kReservedValueList), 250},
        {307, "phys_BLK_DD_REFRENCE", VT_UI4, kRead, {}, 0},
        {308, "phys_BLK_DD_REV", VT_UI2, kRead, {}, 0},
        {309, "phys_BLK_PROFILE", VT_UI2, kRead, Enum(kProfileClassList), 16386},
        {310, "phys_BLK_PROFILE_REV", VT_UI2, kRead, Enum(kProfileRevisionList), 768},
        {311, "phys_BLK_EXECUTION_TIME", VT_UI1, kRead, {}, 0},
        {312, "phys_BLK_NUM_PARAMETERS", VT_UI2, kRead, {}, 0},
        {313, "phys_BLK_INDEX_VIEW_1", VT_UI2, kRead, {}, 0},
        {314, "phys_BLK_NUM_VIEW_LISTS", VT_UI1, kRead, {}, 0},
        {315, "phys_STATIC_REVISION", VT_UI2, kRead, {}, 0},
        {317, "phys_TAG_DESCRIPTION", VT_BSTR, kReadWrite, {}, "Norvel", Length(32)},
        {320, "phys_STRATEGY", VT_UI2, kReadWrite, {}, 0},
        {323, "phys_ALERT_KEY", VT_UI1, kReadWrite, {}, 0},
        {326, "phys_TARGET_MODE", VT_UI1, kReadWrite, Enum(kAutoModeList), 8},
        {329, "phys_ACTUAL_MODE", VT_UI1, kReadNotSaved, Enum(kAutoModeList), 8},
        {331, "phys_PERMITTED_MODE", VT_UI1, kReadNotSaved, Bits(kAutoModeList), 8},
        {332, "phys_NORMAL_MODE", VT_UI1, kReadNotSaved, Enum(kNormalModeList), 8},
        {333, "phys_CURRENT_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
        {335, "phys_UNACKNOWLEDGED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
        {336, "phys_UNREPORTED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
        {337, "phys_DISABLED_STATE_ALARM_SUM", VT_UI2, kRead, Bits(kUpdateAlarmBitList), 0},
        {338, "phys_SOFTWARE_REVISION", VT_BSTR, kRead, {}, "1.00", Length(16)},
        {340, "phys_HARDWARE_REVISION", VT_BSTR, kRead, {}, "2.00", Length(16)},
        {342, "phys_DEVICE_MAN_ID", VT_UI2, kRead, Enum(ManufacturerIdList()), kNorvelManufacturerId},
        {344, "phys_DEVICE_ID", VT_BSTR, kRead, {}, "", Length(16)},
        {346, "phys_SERIAL_NUMBER", VT_BSTR, kRead, {}, "", Length(16)},
        {348, "phys_DIAGNOSIS", VT_UI4, kReadNotSaved, Bits(kDiagnosisBitList), 0},
        {350, "phys_DIAGNOSIS_EXT_01", VT_UI4, kReadNotSaved, Bits(kStatusOkList), 0},
        {352, "phys_DIAGNOSIS_EXT_02", VT_UI2, kReadNotSaved, Bits(kStatusOkList), 0},
        {353, "phys_DIAGNOSIS_MASK", VT_UI4, kRead, Bits(kDiagnosisMaskBitList), 0},
        {355, "phys_DIAGNOSIS_MASK_EXT_01", VT_UI4, kRead, Bits(kStatusOkList), 0},
        {357, "phys_DIAGNOSIS_MASK_EXT_02", VT_UI2, kRead, Bits(kStatusOkList), 0},
        {358, "phys_CERTIFICATION", VT_BSTR, kRead, {}, "", Length(32)},
        {360, "phys_WRITE_LOCKING", VT_UI2, kReadWrite, Enum(kWriteLockingList), 2457},
        {363, "phys_FACTORY_RESET", VT_UI2, kReadWriteNotSaved, Enum(kFactoryResetList), 0},
        {366, "phys_DESCRIPTION", VT_BSTR, kReadWrite, {}, "", Length(32)},
        {369, "phys_DEVICE_MESSAGE", VT_BSTR, kReadWrite, {}, "", Length(32)},
        {372, "phys_INSTALL_DATE", VT_BSTR, kReadWrite, {}, "", Length(16)},
        {375, "phys_LOCAL_OP_ENABLED", VT_UI1, kReadWrite, Enum(kDisabledEnabledList), 0},
        {378, "phys_IDENT_NUMBER", VT_UI1, kReadWrite, Enum(kIdentNumberSelectorList), 1},
    };
    // The ids here ascend and leave gaps; the read and write record ids in kRecords fill those
    // gaps.
    return kParameters;
}

// Catalogue order: ascending ids.
constexpr IdRun kOrder[] = {{302, 380}};

}  // namespace

BlockTable PhysicalBlockTable()
{
    // Block class physical, instance 1, matching the location "b(0,1)". The single order run from
    // 302 to 380 covers every parameter and record id of the block, because together they use each
    // id in that range exactly once.
    return {kBlockClassPhysical, 1, kRecords, PhysicalParameters(), kOrder};
}

}  // namespace k7140
