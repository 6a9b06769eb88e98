// UTF-16 <-> UTF-8 for the text that passes between the DOM's BSTRs and libxml2.
#pragma once

#include <string>
#include <string_view>

#include "platform/automation/bstr.h"

namespace msxml {

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The same into *out, whose storage is used again: for the short texts of names and
// values that the DOM converts one after the other.
void Utf16ToUtf8(std::u16string_view text, std::string* out);
// The same for a text the DOM is to hold: false, with *out unspecified, when text holds a
// character XML 1.0 cannot (a control character other than tab, line feed and carriage
// return, U+FFFE, U+FFFF, an unpaired surrogate), so that nothing is cut or replaced.
bool Utf16ToXmlUtf8(std::u16string_view text, std::string* out);
// Malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// A BSTR decoded from UTF-8 text that comes in pieces, split anywhere (also inside a
// character), as a writer hands out what it writes: the text is decoded once, into a block
// that grows where it stands, with no copy of the whole text on the way. Malformed
// sequences become U+FFFD.
class BstrBuilder {
public:
    // Room for expectedUnits UTF-16 units is made at the first piece.
    explicit BstrBuilder(std::size_t expectedUnits = 0) : expected_(expectedUnits) {}
    ~BstrBuilder() { SysFreeString(text_); }
    BstrBuilder(const BstrBuilder&) = delete;
    BstrBuilder& operator=(const BstrBuilder&) = delete;

    // False once memory ran out.
    bool Append(std::string_view utf8);
    // The text as a BSTR of its length, owned by the caller; null when memory ran out.
    BSTR Release();

private:
    bool Reserve(std::size_t units);
    void Decode(std::string_view complete);

    std::size_t expected_;
    BSTR text_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    char pending_[4] = {};  // the start of a character the next piece ends
    std::size_t pendingSize_ = 0;
    bool failed_ = false;
};
// A new BSTR with the UTF-16 form of text (a null text gives an empty BSTR).
BSTR AllocBstrFromUtf8(const char* text);
BSTR AllocBstrFromUtf8(std::string_view text);
// The text of a BSTR (NULL is empty).
inline std::u16string_view BstrView(BSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

}  // namespace msxml
