#include "catalogue/record_adders.h"

#include <algorithm>
#include <string>

#include "platform/automation/bstr.h"
#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "xml/enum_list.h"
#include "xml/hex_text.h"
#include "xml/variant_convert.h"

namespace k7140 {

namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Most catalogue texts are ASCII: those are widened directly, the others decoded as UTF-8.
std::u16string WideText(std::string_view text)
{
    return IsAscii(text) ? std::u16string(text.begin(), text.end()) : Utf8ToWide(text);
}

// A text VARIANT; false when the BSTR cannot be made.
bool MakeBstrVariant(std::string_view text, VARIANT* out)
{
    VariantClear(out);
    BSTR bstr = AllocUtf8Text(text);
    if (bstr == nullptr)
        return false;
    out->vt = VT_BSTR;
    out->bstrVal = bstr;
    return true;
}

void MakeUi4Variant(ULONG number, VARIANT* out)
{
    VariantClear(out);
    out->vt = VT_UI4;
    out->ulVal = number;
}

// The enumeration entries up to the first empty one, as VT_ARRAY|VT_BSTR with lower
// bound 0; VT_EMPTY for no entries or when the array cannot be made.
void MakeEnumerationArray(EnumerationEntries entries, VARIANT* out)
{
    EnumerationListFromTexts(entries, out);
}

// The parts of a record that differ between the adders, already converted.
struct RecordParts {
    ScopedVariant address, minimum, maximum, defaultValue, value, enumTexts, unit, relation;
};

void ReportAddressFailure(const CatalogueReporter& report, std::string_view name, HRESULT hr)
{
    if (!report)
        return;
    std::u16string text = u"Init parameter ";
    text.append(Utf8ToWide(name));
    text.append(u": address change type returns ");
    text.append(Utf8ToWide(std::to_string(hr)));
    report(text);
}

void ConvertAddress(std::string_view address, std::string_view name, const CatalogueReporter& report,
                    RecordParts& parts)
{
    if (!MakeBstrVariant(address, parts.address.Receive())) {
        parts.address.Reset();
        ReportAddressFailure(report, name, E_OUTOFMEMORY);
    }
}

void ConvertAddress(ULONG address, std::string_view, const CatalogueReporter&, RecordParts& parts)
{
    MakeUi4Variant(address, parts.address.Receive());
}

void ConvertUnit(const char* unitText, RecordParts& parts)
{
    if (unitText != nullptr)
        MakeBstrVariant(unitText, parts.unit.Receive());
}

void ConvertUnit(LONG unitId, RecordParts& parts)
{
    if (unitId != 0)
        MakeUi4Variant(static_cast<ULONG>(unitId), parts.unit.Receive());
}

void ConvertRelation(const char* relation, RecordParts& parts)
{
    // No relation: VT_EMPTY, the form every reader of the field tests for.
    if (relation != nullptr)
        MakeBstrVariant(relation, parts.relation.Receive());
}

// Steps 3 to 5 of every adder: the unit, enumeration and relation VARIANTs, then the
// record from the converted parts and the plain fields, appended to the data set.
template <class Args>
void AppendRecord(DataSet* dataSet, const Args& args, DWORD stateFlags, RecordParts& parts)
{
    ConvertUnit(args.unit, parts);
    MakeEnumerationArray(args.enumeration, parts.enumTexts.Receive());
    ConvertRelation(args.relation, parts);
    ParameterRecord record(args.kind, args.id, parts.address, WideText(args.name), args.nameStringId,
                           args.vartype, parts.minimum, parts.maximum, parts.defaultValue, parts.value,
                           args.savedWithDataSet, stateFlags, args.requiredUserLevel, args.spareNumber,
                           WideText(args.groupPath), args.exportKind, WideText(args.description),
                           args.valueKind, VARIANT{}, parts.unit, parts.relation, args.hooks);
    // The enumeration array can be long (521 unit codes): hand it over instead of copying.
    record.enumTexts = parts.enumTexts.Release();
    if (dataSet != nullptr)
        dataSet->AddParameterRecord(std::move(record));
}

bool ConvertValue(double number, VARTYPE vartype, VARIANT* out)
{
    return DoubleToVariant(number, vartype, out);
}

bool ConvertValue(std::string_view text, VARTYPE vartype, VARIANT* out)
{
    return TextToVariant(text, vartype, out);
}

// The flags the check adds. Numbers: 0x08 for a value that did not convert or a minimum
// above the maximum; else, with a range (minimum < maximum), 0x04 for a default or value
// outside it. Texts: 0x08 for a text that did not convert.
template <class Address, class Unit>
DWORD CheckFlags(const ValueArgs<Address, double, Unit>& args, bool converted)
{
    if (!converted || args.minimum > args.maximum)
        return kFlagNotAvailable;
    auto outside = [&](double v) { return v < args.minimum || v > args.maximum; };
    if (args.minimum < args.maximum && (outside(args.defaultValue) || outside(args.value)))
        return kFlagInvalid;
    return 0;
}

template <class Address, class Unit>
DWORD CheckFlags(const ValueArgs<Address, std::string_view, Unit>&, bool converted)
{
    return converted ? 0 : kFlagNotAvailable;
}

// The number and text adders: the four values converted to the record's type and checked.
template <class Args>
void AddValueParameter(DataSet* dataSet, const Args& args, const CatalogueReporter& report)
{
    RecordParts parts;
    ConvertAddress(args.address, args.name, report, parts);
    bool converted = ConvertValue(args.minimum, args.vartype, parts.minimum.Receive());
    converted = ConvertValue(args.maximum, args.vartype, parts.maximum.Receive()) && converted;
    converted = ConvertValue(args.defaultValue, args.vartype, parts.defaultValue.Receive()) && converted;
    converted = ConvertValue(args.value, args.vartype, parts.value.Receive()) && converted;
    AppendRecord(dataSet, args, args.stateFlags | CheckFlags(args, converted), parts);
}

}  // namespace

