// The record adders: each takes one record's description in the plain form the catalogue
// writes it in (UTF-8 texts, numbers as doubles, enumerations as entry lists), converts it
// into a ParameterRecord, marks the record when a value does not convert or lies outside
// its range, and appends it to the data set.
//
// The arguments travel in a struct whose members stand in the adder's argument order, so
// a call reads like the catalogue row it comes from:
//
//   AddNumberParameter(&dataSet, {.kind = kKindDevice, .id = 474, .address = "vr(475)w(476)", ...});
//
// Flags the adders add to the given state flags (kFlagNotAvailable, kFlagInvalid):
//   0x08  numbers: a value failed to convert, or minimum > maximum;  texts: a text failed
//   0x04  numbers only, when 0x08 does not apply: minimum < maximum and the default or the
//         value lies outside [minimum, maximum]. minimum == maximum means no range.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_rows.h"
#include "dataset/data_set.h"
#include "dataset/parameter_record.h"
#include "dataset/state_flags.h"

namespace k7140 {

// A diagnostic text for the DTM's reporter (already formatted; never a format itself).
using CatalogueReporter = std::function<void(const std::u16string& text)>;

// The address of a DTM-internal parameter: none.
inline constexpr ULONG kNoAddress = 0xFFFFFFFF;

// Enumerations: default and value are enumeration values; minimum and maximum stay empty.
struct EnumParameterArgs {
    LONG kind = kKindDevice;
    LONG id = 0;
    std::string_view address{};
    std::string_view name{};
    LONG nameStringId = 0;
    VARTYPE vartype = VT_EMPTY;
    USHORT valueKind = kValueEnumeration;
    EnumerationEntries enumeration{};
    ULONG defaultValue = 0;
    ULONG value = 0;
    LONG savedWithDataSet = 1;
    DWORD stateFlags = 0;
    LONG requiredUserLevel = 1;
    LONG spareNumber = 0;
    std::string_view groupPath{};
    LONG exportKind = 0;
    std::string_view description{};
    const char* unit = nullptr;      // unit text; null for none
    const char* relation = nullptr;  // relation expression; null for none
    ParameterHooks hooks{};
};

// Numbers (Value double) and texts (Value std::string_view; hexadecimal byte arrays for
// VT_ARRAY|VT_UI1): the same arguments, the four values given as numbers or as texts.
// Address is a text, or a number for DTM-internal records; unit is a text (null for none)
// or the id of the record holding the unit code (0 for none).
template <class Address, class Value, class Unit>
struct ValueArgs {
    LONG kind = kKindDevice;
    LONG id = 0;
    Address address{};
    std::string_view name{};
    LONG nameStringId = 0;
    VARTYPE vartype = VT_EMPTY;
    Value minimum{};
    Value maximum{};
    Value defaultValue{};
    Value value{};
    LONG savedWithDataSet = 1;
    DWORD stateFlags = 0;
    LONG requiredUserLevel = 1;
    LONG spareNumber = 0;
    std::string_view groupPath{};
    LONG exportKind = 0;
    std::string_view description{};
    USHORT valueKind = kValuePlain;
    EnumerationEntries enumeration{};
    Unit unit{};
    const char* relation = nullptr;
    ParameterHooks hooks{};
};

using NumberParameterArgs = ValueArgs<std::string_view, double, const char*>;
using NumberParameterWithUnitIdArgs = ValueArgs<std::string_view, double, LONG>;
using InternalNumberParameterArgs = ValueArgs<ULONG, double, LONG>;
using TextParameterArgs = ValueArgs<std::string_view, std::string_view, const char*>;
using TextParameterWithUnitIdArgs = ValueArgs<std::string_view, std::string_view, LONG>;
using InternalTextParameterArgs = ValueArgs<ULONG, std::string_view, LONG>;

// The seven adders. A null data set builds the record and drops it; a record whose id is
// present already is dropped by the data set. `report` receives the diagnostic of an
// address that cannot be converted ("Init parameter %s: address change type returns %d").
void AddEnumParameter(DataSet* dataSet, const EnumParameterArgs& args, const CatalogueReporter& report = {});
void AddNumberParameter(DataSet* dataSet, const NumberParameterArgs& args, const CatalogueReporter& report = {});
void AddTextParameter(DataSet* dataSet, const TextParameterArgs& args, const CatalogueReporter& report = {});
void AddNumberParameterWithUnitId(DataSet* dataSet, const NumberParameterWithUnitIdArgs& args,
                                  const CatalogueReporter& report = {});
void AddTextParameterWithUnitId(DataSet* dataSet, const TextParameterWithUnitIdArgs& args,
                                const CatalogueReporter& report = {});
void AddInternalNumberParameter(DataSet* dataSet, const InternalNumberParameterArgs& args,
                                const CatalogueReporter& report = {});
void AddInternalTextParameter(DataSet* dataSet, const InternalTextParameterArgs& args,
                              const CatalogueReporter& report = {});

// A double as a VARIANT of `vartype` (through VT_R8 and ConvertVariantType). False,
// with *out empty, when the conversion fails or does not give exactly `vartype`.
bool DoubleToVariant(double number, VARTYPE vartype, VARIANT* out);
// A text as a VARIANT of `vartype`. VT_ARRAY|VT_UI1: an even number of hexadecimal digits,
// two per byte (empty text: no bytes); any other type through VT_BSTR and
// ConvertVariantType (so an empty text is 0 for a number). False, with *out empty, on
// failure. *out is cleared first.
bool TextToVariant(std::string_view text, VARTYPE vartype, VARIANT* out);

}  // namespace k7140
