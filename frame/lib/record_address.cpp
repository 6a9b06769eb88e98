#include "lib/record_address.h"

#include <limits>

namespace frame {
namespace {

// Reads the text from left to right; every step either takes what it expects or fails.
class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    bool Take(std::u16string_view expected)
    {
        if (text_.substr(at_, expected.size()) != expected)
            return false;
        at_ += expected.size();
        return true;
    }

    // An unsigned decimal number of at least one digit that fits 32 bits.
    std::optional<ULONG> Number()
    {
        unsigned long long value = 0;
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= u'0' && text_[at_] <= u'9') {
            value = value * 10 + static_cast<unsigned>(text_[at_] - u'0');
            if (value > std::numeric_limits<ULONG>::max())
                return std::nullopt;
            ++at_;
        }
        if (at_ == start)
            return std::nullopt;
        return static_cast<ULONG>(value);
    }

    std::optional<BYTE> Byte()
    {
        const auto value = Number();
        if (!value || *value > 0xFF)
            return std::nullopt;
        return static_cast<BYTE>(*value);
    }

    bool AtEnd() const { return at_ == text_.size(); }

private:
    std::u16string_view text_;
    std::size_t at_ = 0;
};

bool ReadLocation(Reader& reader, RecordAddress& address)
{
    if (reader.Take(u"s(")) {
        const auto slot = reader.Byte();
        if (!slot || !reader.Take(u")"))
            return false;
        address.slot = *slot;
        return true;
    }
    if (!reader.Take(u"b("))
        return false;
    const auto blockClass = reader.Byte();
    if (!blockClass || !reader.Take(u","))
        return false;
    const auto instance = reader.Number();
    if (!instance || !reader.Take(u")"))
        return false;
    address.blockAddressed = true;
    address.blockClass = *blockClass;
    address.instance = *instance;
    return true;
}

// One element: an id, or "n" and the filler byte; then the size; with bit fields the mask.
bool ReadElement(Reader& reader, bool bitFields, RecordElement& element)
{
    if (reader.Take(u"n")) {
        const auto filler = reader.Byte();
        if (!filler)
            return false;
        element.filler = *filler;
    } else {
        const auto id = reader.Number();
        if (!id)
            return false;
        element.id = *id;
    }
    if (!reader.Take(u","))
        return false;
    const auto size = reader.Number();
    if (!size)
        return false;
    element.size = *size;
    if (!bitFields)
        return true;
    if (!reader.Take(u","))
        return false;
    const auto mask = reader.Number();
    if (!mask || *mask == 0)
        return false;
    element.mask = *mask;
    return true;
}

bool ReadElementList(Reader& reader, RecordAddress& address)
{
    if (reader.Take(u"vb("))
        address.bitFields = true;
    else if (!reader.Take(u"vs("))
        return false;
    if (reader.Take(u")"))
        return true;
    for (;;) {
        RecordElement element;
        if (!ReadElement(reader, address.bitFields, element))
            return false;
        address.elements.push_back(element);
        if (reader.Take(u")"))
            return true;
        if (!reader.Take(u","))
            return false;
    }
}

}  // namespace

std::optional<RecordAddress> ReadRecordAddress(std::u16string_view text)
{
    Reader reader(text);
    RecordAddress address;
    if (!reader.Take(u"d"))
        return std::nullopt;
    if (reader.Take(u"w"))
        address.write = true;
    else if (!reader.Take(u"r"))
        return std::nullopt;
    if (!ReadLocation(reader, address) || !reader.Take(u"i("))
        return std::nullopt;
    const auto index = reader.Byte();
    if (!index || !reader.Take(u")l("))
        return std::nullopt;
    address.index = *index;
    const auto length = reader.Number();
    if (!length || !reader.Take(u")"))
        return std::nullopt;
    address.length = *length;
    if (!ReadElementList(reader, address) || !reader.AtEnd())
        return std::nullopt;
    // Bit fields may share their bytes; whole elements follow one another and fill the record.
    unsigned long long total = 0;
    for (const RecordElement& element : address.elements)
        total += element.size;
    if (!address.bitFields && total != address.length)
        return std::nullopt;
    return address;
}

}  // namespace frame
