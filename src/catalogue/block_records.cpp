#include "catalogue/block_records.h"

#include <algorithm>
#include <vector>

#include "catalogue/expression_builders.h"

namespace k7140 {

namespace {

// The state flags a record of a block starts with.
constexpr DWORD kReadWriteParameterFlags = kFlagEditable | kFlagDeviceReadable | kFlagDeviceWritable;  // 0x31
constexpr DWORD kReadOnlyParameterFlags = kFlagDeviceReadable;                                        // 0x10
constexpr DWORD kReadRecordFlags = kFlagDeviceReadable | kFlagTransferRecord;                        // 0x50
constexpr DWORD kWriteRecordFlags = kFlagEditable | kFlagDeviceWritable | kFlagTransferRecord;       // 0x61

constexpr std::string_view kReadPrefix = "___R_read_";
constexpr std::string_view kWritePrefix = "___W_write_";

// What an id of the block stands for.
struct BlockEntry {
    const ParameterRow* parameter = nullptr;
    const TransferRecordRow* record = nullptr;
    bool write = false;
};

// The block's ids with what they stand for, and the carrying record of each parameter.
class BlockIndex {
public:
    explicit BlockIndex(const BlockTable& block)
    {
        for (const ParameterRow& row : block.parameters)
            entries_.push_back({row.id, {&row, nullptr, false}});
        for (const TransferRecordRow& row : block.records) {
            entries_.push_back({row.readId, {nullptr, &row, false}});
            if (row.writeId != kNoWriteRecord)
                entries_.push_back({row.writeId, {nullptr, &row, true}});
            for (const ElementEntry& element : row.elements)
                carriers_.push_back({element.id, &row});
        }
        auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(entries_.begin(), entries_.end(), byId);
        std::stable_sort(carriers_.begin(), carriers_.end(), byId);
    }

    // The first record whose element list holds the parameter, or null.
    const TransferRecordRow* Carrier(LONG parameterId) const
    {
        auto found = std::lower_bound(carriers_.begin(), carriers_.end(), parameterId,
                                      [](const auto& entry, LONG key) { return entry.first < key; });
        return found != carriers_.end() && found->first == parameterId ? found->second : nullptr;
    }

    const BlockEntry* Find(LONG id) const
    {
        auto found = std::lower_bound(entries_.begin(), entries_.end(), id,
                                      [](const auto& entry, LONG key) { return entry.first < key; });
        return found != entries_.end() && found->first == id ? &found->second : nullptr;
    }

