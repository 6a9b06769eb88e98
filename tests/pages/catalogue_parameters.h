// The real catalogue's parameters as the page tests look at them, kept apart from the data
// set's headers (whose names the page framework's headers also use).
#pragma once

#include <string>

#include "platform/automation/variant.h"

namespace k7140::test {

struct CatalogueParameter {
    std::u16string name;
    VARTYPE vartype;
    USHORT valueKind;  // 0 plain, 1 enumeration, 2 bit enumeration
    DWORD stateFlags;
    bool readRecord;  // a whole DP-V1 read record ("___R_read_", flag 0x40)
};

// Null for an id the catalogue does not have.
const CatalogueParameter* FindCatalogueParameter(LONG id);

}  // namespace k7140::test
