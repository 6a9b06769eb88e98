#include "platform/msxml/utf_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace msxml {

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    Utf16ToUtf8(text, &out);
    return out;
}

namespace {

// Whether a UTF-16 unit below U+0020 is a character XML holds: tab, line feed, carriage return.
constexpr bool IsHeldControl(char16_t c) { return ((1u << c) & ((1u << 0x09) | (1u << 0x0A) | (1u << 0x0D))) != 0; }

// Converts text into *target. Checked, it stops with false at the first character XML cannot
// hold; unchecked, an unpaired surrogate becomes U+FFFD.
template <bool checked>
bool ConvertUtf16(std::u16string_view text, std::string* target)
{
    // ASCII text, which most names and values are, is copied straight into a string of its
    // size (short ones stay inside the string); from the first other character on, the text
    // is sized for the longest form (three bytes per unit) and cut to what was written.
    std::string& out = *target;
    out.resize(text.size());
    std::size_t ascii = 0;
    for (; ascii < text.size() && text[ascii] < 0x80; ++ascii) {
        if constexpr (checked) {
            if (text[ascii] < 0x20 && !IsHeldControl(text[ascii]))
                return false;
        }
        out[ascii] = static_cast<char>(text[ascii]);
    }
    if (ascii == text.size())
        return true;
    out.resize(ascii + (text.size() - ascii) * 3);
    char* o = out.data() + ascii;
    for (std::size_t i = ascii; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            if constexpr (checked) {
                if (c < 0x20 && !IsHeldControl(static_cast<char16_t>(c)))
                    return false;
            }
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if constexpr (checked)
                return false;
            c = 0xFFFD;
        } else if (checked && (c == 0xFFFE || c == 0xFFFF)) {
            return false;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

}  // namespace

void Utf16ToUtf8(std::u16string_view text, std::string* target) { ConvertUtf16<false>(text, target); }

bool Utf16ToXmlUtf8(std::u16string_view text, std::string* target) { return ConvertUtf16<true>(text, target); }

namespace {

// Decodes text into out (when not null) and answers the number of UTF-16 units it takes,
// so that a BSTR can be sized first and written in place.
std::size_t DecodeUtf8(std::string_view text, char16_t* out)
{
    std::size_t units = 0;
    auto put = [&](char16_t unit) {
        if (out != nullptr)
            out[units] = unit;
        ++units;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        // A document is ASCII for the most part: a run of it is widened eight bytes at a time.
        while (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) != 0)
                break;
            if (out != nullptr)
                for (std::size_t k = 0; k < 8; ++k)
                    out[units + k] = static_cast<unsigned char>(text[i + k]);
            units += 8;
            i += 8;
        }
        if (i == text.size())
            break;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            put(b);
            ++i;
            continue;
        }
        char32_t c = 0xFFFD;
        std::size_t extra = 0;
        if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            put(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            put(0xFFFD);
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (c >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return units;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out(DecodeUtf8(text, nullptr), u'\0');
    DecodeUtf8(text, out.data());
    return out;
}

BSTR AllocBstrFromUtf8(std::string_view text)
{
    // Written in place: a document's text is one large block, not two.
    const std::size_t units = DecodeUtf8(text, nullptr);
    if (units > std::numeric_limits<UINT>::max())
        return nullptr;
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (out != nullptr)
        DecodeUtf8(text, out);
    return out;
}

namespace {

// How many bytes the UTF-8 sequence that starts with lead takes (1 for a byte that starts none).
std::size_t SequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Where the last, unfinished character of text starts; text.size() when it ends whole.
std::size_t UnfinishedTail(std::string_view text)
{
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: the lead is further back
        return SequenceLength(byte) > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

bool BstrBuilder::Reserve(std::size_t units)
{
    if (failed_)
        return false;
    if (units <= capacity_)
        return true;
    const std::size_t wanted = std::max({units, capacity_ * 2, expected_});
    if (wanted > std::numeric_limits<UINT>::max()) {
        failed_ = true;
        return false;
    }
    if (text_ == nullptr)
        text_ = SysAllocStringLen(nullptr, static_cast<UINT>(wanted));
    else if (!SysReAllocStringLen(&text_, text_, static_cast<UINT>(wanted)))
        failed_ = true;
    failed_ = failed_ || text_ == nullptr;
    if (!failed_)
        capacity_ = wanted;
    return !failed_;
}

void BstrBuilder::Decode(std::string_view complete)
{
    // A byte gives at most one unit (four bytes give two).
    if (complete.empty() || !Reserve(length_ + complete.size()))
        return;
    length_ += DecodeUtf8(complete, text_ + length_);
}

bool BstrBuilder::Append(std::string_view utf8)
{
    if (pendingSize_ != 0) {
        // The character begun by the last piece takes its first bytes from this one.
        const std::size_t needed = SequenceLength(static_cast<unsigned char>(pending_[0]));
        while (pendingSize_ < needed && !utf8.empty() && (static_cast<unsigned char>(utf8.front()) & 0xC0) == 0x80) {
            pending_[pendingSize_++] = utf8.front();
            utf8.remove_prefix(1);
        }
        if (pendingSize_ < needed && utf8.empty())
            return !failed_;  // still unfinished
        Decode(std::string_view(pending_, pendingSize_));
        pendingSize_ = 0;
    }
    const std::size_t whole = UnfinishedTail(utf8);
    Decode(utf8.substr(0, whole));
    for (std::size_t i = whole; i < utf8.size(); ++i)
        pending_[pendingSize_++] = utf8[i];
    return !failed_;
}

BSTR BstrBuilder::Release()
{
    if (pendingSize_ != 0) {
        Decode(std::string_view(pending_, pendingSize_));  // an unfinished last character
        pendingSize_ = 0;
    }
    if (failed_)
        return nullptr;
    if (text_ == nullptr)
        return SysAllocStringLen(nullptr, 0);
    if (!SysReAllocStringLen(&text_, text_, static_cast<UINT>(length_)))
        return nullptr;
    BSTR out = text_;
    text_ = nullptr;
    length_ = capacity_ = 0;
    return out;
}

BSTR AllocBstrFromUtf8(const char* text)
{
    return AllocBstrFromUtf8(text == nullptr ? std::string_view() : std::string_view(text));
}

}  // namespace msxml
