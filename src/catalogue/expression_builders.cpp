#include "catalogue/expression_builders.h"

namespace k7140 {

namespace {

std::string Joined(std::string text, std::span<const std::string> items)
{
    text += '(';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
            text += ',';
        text += items[i];
    }
    text += ')';
    return text;
}

std::string RecordAddress(char direction, std::string_view location, LONG index, LONG length,
                          std::string_view elementList)
{
    std::string text(1, direction);
    text += location;
    text += "i(" + std::to_string(index) + ")l(" + std::to_string(length) + ")";
    text += elementList;
    return text;
}

}  // namespace

std::string FormatElementEntry(ULONG id, LONG bytes)
{
    return std::to_string(id) + "," + std::to_string(bytes);
}

std::string FormatBlockLocation(LONG blockClass, LONG instance)
{
    return "b(" + std::to_string(blockClass) + "," + std::to_string(instance) + ")";
}

std::string FormatElementList(std::string_view listName, std::span<const std::string> entries)
{
    return Joined(std::string(listName), entries);
}

std::string FormatReadRecordAddress(std::string_view location, LONG index, LONG length, std::string_view elementList)
{
    return RecordAddress('r', location, index, length, elementList);
}

std::string FormatWriteRecordAddress(std::string_view location, LONG index, LONG length, std::string_view elementList)
{
    return RecordAddress('w', location, index, length, elementList);
}

std::string FormatDirectAddress(std::string_view recordAddress)
{
    return "d" + std::string(recordAddress);
}

std::string FormatReadRecordReference(ULONG readRecordId)
{
    return "r(" + std::to_string(readRecordId) + ")";
}

std::string FormatWriteRecordReference(ULONG writeRecordId)
{
    return "w(" + std::to_string(writeRecordId) + ")";
}

std::string FormatCarriedAddress(std::string_view readReference, std::string_view writeReference)
{
    std::string text = "v";
    text += readReference;
    text += writeReference;
    return text;
}

std::string FormatRelationExpression(std::span<const UINT> numbers)
{
    std::string text = "relation(";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i != 0)
            text += ',';
        text += std::to_string(numbers[i]);
    }
    text += ')';
    return text;
}

}  // namespace k7140
