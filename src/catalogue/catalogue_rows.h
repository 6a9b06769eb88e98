// Row types of the parameter catalogue's block tables, and the tables each block provides.
//
// A block is written down as two constant tables with the columns of the device's own
// block tables:
//
//   the DP-V1 records:  index | length | read record | write record | elements (id:bytes)
//     {0, 20, 303, "___R_read_phys_BLOCK", kSaved, kNoWriteRecord, kSaved, kPhysBlockElements}
//   the parameters:     id | name | type | access | values | default | range | unit
//     {302, "phys_BLK_RESERVE", VT_UI1, kRead, Enum(kReservedValueList), 250}
//     {317, "phys_TAG_DESCRIPTION", VT_BSTR, kReadWrite, {}, "Norvel", Length(32)}
//     {474, "trans1_EXTERNAL_RJ_VALUE", VT_R4, kReadWrite, {}, 0, Range(-40, 135), UnitOf(420)}
//
// plus the block's catalogue order as runs of ids. The catalogue build (catalogue_build.h)
// walks these tables: it derives a parameter's address expression from the record table
// (the read record and the write record whose element lists hold the parameter), the
// transfer records' address expressions from their rows, and picks the adder from the
// row's type, values and unit.
//
// The block tables are defined by the catalogue's data files, one per block.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dataset/parameter_record.h"
#include "platform/automation/variant.h"
#include "platform/com/wintypes.h"

namespace k7140 {

// ---------------------------------------------------------------- enumeration lists

// An enumeration list: entries "value;text" in the order shown to the user.
using EnumerationEntries = std::span<const std::string_view>;

// The "values" column: no list, an enumeration ("`ListName`") or a bit enumeration
// ("bits: `ListName`"). `kind` is the record's value kind.
struct ValueList {
    EnumerationEntries entries{};
    USHORT kind = kValuePlain;
};
constexpr ValueList Enum(EnumerationEntries entries) { return {entries, kValueEnumeration}; }
constexpr ValueList Bits(EnumerationEntries entries) { return {entries, kValueBitEnumeration}; }

// ---------------------------------------------------------------- parameter rows

// The "access" column with its "not saved" mark.
enum class Access : BYTE {
    kRead,               // "r": state flags 0x10
    kReadWrite,          // "r/w": state flags 0x31
    kReadNotSaved,       // "r, not saved"
    kReadWriteNotSaved,  // "r/w, not saved"
};
inline constexpr Access kRead = Access::kRead;
inline constexpr Access kReadWrite = Access::kReadWrite;
inline constexpr Access kReadNotSaved = Access::kReadNotSaved;
inline constexpr Access kReadWriteNotSaved = Access::kReadWriteNotSaved;

// The "default" column: a number (also the value of an enumeration) or a text.
// Default and value are equal for every block parameter.
struct DefaultValue {
    constexpr DefaultValue() = default;
    template <class T>
        requires std::is_arithmetic_v<T>
    constexpr DefaultValue(T n) : number(static_cast<double>(n))
    {
    }
    constexpr DefaultValue(const char* t) : text(t), isText(true) {}

