// A process channel's values as a PARAMETERS document (the DTM's plain parameter text): the
// channel parameter document (id 1, VT_BSTR), the module index (id 2, VT_I4) and the value
// (id 3, VT_UI4). The DTM carries it inside its channel collection and hands it back.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

namespace frame {

struct ChannelValues {
    std::u16string document;  // the FDT channel parameter document
    bool hasDocument = false;
    LONG moduleIndex = -1;    // no module
    ULONG value = 0;
};

// The bare document, without an XML declaration.
std::u16string WriteChannelParameters(const ChannelValues& values);
// Takes the values the document names into *values; a text that does not load as a
// PARAMETERS document, or a value that does not read as its type, is refused with E_FAIL
// and changes nothing.
HRESULT ReadChannelParameters(std::u16string_view text, ChannelValues* values);

}  // namespace frame