    std::vector<LONG> AscendingIds() const
    {
        std::vector<LONG> ids;
        for (const auto& entry : entries_)
            ids.push_back(entry.first);
        return ids;
    }

private:
    std::vector<std::pair<LONG, BlockEntry>> entries_;
    std::vector<std::pair<LONG, const TransferRecordRow*>> carriers_;
};

std::string CarriedAddressOf(const TransferRecordRow* row)
{
    if (row == nullptr)
        return {};
    const std::string writeReference =
        row->writeId == kNoWriteRecord ? std::string() : FormatWriteRecordReference(static_cast<ULONG>(row->writeId));
    return FormatCarriedAddress(FormatReadRecordReference(static_cast<ULONG>(row->readId)), writeReference);
}

bool InPlace(std::span<const IdRun> place, LONG id)
{
    return std::any_of(place.begin(), place.end(), [id](const IdRun& run) { return id >= run.first && id <= run.last; });
}

std::string ElementList(const TransferRecordRow& row)
{
    std::vector<std::string> entries;
    entries.reserve(row.elements.size());
    for (const ElementEntry& element : row.elements)
        entries.push_back(FormatElementEntry(static_cast<ULONG>(element.id), element.bytes));
    return FormatElementList("vs", entries);
}

// "d" r|w "b(" class "," instance ")" "i(" index ")" "l(" length ")" "vs(" elements ")".
std::string RecordAddress(const BlockTable& block, const TransferRecordRow& row, bool write)
{
    const std::string location = FormatBlockLocation(block.blockClass, block.instance);
    const std::string elements = ElementList(row);
    return FormatDirectAddress(write ? FormatWriteRecordAddress(location, row.index, row.length, elements)
                                     : FormatReadRecordAddress(location, row.index, row.length, elements));
}

std::string WriteRecordName(const TransferRecordRow& row)
{
    std::string_view rest = row.readName;
    if (rest.starts_with(kReadPrefix))
        rest.remove_prefix(kReadPrefix.size());
    std::string name(kWritePrefix);
    name.append(rest);
    return name;
}

std::string RelationText(RelationColumn relation)
{
    std::vector<UINT> numbers;
    for (const RelationGroup& group : relation)
        for (UINT target : group.targets) {
            numbers.push_back(group.code);
            numbers.push_back(target);
        }
    return numbers.empty() ? std::string() : FormatRelationExpression(numbers);
}

void AddParameter(DataSet* dataSet, const BlockIndex& index, const ParameterRow& row, const CatalogueReporter& report)
{
    const std::string address = CarriedAddressOf(index.Carrier(row.id));
    const std::string relation = RelationText(row.relation);
    const char* relationText = relation.empty() ? nullptr : relation.c_str();
    const bool writable = row.access == Access::kReadWrite || row.access == Access::kReadWriteNotSaved;
    const bool saved = row.access == Access::kRead || row.access == Access::kReadWrite;
    ParameterHooks hooks;
    hooks.afterStore = AfterStoreHook(row.afterStore);

    auto fill = [&](auto& args) {
        args.kind = kKindDevice;
        args.id = row.id;
        args.address = address;
        args.name = row.name;
        args.vartype = row.type;
        args.savedWithDataSet = saved ? 1 : 0;
        args.stateFlags = writable ? kReadWriteParameterFlags : kReadOnlyParameterFlags;
        args.exportKind = 1;
        args.relation = relationText;
        args.hooks = hooks;
    };

    if (row.values.kind != kValuePlain) {
        EnumParameterArgs args;
        fill(args);
        args.valueKind = row.values.kind;
        args.enumeration = row.values.entries;
        // Enumeration values are unsigned 32-bit patterns; a negative number keeps its bits.
        const double number = row.defaultValue.number;
        args.defaultValue = args.value =
            number < 0 ? static_cast<ULONG>(static_cast<LONG>(number)) : static_cast<ULONG>(number);
        args.unit = row.unit.text;
        AddEnumParameter(dataSet, args, report);
    } else if (row.type == VT_BSTR) {
        const std::string length = row.range.length == 0 ? std::string() : std::to_string(row.range.length);
        TextParameterArgs args;
        fill(args);
        args.minimum = args.maximum = length;
        args.defaultValue = args.value = row.defaultValue.text;
        args.unit = row.unit.text;
        AddTextParameter(dataSet, args, report);
    } else {
        auto addNumber = [&](auto args, auto unit, auto adder) {
            fill(args);
            args.minimum = row.range.minimum;
            args.maximum = row.range.maximum;
            args.defaultValue = args.value = row.defaultValue.number;
            args.unit = unit;
            adder(dataSet, args, report);
        };
        if (row.unit.unitId != 0)
            addNumber(NumberParameterWithUnitIdArgs{}, row.unit.unitId, AddNumberParameterWithUnitId);
        else
            addNumber(NumberParameterArgs{}, row.unit.text, AddNumberParameter);
    }
}

void AddTransferRecord(DataSet* dataSet, const BlockTable& block, const TransferRecordRow& row, bool write,
                       const CatalogueReporter& report)
{
    const std::string address = RecordAddress(block, row, write);
    const std::string writeName = write ? WriteRecordName(row) : std::string();
    TextParameterWithUnitIdArgs args;
    args.kind = kKindDevice;
    args.id = write ? row.writeId : row.readId;
    args.address = address;
    args.name = write ? std::string_view(writeName) : row.readName;
    args.vartype = VT_ARRAY | VT_UI1;
    args.defaultValue = args.value = "00";
    args.savedWithDataSet = (write ? row.writeSaved : row.readSaved) == Saved::kYes ? 1 : 0;
    args.stateFlags = write ? kWriteRecordFlags : kReadRecordFlags;
    args.exportKind = 0;
    AddTextParameterWithUnitId(dataSet, args, report);
}

}  // namespace

void AddBlockRecords(DataSet* dataSet, const BlockTable& block, std::span<const IdRun> place,
                     const CatalogueReporter& report)
{
    const BlockIndex index(block);
    auto add = [&](LONG id) {
        if (!InPlace(place, id))
            return;
        const BlockEntry* entry = index.Find(id);
        if (entry == nullptr)
            return;
        if (entry->parameter != nullptr)
            AddParameter(dataSet, index, *entry->parameter, report);
        else
            AddTransferRecord(dataSet, block, *entry->record, entry->write, report);
    };
    if (block.order.empty()) {
        for (LONG id : index.AscendingIds())
            add(id);
        return;
    }
    for (const IdRun& run : block.order)
        for (LONG id = run.first; id <= run.last; ++id)
            add(id);
}

}  // namespace k7140
