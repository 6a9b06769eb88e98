#include "catalogue/internal_records.h"

#include <string>

namespace k7140 {

namespace {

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

constexpr DWORD kInternalFlags = 0x71;

using enum InternalAdder;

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

template <class Args>
Args CommonArgs(const InternalRecordRow& row)
{
    Args args;
    args.kind = kKindInternal;
    args.id = row.id;
    args.name = row.name;
    args.vartype = row.vartype;
    args.savedWithDataSet = row.savedWithDataSet;
    args.stateFlags = row.stateFlags;
    args.exportKind = row.exportKind;
    return args;
}

template <class Args>
Args NumberArgsOf(const InternalRecordRow& row)
{
    auto args = CommonArgs<Args>(row);
    args.minimum = row.minimum.number;
    args.maximum = row.maximum.number;
    args.defaultValue = row.defaultValue.number;
    args.value = row.value.number;
    return args;
}

template <class Args>
Args TextArgsOf(const InternalRecordRow& row)
{
    auto args = CommonArgs<Args>(row);
    args.minimum = row.minimum.text;
    args.maximum = row.maximum.text;
    args.defaultValue = row.defaultValue.text;
    args.value = row.value.text;
    return args;
}

}  // namespace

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
        switch (row.adder) {
        case kInternalText: {
            auto args = TextArgsOf<InternalTextParameterArgs>(row);
            args.address = kNoAddress;
            AddInternalTextParameter(dataSet, args, report);
            break;
        }
        case kInternalNumber: {
            auto args = NumberArgsOf<InternalNumberParameterArgs>(row);
            args.address = kNoAddress;
            AddInternalNumberParameter(dataSet, args, report);
            break;
        }
        case kNumber: AddNumberParameter(dataSet, NumberArgsOf<NumberParameterArgs>(row), report); break;
        case kText: AddTextParameter(dataSet, TextArgsOf<TextParameterArgs>(row), report); break;
        }
        return;
    }
}

}  // namespace k7140
