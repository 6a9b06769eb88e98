/*
 * Builds address and relation expression texts by appending fixed tokens and decimal numbers to a
 * new string. The builders nest: element entries feed FormatElementList, and a block location plus
 * an element list feed a read or write record address. FormatDirectAddress puts "d" in front of a
 * record address, and record references combine into a carried address. Each builder returns its
 * own std::string, so the caller owns every result.
 */
#include "catalogue/expression_builders.h"

namespace k7140 {

namespace {

// name "(" the items joined by "," ")".
template <class Item, class ToText>
std::string Listed(std::string text, std::span<const Item> items, ToText toText)
{
    text += '(';
    // No separator comes before the first item. Entries "317,32" and "318,4" under "vs" give
    // "vs(317,32,318,4)", and an empty span gives "vs()".
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
            text += ',';
        text += toText(items[i]);
    }
    text += ')';
    return text;
}

// Appends the pieces in order (one growing string: no temporaries joined by +).
template <class... Pieces>
std::string Concat(const Pieces&... pieces)
{
    // Each piece must be something std::string::append accepts; the pieces are appended left to
    // right by the fold.
    std::string text;
    (text.append(pieces), ...);
    return text;
}

std::string RecordAddress(std::string_view direction, std::string_view location, LONG index, LONG length,
                          std::string_view elementList)
{
    // Example: direction "r", location "b(0,1)", index 2, length 32 and list "vs(317,32)" give
    // "rb(0,1)i(2)l(32)vs(317,32)".
    return Concat(direction, location, std::string_view("i("), std::to_string(index), std::string_view(")l("),
                  std::to_string(length), std::string_view(")"), elementList);
}

}  // namespace

std::string FormatElementEntry(ULONG id, LONG bytes)
{
    return Concat(std::to_string(id), std::string_view(","), std::to_string(bytes));
}

std::string FormatBlockLocation(LONG blockClass, LONG instance)
{
    return Concat(std::string_view("b("), std::to_string(blockClass), std::string_view(","), std::to_string(instance),
                  std::string_view(")"));
}

std::string FormatElementList(std::string_view listName, std::span<const std::string> entries)
{
    // The lambda returns a reference, so each entry is appended straight from the span without an
    // extra copy.
    return Listed(std::string(listName), entries, [](const std::string& entry) -> const std::string& { return entry; });
}

std::string FormatReadRecordAddress(std::string_view location, LONG index, LONG length, std::string_view elementList)
{
    return RecordAddress("r", location, index, length, elementList);
}

std::string FormatWriteRecordAddress(std::string_view location, LONG index, LONG length, std::string_view elementList)
{
    return RecordAddress("w", location, index, length, elementList);
}

std::string FormatDirectAddress(std::string_view recordAddress)
{
    // The record address is taken whole, so "rb(0,1)i(2)l(32)vs(317,32)" becomes
    // "drb(0,1)i(2)l(32)vs(317,32)".
    return Concat(std::string_view("d"), recordAddress);
}

std::string FormatReadRecordReference(ULONG readRecordId)
{
    return Concat(std::string_view("r("), std::to_string(readRecordId), std::string_view(")"));
}

std::string FormatWriteRecordReference(ULONG writeRecordId)
{
    return Concat(std::string_view("w("), std::to_string(writeRecordId), std::string_view(")"));
}

std::string FormatCarriedAddress(std::string_view readReference, std::string_view writeReference)
{
    // Read "r(318)" with an empty write reference gives "vr(318)"; adding "w(319)" gives
    // "vr(318)w(319)".
    return Concat(std::string_view("v"), readReference, writeReference);
}

std::string FormatRelationExpression(std::span<const UINT> numbers)
{
    // Numbers print in decimal without padding, so {1,5} gives "relation(1,5)".
    return Listed("relation", numbers, [](UINT number) { return std::to_string(number); });
}

}  // namespace k7140
