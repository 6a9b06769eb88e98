#include "catalogue/enumeration_lists.h"

#include <string>
#include <vector>

#include "catalogue/manufacturer_id.h"

namespace k7140 {

namespace {

struct KnownText {
    UINT value;
    std::string_view text;
};

// A list of consecutive values whose texts are mostly generated: the entries own their
// texts, and the views handed out point into them.
class GeneratedList {
public:
    void Add(UINT value, std::string_view text)
    {
        texts_.push_back(std::to_string(value) + ";" + std::string(text));
    }
    EnumerationEntries Finish()
    {
        views_.assign(texts_.begin(), texts_.end());
        return views_;
    }

private:
    std::vector<std::string> texts_;
    std::vector<std::string_view> views_;
};

std::string_view FindText(std::span<const KnownText> known, UINT value)
{
    for (const KnownText& entry : known) {
        if (entry.value == value) {
            return entry.text;
        }
    }
    return {};
}

// Builds the entries first..last, taking the known texts and naming the others
// "<fallback> <value>"; then appends `tail` as it stands.
EnumerationEntries BuildList(GeneratedList& list, UINT first, UINT last, std::span<const KnownText> known,
                             std::string_view fallback, std::span<const KnownText> tail)
{
    for (UINT value = first; value <= last; ++value) {
        const std::string_view text = FindText(known, value);
        if (text.empty()) {
            list.Add(value, std::string(fallback) + " " + std::to_string(value));
        } else {
            list.Add(value, text);
        }
    }
    for (const KnownText& entry : tail) {
        list.Add(entry.value, entry.text);
    }
    return list.Finish();
}

constexpr KnownText kKnownManufacturers[] = {
    {1, "Acromag"},
    {2, "Allen Bradley"},
    {3, "Ametek"},
    {4, "Analog Devices"},
    {kNorvelManufacturerId, "Norvel"},
};

constexpr KnownText kManufacturerSpecialValues[] = {
    {250, "Not used"},
    {251, "None"},
    {252, "Unknown"},
    {253, "Special"},
};

constexpr KnownText kKnownUnitSymbols[] = {
    {1000, "K"},      {1001, "°C"},     {1002, "°F"},     {1003, "°R"},      {1004, "r"},
    {1005, "°"},      {1006, "'"},      {1007, "''"},     {1008, "gon"},     {1009, "rev"},
    {1010, "m"},      {1011, "km"},     {1240, "V"},      {1243, "mV"},      {1244, "µV"},
    {1281, "Ohm"},    {1284, "kOhm"},   {1342, "%"},      {1518, "kL/min"},  {1519, "kL/h"},
    {1520, "kL/d"},
};

}  // namespace

EnumerationEntries ManufacturerIdList()
{
    static GeneratedList list;
    static const EnumerationEntries entries =
        BuildList(list, 1, 113, kKnownManufacturers, "Manufacturer", kManufacturerSpecialValues);
    return entries;
}

EnumerationEntries UnitCodeList()
{
    static GeneratedList list;
    static const EnumerationEntries entries = BuildList(list, 1000, 1520, kKnownUnitSymbols, "Unit", {});
    return entries;
}

}  // namespace k7140
