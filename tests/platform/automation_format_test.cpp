#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/automation/format.h"

namespace {

TEST(Format, IntegersWithTheRuntimeSizes)
{
    const LONG minusOne = -1;
    const ULONG big = 4000000000u;
    EXPECT_EQ("-1 4000000000", FormatAnsi("%ld %lu", minusOne, big));  // l is 32 bits
    EXPECT_EQ("-9000000000 18446744073709551615", FormatAnsi("%I64d %I64u", -9000000000LL, ~0ULL));
    EXPECT_EQ("-9000000000", FormatAnsi("%lld", -9000000000LL));
    EXPECT_EQ("65535 -1 255", FormatAnsi("%hu %hd %hhu", 65535, 65535, 511));
    EXPECT_EQ("[  -42] [-42  ] [-0042] [+42] [ 42] [00042]", FormatAnsi("[%5d] [%-5d] [%05d] [%+d] [% d] [%.5d]", -42, -42, -42, 42, 42, 42));
    EXPECT_EQ("0x1f 0X1F 017 1f", FormatAnsi("%#x %#X %#o %x", 31, 31, 15, 31));
    EXPECT_EQ("[   7]", FormatAnsi("[%*d]", 4, 7));
    EXPECT_EQ("[7   ]", FormatAnsi("[%*d]", -4, 7));
    EXPECT_EQ("[]", FormatAnsi("[%.0d]", 0));
    EXPECT_EQ("100%", FormatAnsi("%d%%", 100));
}

TEST(Format, RealsWithThreeDigitExponentsAndRuntimeSpecials)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ("1.500000 1.500000e+000 1.5 1e+015", FormatAnsi("%f %e %g %g", 1.5, 1.5, 1.5, 1e15));
    EXPECT_EQ("2.50E-007", FormatAnsi("%.2E", 2.5e-7));
    EXPECT_EQ("[   -3.14] [-003.14]", FormatAnsi("[%8.2f] [%07.2f]", -3.14159, -3.14159));
    EXPECT_EQ("1.#INF -1.#INF 1.#INF00 1.#INF00e+000", FormatAnsi("%g %g %f %e", inf, -inf, inf, inf));
    EXPECT_EQ("1.#QNAN -1.#IND", FormatAnsi("%g %g", qnan, -qnan));
    EXPECT_EQ("[  1.#INF]", FormatAnsi("[%8g]", inf));
    // Below four decimals the special text is cut and rounded like digits.
    EXPECT_EQ("1.#J -1.#IO 1.$ 1 1.#QO", FormatAnsi("%.2f %.3f %.1f %.0f %.3f", inf, -inf, inf, inf, qnan));
    EXPECT_EQ("2.50", FormatAnsi("%.2Lf", 2.5));  // L is the same double
}

TEST(Format, StringWidthsFollowTheFormatWidth)
{
    // Narrow format: %s narrow, %S and %ls wide.
    EXPECT_EQ("abc \xB0" "C \xB0" "C", FormatAnsi("%s %S %ls", "abc", u"°C", u"°C"));
    // Wide format: %s wide, %S and %hs narrow (Windows-1252).
    EXPECT_EQ(u"°C µV x", FormatWide(u"%s %S %hs", u"°C", "\xB5V", "x"));
    EXPECT_EQ(u"A b", FormatWide(u"%c %C", u'A', 'b'));
    EXPECT_EQ("(null) (null)", FormatAnsi("%s %S", static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ("[ ab] [ab ]", FormatAnsi("[%3.2s] [%-3s]", "abcdef", "ab"));
    // A precision bounds the read: the text need not be terminated.
    const char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ("xy", FormatAnsi("%.2s", unterminated));
}

TEST(Format, PointersAndRefusedConversions)
{
    EXPECT_EQ(std::string(2 * sizeof(void*) - 2, '0') + "AB", FormatAnsi("%p", reinterpret_cast<void*>(0xAB)));
    int written = 7;
    EXPECT_EQ("ab", FormatAnsi("a%nb", &written));
    EXPECT_EQ(7, written);  // %n writes nothing
}

TEST(Format, CountedOutputIsBounded)
{
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(3, _snprintf(buffer, 8, "%d", 123));
    EXPECT_STREQ("123", buffer);
    // Exactly full: no terminator; too long: -1 and nothing past count.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(4, _snprintf(buffer, 4, "%s", "abcd"));
    EXPECT_EQ('X', buffer[4]);
    EXPECT_EQ(-1, _snprintf(buffer, 4, "%s", "abcdefgh"));
    EXPECT_EQ('X', buffer[4]);

    EXPECT_EQ(-1, _snprintf_s(buffer, 8, _TRUNCATE, "%s", "0123456789"));
    EXPECT_STREQ("0123456", buffer);
    WCHAR wide[4];
    EXPECT_EQ(-1, _snwprintf_s(wide, 4, _TRUNCATE, u"%d", 12345));
    EXPECT_EQ(std::u16string(u"123"), std::u16string(wide));
}

// The safe forms with a count: a count below the buffer size cuts the output at count
// characters and terminates it; a count that leaves no room for the terminator empties it.
TEST(Format, SafeOutputIsCutAtACountBelowTheBufferSize)
{
    struct Row {
        std::size_t count;
        int result;
        const char* text;
    };
    const Row rows[] = {
        {3, -1, "012"},
        {7, -1, "0123456"},  // count = size - 1 still leaves room for the terminator
        {8, -1, ""},         // count = size: the output does not fit the buffer
        {_TRUNCATE, -1, "0123456"},
    };
    for (const Row& row : rows) {
        char buffer[8];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(row.result, _snprintf_s(buffer, sizeof buffer, row.count, "%s", "0123456789")) << row.count;
        EXPECT_STREQ(row.text, buffer) << row.count;
    }
    char fits[8];
    EXPECT_EQ(5, _snprintf_s(fits, sizeof fits, 7, "%s", "01234"));
    EXPECT_STREQ("01234", fits);
}

// A caller that formats twice from one argument list copies it each time.
int TwoTries(char* first, std::size_t firstSize, char* second, std::size_t secondSize, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int a = _vsnprintf(first, firstSize, format, copy);
    va_end(copy);
    va_copy(copy, args);
    const int b = _vsnprintf(second, secondSize, format, copy);
    va_end(copy);
    va_end(args);
    return a < 0 ? b : -2;
}

TEST(Format, ArgumentListReusedThroughCopies)
{
    char small[4];
    char large[32];
    ASSERT_EQ(13, TwoTries(small, sizeof small, large, sizeof large, "%s-%d-%S", "abc", 12345, u"xyz"));
    EXPECT_STREQ("abc-12345-xyz", large);
}

}  // namespace
