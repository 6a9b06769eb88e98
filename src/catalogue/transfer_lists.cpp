#include "catalogue/transfer_lists.h"

namespace k7140 {

std::u16string ChannelParameterDocument(const ConfiguredChannelRow& channel)
{
    // The channel values are constants of this file; nothing from outside enters the text.
    std::u16string document =
        u"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTProfibusChannelParameterSchema.xml\"      "
        u"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t<FDTChannelType>\t<fdt:VersionInformation\t  "
        u"name=\"ProcessChannel\"\t  vendor=\"Norvel\"\t/>\t</FDTChannelType>\t<FDTChannel fdt:tag=\"";
    document += channel.tag;
    document += u"\" fdt:id=\"";
    document += channel.name;
    document += u"\" \t\t\tprotectedByChannelAssignment=\"0\" number=\"";
    document += channel.number;
    document += u"\" \t\t\tfdt:dataType=\"";
    document += channel.dataType;
    document += u"\" fdt:signalType=\"input\">\t\t<DpAddress bitPosition=\"";
    document += channel.bitPosition;
    document += u"\" bitLength=\"";
    document += channel.bitLength;
    document += u"\"/>\t</FDTChannel></FDT>";
    return document;
}

void FillCatalogueLists(CatalogueLists* lists)
{
    if (lists == nullptr) {
        return;
    }
    lists->readList.insert(lists->readList.end(), std::begin(kReadList), std::end(kReadList));
    lists->writeList.insert(lists->writeList.end(), std::begin(kWriteList), std::end(kWriteList));
    lists->onlineUploadList.insert(lists->onlineUploadList.end(), std::begin(kOnlineUploadList),
                                   std::end(kOnlineUploadList));
    lists->configuredChannelCount = static_cast<LONG>(std::size(kConfiguredChannels));
    for (const ConfiguredChannelRow& channel : kConfiguredChannels) {
        lists->channelModuleIndexes.push_back(channel.moduleIndex);
        lists->channelNames.emplace_back(channel.name);
        lists->channelDocuments.push_back(ChannelParameterDocument(channel));
    }
    lists->unitParameters.insert(lists->unitParameters.end(), std::begin(kUnitParameters), std::end(kUnitParameters));
    lists->previousUnits.insert(lists->previousUnits.end(), std::size(kUnitParameters), kInitialPreviousUnit);
}

}  // namespace k7140
