#include "comm/address_expression.h"

#include <limits>

#include "comm/value_bytes.h"

namespace k7140 {
namespace {

bool Contains(std::u16string_view piece, std::u16string_view letters) { return piece.find(letters) != std::u16string_view::npos; }

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The number in the piece after the one that names the record: "r(303)" gives 303.
HRESULT GetRecordId(std::u16string_view expression, char16_t letter, LONG* id)
{
    if (id == nullptr)
        return E_POINTER;
    ExpressionPieces pieces(expression);
    bool found = false;
    while (auto piece = pieces.Next(u'(')) {
        if (piece->find(letter) == std::u16string_view::npos)
            continue;
        const auto number = pieces.Next(u')');
        if (!number)
            break;
        *id = ReadDecimal(*number);
        found = true;
    }
    return found ? S_OK : E_FAIL;
}

void AppendWord(std::u16string* text, ULONG value)
{
    const BYTE bytes[] = {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                          static_cast<BYTE>(value)};
    AppendHexBytes(text, bytes, sizeof bytes);
}

// One element's id item: a filler "n<k>" or a parameter id.
void AppendElementId(ElementListText* list, std::u16string_view item)
{
    const std::size_t filler = item.find(u'n');
    const BYTE constant = filler == std::u16string_view::npos ? 0 : static_cast<BYTE>(ReadDecimal(item.substr(filler + 1)));
    AppendWord(&list->ids, filler == std::u16string_view::npos ? static_cast<ULONG>(ReadDecimal(item)) : 0);
    AppendHexBytes(&list->constants, &constant, 1);
}

ULONG WordAt(std::u16string_view text, unsigned index)
{
    BYTE bytes[4] = {};
    HexTextToBytes(text.substr(8 * index, 8), bytes, 4);
    return (static_cast<ULONG>(bytes[0]) << 24) | (static_cast<ULONG>(bytes[1]) << 16) |
           (static_cast<ULONG>(bytes[2]) << 8) | bytes[3];
}

}  // namespace

std::optional<std::u16string_view> ExpressionPieces::Next(char16_t cut)
{
    const std::size_t start = rest_.find_first_not_of(cut);
    if (start == std::u16string_view::npos) {
        rest_ = {};
        return std::nullopt;
    }
    rest_.remove_prefix(start);
    const std::size_t end = rest_.find(cut);
    const std::u16string_view piece = rest_.substr(0, end);
    rest_.remove_prefix(end == std::u16string_view::npos ? rest_.size() : end + 1);
    return piece;
}

LONG ReadDecimal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<LONG>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i] - u'0'), kLimit);
    if (negative)
        return static_cast<LONG>(-value);
    return static_cast<LONG>(std::min(value, kLimit - 1));
}

HRESULT ParseRecordAddress(std::u16string_view expression, RecordDirection direction, RecordAddress* address)
{
    if (address == nullptr)
        return E_POINTER;
    const bool read = direction == RecordDirection::Read;
    ExpressionPieces pieces(expression);
    const auto head = pieces.Next(u'(');
    if (!head)
        return E_FAIL;
    RecordAddress parsed;
    if (Contains(*head, read ? u"rs" : u"ws")) {
        const auto slot = pieces.Next(u')');
        if (!slot)
            return E_FAIL;
        parsed.slot = static_cast<BYTE>(ReadDecimal(*slot));
    } else if (Contains(*head, read ? u"rb" : u"wb")) {
        const auto block = pieces.Next(u')');
        if (!block)
            return E_FAIL;
        const std::size_t comma = block->find(u',');
        if (comma == std::u16string_view::npos)
            return E_FAIL;
        parsed.blockLocation = true;
        parsed.blockClass = static_cast<BYTE>(ReadDecimal(block->substr(0, comma)));
        parsed.instance = ReadDecimal(block->substr(comma + 1));
    } else {
        return E_FAIL;
    }
    const auto indexName = pieces.Next(u'(');
    if (!indexName || !Contains(*indexName, u"i"))
        return E_FAIL;
    const auto index = pieces.Next(u')');
    if (!index)
        return E_FAIL;
    parsed.index = static_cast<BYTE>(ReadDecimal(*index));
    const auto lengthName = pieces.Next(u'(');
    if (!lengthName || !Contains(*lengthName, u"l"))
        return E_FAIL;
    const auto length = pieces.Next(u')');
    if (!length)
        return E_FAIL;
    parsed.length = ReadDecimal(*length);
    *address = parsed;
    return S_OK;
}

HRESULT GetReadRecordId(std::u16string_view expression, LONG* id) { return GetRecordId(expression, u'r', id); }

HRESULT GetWriteRecordId(std::u16string_view expression, LONG* id) { return GetRecordId(expression, u'w', id); }

HRESULT ParseValueList(std::u16string_view expression, ElementListText* list)
{
    if (list == nullptr)
        return E_POINTER;
    ExpressionPieces pieces(expression);
    if (!pieces.Next(u'('))
        return E_FAIL;
    std::optional<std::u16string_view> piece;
    while ((piece = pieces.Next(u'(')) && !Contains(*piece, u"vs") && !Contains(*piece, u"vb")) {
    }
    if (!piece)
        return E_FAIL;
    const bool bitList = !Contains(*piece, u"vs");
    ElementListText parsed;
    while (auto id = pieces.Next(u',')) {
        const auto size = pieces.Next(u',');
        if (!size)
            break;
        std::optional<std::u16string_view> mask;
        if (bitList && !(mask = pieces.Next(u',')))
            break;
        AppendElementId(&parsed, *id);
        AppendWord(&parsed.sizes, static_cast<ULONG>(ReadDecimal(*size)));
        AppendWord(&parsed.masks, bitList ? static_cast<ULONG>(ReadDecimal(*mask)) : 0xFFFFFFFF);
        ++parsed.count;
        if (bitList && Contains(*mask, u")"))
            break;  // a "vb" list ends with its closing parenthesis
    }
    *list = std::move(parsed);
    return S_OK;
}

HRESULT DecodeElementList(const ElementListText& list, std::vector<RecordElement>* elements)
{
    if (elements == nullptr)
        return E_POINTER;
    const std::size_t wordDigits = 8ull * list.count;
    if (list.ids.size() < wordDigits || list.sizes.size() < wordDigits || list.masks.size() < wordDigits ||
        list.constants.size() < 2ull * list.count)
        return E_UNEXPECTED;
    std::vector<RecordElement> decoded(list.count);
    for (unsigned i = 0; i < list.count; ++i) {
        decoded[i].id = WordAt(list.ids, i);
        decoded[i].size = WordAt(list.sizes, i);
        decoded[i].mask = WordAt(list.masks, i);
        HexTextToBytes(std::u16string_view(list.constants).substr(2 * i, 2), &decoded[i].constant, 1);
    }
    *elements = std::move(decoded);
    return S_OK;
}

}  // namespace k7140