bool DoubleToVariant(double number, VARTYPE vartype, VARIANT* out)
{
    VariantClear(out);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_R8;
    source.dblVal = number;
    if (FAILED(ConvertVariantType(out, &source, vartype)) || out->vt != vartype) {
        VariantClear(out);
        return false;
    }
    return true;
}

bool TextToVariant(std::string_view text, VARTYPE vartype, VARIANT* out)
{
    VariantClear(out);
    if (vartype == (VT_ARRAY | VT_UI1)) {
        const std::u16string hex = WideText(text);
        SAFEARRAY* bytes = nullptr;
        if (FAILED(HexStringToByteArray(hex.data(), static_cast<UINT>(hex.size()), &bytes)))
            return false;
        out->vt = VT_ARRAY | VT_UI1;
        out->parray = bytes;
        return true;
    }
    ScopedVariant source;
    if (!MakeBstrVariant(text, source.Receive()))
        return false;
    if (FAILED(ConvertVariantType(out, source.ptr(), vartype)) || out->vt != vartype) {
        VariantClear(out);
        return false;
    }
    return true;
}

void AddEnumParameter(DataSet* dataSet, const EnumParameterArgs& args, const CatalogueReporter& report)
{
    RecordParts parts;
    ConvertAddress(args.address, args.name, report, parts);
    MakeUi4Variant(args.defaultValue, parts.defaultValue.Receive());
    MakeUi4Variant(args.value, parts.value.Receive());
    AppendRecord(dataSet, args, args.stateFlags, parts);
}

void AddNumberParameter(DataSet* dataSet, const NumberParameterArgs& args, const CatalogueReporter& report)
{
    AddValueParameter(dataSet, args, report);
}

void AddTextParameter(DataSet* dataSet, const TextParameterArgs& args, const CatalogueReporter& report)
{
    AddValueParameter(dataSet, args, report);
}

void AddNumberParameterWithUnitId(DataSet* dataSet, const NumberParameterWithUnitIdArgs& args,
                                  const CatalogueReporter& report)
{
    AddValueParameter(dataSet, args, report);
}

void AddTextParameterWithUnitId(DataSet* dataSet, const TextParameterWithUnitIdArgs& args,
                                const CatalogueReporter& report)
{
    AddValueParameter(dataSet, args, report);
}

void AddInternalNumberParameter(DataSet* dataSet, const InternalNumberParameterArgs& args,
                                const CatalogueReporter& report)
{
    AddValueParameter(dataSet, args, report);
}

void AddInternalTextParameter(DataSet* dataSet, const InternalTextParameterArgs& args,
                              const CatalogueReporter& report)
{
    AddValueParameter(dataSet, args, report);
}

}  // namespace k7140
