// Reading a parameter's address expression: where its DP-V1 record lives (read or write
// form, slot or block location, index, length), which records carry a carried parameter, and
// how the record's bytes split into elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"

namespace k7140 {

// The expression cut into pieces, each up to the next cutting character, skipping cutting
// characters in front of it; the character that ends a piece is used up with it.
class ExpressionPieces {
public:
    explicit ExpressionPieces(std::u16string_view text) : rest_(text) {}
    // The next piece up to cut; none when only cutting characters (or nothing) are left.
    std::optional<std::u16string_view> Next(char16_t cut);
    std::u16string_view Rest() const { return rest_; }

private:
    std::u16string_view rest_;
};

// A leading decimal number as the runtime reads one: white space and a sign, then digits up
// to the first other character; 0 without digits; out-of-range values held at the limit.
LONG ReadDecimal(std::u16string_view text);

enum class RecordDirection { Read, Write };

struct RecordAddress {
    bool blockLocation = false;  // "b(class,instance)" rather than "s(slot)"
    BYTE slot = 0;
    BYTE blockClass = 0;
    LONG instance = 0;
    BYTE index = 0;  // relative to the block's first index with a block location
    LONG length = 0;
};

// The read ("rs"/"rb") or write ("ws"/"wb") form of a record address; E_FAIL when a piece is
// missing or lacks its letters. Slot, class and index keep their low 8 bits.
HRESULT ParseRecordAddress(std::u16string_view expression, RecordDirection direction, RecordAddress* address);

// The id of the read ("r(...)") or write ("w(...)") record a carried address names; the last
// one named wins. E_FAIL when it names none, E_POINTER for a null id.
HRESULT GetReadRecordId(std::u16string_view expression, LONG* id);
HRESULT GetWriteRecordId(std::u16string_view expression, LONG* id);

// The element list of a record address, as four parallel hexadecimal texts: ids, sizes and
// masks of 8 digits a element, constants of 2 ("vs" elements have the mask FFFFFFFF; a
// filler "n<k>" has id 0 and constant k).
struct ElementListText {
    unsigned count = 0;
    std::u16string ids;
    std::u16string sizes;
    std::u16string constants;
    std::u16string masks;
};
// E_FAIL when the expression has no "vs" or "vb" list, E_POINTER for a null out.
HRESULT ParseValueList(std::u16string_view expression, ElementListText* list);

struct RecordElement {
    ULONG id = 0;  // 0 for a filler
    ULONG size = 0;
    BYTE constant = 0;
    ULONG mask = 0xFFFFFFFF;
};
// The four texts decoded; E_UNEXPECTED when one holds fewer than count entries.
HRESULT DecodeElementList(const ElementListText& list, std::vector<RecordElement>* elements);

}  // namespace k7140
