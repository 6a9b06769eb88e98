/*
 * Describes the DTM's internal records in one constant table and adds a single record by id. The
 * row's adder field chooses one of four adders. ArgsOf turns the row into the argument struct that
 * adder takes, copying each DefaultValue cell as a number or as a text to match that field's type.
 * The bus configuration text and the default module list are also exposed as views for other code.
 */
#include "catalogue/internal_records.h"

#include <string>
#include <type_traits>

namespace k7140 {

namespace {

// The value of record 101, kept as text; it is also exposed as kBusConfigurationHex.
constexpr char kBusConfigurationText[] = "00240000000000000000000000000000000C000000000000000000000004949400020002";

// Two "Analog Input (AI) short" modules with a value and a status channel each.
constexpr char kModuleConfigText[] =
        "<ModuleList> "
        "\t<Module moduleId=\"2\" name=\"Analog Input (AI) short\" \t\t\tslot=\"0\" config=\"94\" usrPrm=\"\"> "
        "\t\t<ChannelList> "
        "\t\t\t<DPChannel tag=\"AI_IN_Value\" dataType=\"float\" signalType=\"input\"> "
        "\t\t\t\t<DpAddress bitPosition=\"0\" bitLength=\"32\"/>\t\t\t</DPChannel> "
        "\t\t\t<DPChannel tag=\"AI_IN_Status\" dataType=\"byte\" signalType=\"input\"> "
        "\t\t\t\t<DpAddress bitPosition=\"32\" bitLength=\"8\"/>\t\t\t</DPChannel> "
        "\t\t</ChannelList> "
        "\t</Module> "
        "\t<Module moduleId=\"2\" name=\"Analog Input (AI) short\" \t\t\tslot=\"1\" config=\"94\" usrPrm=\"\"> "
        "\t\t<ChannelList> "
        "\t\t\t<DPChannel tag=\"AI_IN_Value\" dataType=\"float\" signalType=\"input\"> "
        "\t\t\t\t<DpAddress bitPosition=\"0\" bitLength=\"32\"/>\t\t\t</DPChannel> "
        "\t\t\t<DPChannel tag=\"AI_IN_Status\" dataType=\"byte\" signalType=\"input\"> "
        "\t\t\t\t<DpAddress bitPosition=\"32\" bitLength=\"8\"/>\t\t\t</DPChannel> "
        "\t\t</ChannelList> "
        "\t</Module> "
        "</ModuleList>";

// Shared state flags of the rows added through the internal adders. Rows 1062 and 1063 carry their
// own flags instead.
constexpr DWORD kInternalFlags = 0x71;

using enum InternalAdder;

// The rows are not in id order (3 comes before 2). Lookup goes by id, so the order matters only to
// callers of InternalRecordRows.
constexpr InternalRecordRow kInternalRecords[] = {
    // id, name, adder, VARTYPE, minimum, maximum, value, default, flags, saved, export
    {1, "Tag", kInternalText, VT_BSTR, "", "", "Norvel K71.40 DTM", "", kInternalFlags, 1, 0},
    {3, "Station Address", kInternalNumber, VT_UI1, 0, 126, 0, 0, kInternalFlags, 1, 0},
    {2, "Api", kInternalNumber, VT_UI1, 0, 255, 0, 0, kInternalFlags, 1, 0},
    {101, "busConfiguration", kInternalText, VT_ARRAY | VT_UI1, "", "", kBusConfigurationText, "", kInternalFlags, 0, 0},
    {102, "GsdFileName", kInternalText, VT_BSTR, "", "", "", "", kInternalFlags, 1, 0},
    {103, "ModuleConfig", kInternalText, VT_BSTR, "", "", kModuleConfigText, "", kInternalFlags, 1, 0},
    {1062, "OCX_ProfilNum_yt", kNumber, VT_I2, 0, 0, 0, 0, 0x10, 1, 1},
    {1063, "OCX_UserSettings_yt", kText, VT_BSTR, "1000", "1000", "", "", 0x31, 1, 1},
    {1104, "OnlineParamIsOpen", kInternalNumber, VT_BOOL, 0, 0, 0, 0, kInternalFlags, 0, 0},
};

// A cell of the table as the adder's value argument: the number or the text.
double Cell(const DefaultValue& cell, double) { return cell.number; }
// The unnamed second parameter only picks the overload. Passing args.minimum, for example, selects
// the number or the text cell to fit that field's type, so one ArgsOf serves both number and text
// adders.
std::string_view Cell(const DefaultValue& cell, std::string_view) { return cell.text; }

// The adder's arguments from a row; the internal adders' numeric address is "none".
template <class Args>
Args ArgsOf(const InternalRecordRow& row)
{
    Args args;
    args.kind = kKindInternal;
    args.id = row.id;
    // Only argument structs whose address is a ULONG get kNoAddress; the others keep their
    // default-constructed address.
    if constexpr (std::is_same_v<decltype(args.address), ULONG>)
        args.address = kNoAddress;
    args.name = row.name;
    args.vartype = row.vartype;
    // A text row such as 1063 passes its texts "1000" as minimum and maximum, while number rows
    // pass numbers.
    args.minimum = Cell(row.minimum, args.minimum);
    args.maximum = Cell(row.maximum, args.maximum);
    args.defaultValue = Cell(row.defaultValue, args.defaultValue);
    args.value = Cell(row.value, args.value);
    args.savedWithDataSet = row.savedWithDataSet;
    args.stateFlags = row.stateFlags;
    args.exportKind = row.exportKind;
    return args;
}

}  // namespace

// Both views point at arrays with static storage, so they stay valid for the whole program.
const std::string_view kBusConfigurationHex = kBusConfigurationText;
const std::string_view kDefaultModuleConfig = kModuleConfigText;

std::span<const InternalRecordRow> InternalRecordRows()
{
    return kInternalRecords;
}

void AddInternalRecord(DataSet* dataSet, LONG id, const CatalogueReporter& report)
{
    for (const InternalRecordRow& row : kInternalRecords) {
        if (row.id != id)
            continue;
        // Each of the four adder values has a case. The return after the switch stops at the first
        // row with the id, and an unknown id adds nothing.
        switch (row.adder) {
        case kInternalText: AddInternalTextParameter(dataSet, ArgsOf<InternalTextParameterArgs>(row), report); break;
        case kInternalNumber:
            AddInternalNumberParameter(dataSet, ArgsOf<InternalNumberParameterArgs>(row), report);
            break;
        case kNumber: AddNumberParameter(dataSet, ArgsOf<NumberParameterArgs>(row), report); break;
        case kText: AddTextParameter(dataSet, ArgsOf<TextParameterArgs>(row), report); break;
        }
        return;
    }
}

}  // namespace k7140
