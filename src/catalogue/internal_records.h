// The DTM's own records: tag, bus address and configuration, module configuration, the
// trend chart's settings and the open state of the online parameterization view.
#pragma once

#include <span>
#include <string_view>

#include "catalogue/catalogue_rows.h"
#include "catalogue/record_adders.h"

namespace k7140 {

// The adder an internal record is built with; the first two carry the address 0xFFFFFFFF,
// the others an empty address text.
enum class InternalAdder : BYTE { kInternalText, kInternalNumber, kNumber, kText };

// One row: id | name | adder | VARTYPE | range | value (default) | state flags | saved | export kind.
// Texts and numbers share the DefaultValue cell of the block rows.
struct InternalRecordRow {
    LONG id = 0;
    std::string_view name{};
    InternalAdder adder = InternalAdder::kInternalText;
    VARTYPE vartype = VT_EMPTY;
    DefaultValue minimum{};
    DefaultValue maximum{};
    DefaultValue value{};
    DefaultValue defaultValue{};
    DWORD stateFlags = 0;
    LONG savedWithDataSet = 1;
    LONG exportKind = 0;
};

std::span<const InternalRecordRow> InternalRecordRows();

// The bus configuration's 36 bytes as hexadecimal text, and the default module list.
extern const std::string_view kBusConfigurationHex;
extern const std::string_view kDefaultModuleConfig;

// Adds the internal record with that id (nothing for an id that is not one).
void AddInternalRecord(DataSet* dataSet, LONG id, const CatalogueReporter& report);

}  // namespace k7140