    double number = 0;
    std::string_view text{};
    bool isText = false;
};

// The "range" column: "min .. max" for numbers, "length n" for texts; empty means
// no range (minimum and maximum 0).
struct RangeColumn {
    double minimum = 0;
    double maximum = 0;
    UINT length = 0;  // texts: fixed length, written as text into minimum and maximum
};
constexpr RangeColumn Range(double minimum, double maximum) { return {minimum, maximum, 0}; }
constexpr RangeColumn Length(UINT length) { return {0, 0, length}; }

// The "unit" column: nothing, a quoted unit text or "unit of <id>".
struct UnitColumn {
    const char* text = nullptr;  // UTF-8 in the source; null = no unit text
    LONG unitId = 0;             // id of the record that holds the unit code; 0 = none
};
constexpr UnitColumn UnitText(const char* text) { return {text, 0}; }
constexpr UnitColumn UnitOf(LONG id) { return {nullptr, id}; }

// One "code with targets" group of a relation expression: "16 with 480, 483" becomes the
// pairs 16,480,16,483.
struct RelationGroup {
    UINT code = 0;
    std::span<const UINT> targets{};
};
using RelationColumn = std::span<const RelationGroup>;

// The device rules that five parameters carry as their after-store hook.
enum class AfterStoreRule : BYTE {
    kNone,
    kPrimaryValueUnit,   // OnPrimaryValueUnitChanged (420)
    kSensorMeasType,     // OnSensorMeasTypeChanged (429)
    kLinType1,           // OnLinType1Changed (432)
    kSensorConnection1,  // OnSensorConnection1Changed (477)
    kLinType2,           // OnLinType2Changed (493)
};

// One row of a block's parameter table. The type is VT_UI1, VT_UI2, VT_UI4, VT_R4
// ("float") or VT_BSTR ("text").
struct ParameterRow {
    LONG id = 0;
    std::string_view name{};
    VARTYPE type = VT_EMPTY;
    Access access = Access::kRead;
    ValueList values{};
    DefaultValue defaultValue{};
    RangeColumn range{};
    UnitColumn unit{};
    RelationColumn relation{};  // empty = no relation expression
    AfterStoreRule afterStore = AfterStoreRule::kNone;
};

// ---------------------------------------------------------------- transfer record rows

// One element of a DP-V1 record: "id:bytes".
struct ElementEntry {
    LONG id = 0;
    LONG bytes = 0;
};

// Whether a transfer record belongs to the persisted data set ("(not saved)" mark).
enum class Saved : BYTE { kYes, kNo };
inline constexpr Saved kSaved = Saved::kYes;
inline constexpr Saved kNotSaved = Saved::kNo;

inline constexpr LONG kNoWriteRecord = 0;

// One row of a block's DP-V1 record table. The write record's name is the read record's
// name with "___W_write_" in place of "___R_read_".
struct TransferRecordRow {
    LONG index = 0;   // relative to the block's first index
    LONG length = 0;  // bytes; the sum of the elements' bytes
    LONG readId = 0;
    std::string_view readName{};  // "___R_read_" + block prefix + record name
    Saved readSaved = Saved::kYes;
    LONG writeId = kNoWriteRecord;
    Saved writeSaved = Saved::kYes;
    std::span<const ElementEntry> elements{};
};

// ---------------------------------------------------------------- blocks

// A run of ids in catalogue order: first to last ascending (first == last for one id).
struct IdRun {
    LONG first = 0;
    LONG last = 0;
};

// Block classes of the block address b(class,instance).
inline constexpr LONG kBlockClassPhysical = 0;
inline constexpr LONG kBlockClassTransducer = 1;
inline constexpr LONG kBlockClassFunction = 2;

// Everything the catalogue build needs of one block.
struct BlockTable {
    LONG blockClass = 0;
    LONG instance = 0;
    std::span<const TransferRecordRow> records{};
    std::span<const ParameterRow> parameters{};
    // The block's records (parameters and transfer records) in catalogue order; where a
    // block stands in two places of the catalogue, the build takes each place's ids from
    // these runs in their order.
    std::span<const IdRun> order{};
};

// The five blocks, defined by the catalogue's data files.
BlockTable PhysicalBlockTable();     // b(0,1), prefix phys_
BlockTable Transducer1BlockTable();  // b(1,1), prefix trans1_
BlockTable Transducer2BlockTable();  // b(1,2), prefix trans2_
BlockTable AnalogInput1BlockTable(); // b(2,1), prefix func1_
BlockTable AnalogInput2BlockTable(); // b(2,2), prefix func2_

// ---------------------------------------------------------------- lists filled at the end

// The lists the DTM fills at the end of its final construction and walks later:
// transfer lists, the unit-parameter list with its previous units, and the
// configured-channel table. Members of the DTM object.
struct CatalogueLists {
    std::vector<ULONG> readList;
    std::vector<ULONG> writeList;
    std::vector<ULONG> onlineUploadList;
    LONG configuredChannelCount = 0;
    std::vector<ULONG> channelModuleIndexes;
    std::vector<std::u16string> channelNames;
    std::vector<std::u16string> channelDocuments;
    std::vector<ULONG> unitParameters;
    std::vector<USHORT> previousUnits;
};

// Fills the lists in their order (read, write, online upload, channel count, module
// indexes, channel names, channel documents, unit parameters, previous units), each by
// appending. Defined with the lists in transfer_lists.cpp.
void FillCatalogueLists(CatalogueLists* lists);

// The hook function of a device rule; null for AfterStoreRule::kNone.
ParameterHook AfterStoreHook(AfterStoreRule rule);

}  // namespace k7140
