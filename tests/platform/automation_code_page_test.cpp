#include <gtest/gtest.h>

#include "platform/automation/code_page.h"
#include "platform/system/handles.h"

namespace {

struct AnsiRow {
    std::string bytes;
    std::u16string text;
};

TEST(CodePage, Windows1252RoundTrips)
{
    const AnsiRow rows[] = {
        {"plain", u"plain"},
        {"\xB0" "C", u"°C"},
        {"\xB5V", u"µV"},
        {"\x80", u"\u20AC"},   // euro sign
        {"\x9F", u"\u0178"},
        {"\x81\x8D", u"\u0081\u008D"},  // undefined bytes map to the C1 controls
        {"\xFF", u"\u00FF"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.text, AnsiToWide(row.bytes)) << row.bytes;
        EXPECT_EQ(row.bytes, WideToAnsi(row.text)) << row.bytes;
    }
}

TEST(CodePage, UnmappableCharactersUseTheDefault)
{
    BOOL used = FALSE;
    char out[8] = {};
    const char16_t text[] = u"a\u4E2D\U0001F600b";
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, &used);
    EXPECT_EQ(5, n);  // a ? ? b NUL: the surrogate pair is one character
    EXPECT_STREQ("a??b", out);
    EXPECT_TRUE(used);
}

TEST(CodePage, CountsAndBufferRules)
{
    // -1: the terminator is converted and counted.
    EXPECT_EQ(4, MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0));
    EXPECT_EQ(3, MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0));
    char16_t small[2];
    EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(0, MultiByteToWideChar(12345, 0, "abc", 3, nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    char out[4];
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"x", 1, out, 4, "?", nullptr));  // no default char for UTF-8
}

TEST(CodePage, Utf8)
{
    EXPECT_EQ(u"°C \U0001F600", Utf8ToWide("°C \xF0\x9F\x98\x80"));
    EXPECT_EQ("°C \xF0\x9F\x98\x80", WideToUtf8(u"°C \U0001F600"));
    // Malformed input: replaced, or refused with MB_ERR_INVALID_CHARS.
    EXPECT_EQ(u"a\uFFFDb", Utf8ToWide("a\xC3" "b"));
    EXPECT_EQ(u"\uFFFD\uFFFD", Utf8ToWide("\xC0\xAF"));  // overlong
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
    EXPECT_EQ("\xEF\xBF\xBD", WideToUtf8(std::u16string(1, char16_t(0xD800))));  // lone surrogate
}

}  // namespace
