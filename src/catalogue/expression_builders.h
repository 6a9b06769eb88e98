// Builders of address expressions and relation expressions.
//
// Address expression grammar:
//   record address   "d" ("r"|"w") location "i(" index ")" "l(" length ")" element-list
//                    location: "b(" class "," instance ")" or "s(" slot ")"
//                    element-list: "vs(" id "," bytes {"," id "," bytes} ")"
//   carried address  "v" "r(" read record id ")" ["w(" write record id ")"]
//   empty text       no place in the device
// Relation expression: "relation(" number {"," number} ")", pairs of action code and target.
//
// Each builder answers its own string, so a text stays valid however the calls nest.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/com/wintypes.h"

namespace k7140 {

// "%u,%d": one element of an element list.
std::string FormatElementEntry(ULONG id, LONG bytes);
// "b(%d,%d)": block addressing.
std::string FormatBlockLocation(LONG blockClass, LONG instance);
// name "(" entries joined by "," ")"; no entries give name "()".
std::string FormatElementList(std::string_view listName, std::span<const std::string> entries);
// "r%si(%d)l(%d)%s" and "w%si(%d)l(%d)%s".
std::string FormatReadRecordAddress(std::string_view location, LONG index, LONG length, std::string_view elementList);
std::string FormatWriteRecordAddress(std::string_view location, LONG index, LONG length, std::string_view elementList);
// "d%s".
std::string FormatDirectAddress(std::string_view recordAddress);
// "r(%u)" and "w(%u)".
std::string FormatReadRecordReference(ULONG readRecordId);
std::string FormatWriteRecordReference(ULONG writeRecordId);
// "v%s%s": the read reference and the write reference (or an empty text).
std::string FormatCarriedAddress(std::string_view readReference, std::string_view writeReference);
// "relation(" numbers joined by "," ")".
std::string FormatRelationExpression(std::span<const UINT> numbers);

}  // namespace k7140
