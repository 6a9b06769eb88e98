// The DTM's process channels: the PROFIBUS channel parameter document of one DP channel of a
// module, and the adding of a process channel with its document and module index.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/IChannelLookup.h"

namespace k7140 {

// One DP channel of the module configuration as its channel document shows it.
struct ProcessChannelFields {
    std::u16string_view tag;
    std::u16string_view id;  // also the channel's name
    LONG number = 0;         // running number over all modules, from 0
    std::u16string_view dataType;
    std::u16string_view signalType;
    LONG bitPosition = 0;
    LONG bitLength = 0;
};

// The FDTProfibusChannelParameterSchema document; tag, data type and signal type escaped.
HRESULT FormatProcessChannelDocument(const ProcessChannelFields& fields, BSTR* document);

// "ChannelId_M" or "ChannelTag_M" with the module and channel index ("%d_C%d").
std::u16string ProcessChannelName(std::u16string_view prefix, LONG moduleIndex, LONG channelIndex);

// Adds the channel (with notification) unless it is listed, then hands its object the
// document with the value (IChannelSetup) and the module index (IChannelModule). Answers the
// last of these results; E_FAIL when lookup does not answer IChannelControl.
HRESULT AddConfiguredChannel(IChannelLookup* lookup, LONG moduleIndex, BSTR name, REFCLSID clsid, BSTR document,
                             ULONG value);

}  // namespace k7140
