// The shape of transfer records as the catalogue writes them, read back from the address
// expressions: which read and write record carry a parameter, and which parameters a
// transfer record packs.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_rows.h"

namespace k7140 {

// "v" "r(" read ")" ["w(" write ")"]: the transfer records of a parameter.
struct CarriedAddress {
    ULONG readRecord = 0;
    std::optional<ULONG> writeRecord;
};

// "d" ("r"|"w") "b(" class "," instance ")" "i(" index ")" "l(" length ")" "vs(" id "," bytes ... ")".
struct TransferRecordAddress {
    bool write = false;
    LONG blockClass = 0;
    LONG instance = 0;
    ULONG index = 0;
    ULONG length = 0;
    std::vector<ElementEntry> elements;  // the ids at the odd positions, the bytes at the even ones

    // The sum of the element sizes, which a well-formed record has as its length.
    ULONG ElementBytes() const;
};

// Numbers are unsigned decimal; anything else, or text after the end, gives nullopt.
std::optional<CarriedAddress> ParseCarriedAddress(std::u16string_view text);
std::optional<TransferRecordAddress> ParseTransferRecordAddress(std::u16string_view text);

}  // namespace k7140
