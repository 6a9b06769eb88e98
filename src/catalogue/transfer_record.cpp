#include "catalogue/transfer_record.h"

#include <limits>

namespace k7140 {

namespace {

// A cursor over an expression text.
class Reader {
public:
    explicit Reader(std::u16string_view text) : text_(text) {}

    bool Literal(std::u16string_view expected)
    {
        if (text_.substr(at_).starts_with(expected)) {
            at_ += expected.size();
            return true;
        }
        return false;
    }

    // An unsigned decimal number that fits 32 bits.
    std::optional<ULONG> Number()
    {
        const std::size_t start = at_;
        unsigned long long value = 0;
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

    // A number that the signed 32-bit fields (block, element id and size) can hold.
    std::optional<LONG> SignedNumber()
    {
        const auto number = Number();
        if (!number || *number > static_cast<ULONG>(std::numeric_limits<LONG>::max()))
            return std::nullopt;
        return static_cast<LONG>(*number);
    }

    // "name(" number ")"
    std::optional<ULONG> Wrapped(std::u16string_view name)
    {
        if (!Literal(name) || !Literal(u"("))
            return std::nullopt;
        auto number = Number();
        if (!number || !Literal(u")"))
            return std::nullopt;
        return number;
    }

    bool AtEnd() const { return at_ == text_.size(); }

private:
    std::u16string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

ULONG TransferRecordAddress::ElementBytes() const
{
    ULONG sum = 0;
    for (const ElementEntry& element : elements)
        sum += static_cast<ULONG>(element.bytes);
    return sum;
}

std::optional<CarriedAddress> ParseCarriedAddress(std::u16string_view text)
{
    Reader reader(text);
    if (!reader.Literal(u"v"))
        return std::nullopt;
    CarriedAddress address;
    auto read = reader.Wrapped(u"r");
    if (!read)
        return std::nullopt;
    address.readRecord = *read;
    if (!reader.AtEnd()) {
        auto write = reader.Wrapped(u"w");
        if (!write)
            return std::nullopt;
        address.writeRecord = *write;
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return address;
}

std::optional<TransferRecordAddress> ParseTransferRecordAddress(std::u16string_view text)
{
    Reader reader(text);
    TransferRecordAddress address;
    if (!reader.Literal(u"d"))
        return std::nullopt;
    if (reader.Literal(u"w"))
        address.write = true;
    else if (!reader.Literal(u"r"))
        return std::nullopt;
    if (!reader.Literal(u"b("))
        return std::nullopt;
    auto blockClass = reader.SignedNumber();
    if (!blockClass || !reader.Literal(u","))
        return std::nullopt;
    auto instance = reader.SignedNumber();
    if (!instance || !reader.Literal(u")"))
        return std::nullopt;
    auto index = reader.Wrapped(u"i");
    auto length = index ? reader.Wrapped(u"l") : std::nullopt;
    if (!length || !reader.Literal(u"vs("))
        return std::nullopt;
    address.blockClass = *blockClass;
    address.instance = *instance;
    address.index = *index;
    address.length = *length;
    if (!reader.Literal(u")")) {
        do {
            auto id = reader.SignedNumber();
            if (!id || !reader.Literal(u","))
                return std::nullopt;
            auto bytes = reader.SignedNumber();
            if (!bytes)
                return std::nullopt;
            address.elements.push_back({*id, *bytes});
        } while (reader.Literal(u","));
        if (!reader.Literal(u")"))
            return std::nullopt;
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return address;
}

}  // namespace k7140
