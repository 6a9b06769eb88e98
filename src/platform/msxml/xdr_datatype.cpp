/*
 * Checks and converts element text for the XDR data types. A fixed table gives each type name its
 * VARIANT type, a lexical checker and whether surrounding blanks are trimmed. FindDataType looks a
 * name up in that table. IsValidValue trims and runs the checker, and for "enumeration" also
 * requires the text to be one of the given values. MakeTypedValue trims and checks in the same
 * way, then turns the text into a VARIANT according to the type's vt. The converters count on the
 * checker having passed: they read digits without checking them again and leave range limits to
 * the checkers.
 */
#include "platform/msxml/xdr_datatype.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/automation/safearray.h"
#include "platform/msxml/utf_text.h"

namespace msxml {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool AnyText(std::string_view) { return true; }

// An optional sign followed by at least one digit. The empty text, "+" and "-" fail because i
// already equals t.size().
bool Integer(std::string_view t)
{
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (!IsDigit(t[i]))
            return false;
    return true;
}

// Integer runs first, so from_chars only ever sees digits and maybe a sign. A leading '+' is
// stripped because from_chars does not accept one.
template <class T>
bool InRange(std::string_view t)
{
    if (!Integer(t))
        return false;
    if (t[0] == '+')
        t.remove_prefix(1);
    if constexpr (std::is_unsigned_v<T>) {
        if (t[0] == '-')  // "-0" only
            return t.find_first_not_of("0", 1) == std::string_view::npos;
    }
    // An out-of-range text such as "300" for uint8_t makes from_chars report result_out_of_range,
    // so it fails.
    T value{};
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// At least one digit on either side of an optional point: ".5" and "5." pass, "." fails. An
// exponent must have digits too, so "1e" fails. Nothing may follow.
bool Number(std::string_view t)
{
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++exp;
        if (exp == 0)
            return false;
    }
    return i == t.size();
}

// One to fourteen digits before the point and at most four after it. "12345678901234.5678" passes;
// ".5" fails because the whole part needs a digit.
bool Fixed144(std::string_view t)
{
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::size_t whole = 0, fraction = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++whole;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++fraction;
    }
    return i == t.size() && whole >= 1 && whole <= 14 && fraction <= 4;
}

bool Boolean(std::string_view t) { return t == "0" || t == "1"; }

bool OneChar(std::string_view t)
{
    // The text must decode to one UTF-16 unit, or to two when its first byte leads a four-byte
    // sequence, so that a character above U+FFFF counts as one. "ab" decodes to two units from an
    // ASCII lead and fails.
    return !t.empty() && Utf8ToUtf16(t).size() == 1 + ((static_cast<unsigned char>(t[0]) >= 0xF0) ? 1 : 0);
}

bool Digits(std::string_view t, std::size_t at, std::size_t count)
{
    if (at + count > t.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (!IsDigit(t[i]))
            return false;
    return true;
}

// Callers have already checked both positions with Digits.
int Number2(std::string_view t, std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); }

// "YYYY-MM-DD"; returns the length used, 0 when malformed.
std::size_t DatePart(std::string_view t, SYSTEMTIME* st)
{
    // The digit positions are checked before Number2 reads them. The day may be 1 to 31 in any
    // month.
    if (!Digits(t, 0, 4) || t.size() < 10 || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' || !Digits(t, 8, 2))
        return 0;
    const int month = Number2(t, 5), day = Number2(t, 8);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    if (st != nullptr) {
        // The year is copied into a std::string because atoi needs a terminated string.
        st->wYear = static_cast<WORD>(std::atoi(std::string(t.substr(0, 4)).c_str()));
        st->wMonth = static_cast<WORD>(month);
        st->wDay = static_cast<WORD>(day);
    }
    return 10;
}

// "hh:mm[:ss[.fff]]"; returns the length used, 0 when malformed.
std::size_t TimePart(std::string_view t, SYSTEMTIME* st)
{
    // The fraction after the seconds must have at least one digit, but it is not stored.
    // "12:30:05.25" returns 11.
    if (!Digits(t, 0, 2) || t.size() < 5 || t[2] != ':' || !Digits(t, 3, 2))
        return 0;
    const int hour = Number2(t, 0), minute = Number2(t, 3);
    int second = 0;
    std::size_t i = 5;
    if (i < t.size() && t[i] == ':') {
        if (!Digits(t, i + 1, 2))
            return 0;
        second = Number2(t, i + 1);
        i += 3;
        if (i < t.size() && t[i] == '.') {
            ++i;
            const std::size_t start = i;
            while (i < t.size() && IsDigit(t[i])) ++i;
            if (i == start)
                return 0;
        }
    }
    // An hour of 24 and a second of 60 are accepted.
    if (hour > 24 || minute > 59 || second > 60)
        return 0;
    if (st != nullptr) {
        st->wHour = static_cast<WORD>(hour);
        st->wMinute = static_cast<WORD>(minute);
        st->wSecond = static_cast<WORD>(second);
    }
    return i;
}

// The offset digits are not range-checked, and the zone never reaches the SYSTEMTIME.
bool Zone(std::string_view t)
{
    if (t.empty() || t == "Z")
        return true;
    return t.size() == 6 && (t[0] == '+' || t[0] == '-') && Digits(t, 1, 2) && t[3] == ':' && Digits(t, 4, 2);
}

// When a time may follow a date, it is optional: "2024-01-02" passes as dateTime. Without a zone,
// the parsed parts must use up the whole text; with one, whatever is left goes to Zone.
bool ParseDateTime(std::string_view t, bool date, bool time, bool zone, SYSTEMTIME* st)
{
    std::size_t i = 0;
    if (date) {
        i = DatePart(t, st);
        if (i == 0)
            return false;
        // Any text after the date must start with 'T'.
        if (time && i < t.size()) {
            if (t[i] != 'T')
                return false;
            const std::size_t used = TimePart(t.substr(i + 1), st);
            if (used == 0)
                return false;
            i += 1 + used;
        }
    } else {
        i = TimePart(t, st);
        if (i == 0)
            return false;
    }
    return zone ? Zone(t.substr(i)) : i == t.size();
}

bool Date(std::string_view t) { return ParseDateTime(t, true, false, false, nullptr); }
bool DateTime(std::string_view t) { return ParseDateTime(t, true, true, false, nullptr); }
bool DateTimeTz(std::string_view t) { return ParseDateTime(t, true, true, true, nullptr); }
bool Time(std::string_view t) { return ParseDateTime(t, false, true, false, nullptr); }
bool TimeTz(std::string_view t) { return ParseDateTime(t, false, true, true, nullptr); }

// Counts hex digits and skips dashes wherever they stand; exactly 32 digits are needed.
bool Uuid(std::string_view t)
{
    std::size_t hex = 0;
    for (char c : t) {
        if (c == '-')
            continue;
        if (HexValue(c) < 0)
            return false;
        ++hex;
    }
    return hex == 32;
}

// Hex digits in pairs; the empty text passes and gives an empty array.
bool BinHex(std::string_view t)
{
    if (t.size() % 2 != 0)
        return false;
    for (char c : t)
        if (HexValue(c) < 0)
            return false;
    return true;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks are skipped. Once a '=' has appeared, only '=' and blanks may follow. The non-blank
// characters must come to a multiple of four, with at most two '='. "QQ==" passes, and so does the
// empty text.
bool Base64(std::string_view t)
{
    std::size_t count = 0, padding = 0;
    for (char c : t) {
        if (IsBlank(c))
            continue;
        if (c == '=') {
            ++padding;
            ++count;
            continue;
        }
        if (padding > 0 || Base64Value(c) < 0)
            return false;
        ++count;
    }
    return count % 4 == 0 && padding <= 2;
}

// Rejects the empty text, blanks and the markup characters. It does not check which characters XML
// allows in names.
bool NameToken(std::string_view t)
{
    if (t.empty())
        return false;
    for (char c : t)
        if (IsBlank(c) || c == '<' || c == '&' || c == '"' || c == '\'' || c == '>')
            return false;
    return true;
}

// The XDR data types and the VARIANT types of their typed values.
constexpr XdrDataType kTypes[] = {
    {"string", VT_BSTR, AnyText, false},
    {"number", VT_R8, Number, true},
    {"int", VT_I4, InRange<std::int32_t>, true},
    {"float", VT_R8, Number, true},
    {"fixed.14.4", VT_CY, Fixed144, true},
    {"boolean", VT_BOOL, Boolean, true},
    {"date", VT_DATE, Date, true},
    {"dateTime", VT_DATE, DateTime, true},
    {"dateTime.tz", VT_DATE, DateTimeTz, true},
    {"time", VT_DATE, Time, true},
    {"time.tz", VT_DATE, TimeTz, true},
    {"i1", VT_I1, InRange<std::int8_t>, true},
    {"i2", VT_I2, InRange<std::int16_t>, true},
    {"i4", VT_I4, InRange<std::int32_t>, true},
    {"i8", VT_I8, InRange<std::int64_t>, true},
    {"ui1", VT_UI1, InRange<std::uint8_t>, true},
    {"ui2", VT_UI2, InRange<std::uint16_t>, true},
    {"ui4", VT_UI4, InRange<std::uint32_t>, true},
    {"ui8", VT_UI8, InRange<std::uint64_t>, true},
    {"r4", VT_R4, Number, true},
    {"r8", VT_R8, Number, true},
    {"uuid", VT_BSTR, Uuid, true},
    {"uri", VT_BSTR, AnyText, true},
    {"bin.hex", VT_ARRAY | VT_UI1, BinHex, true},
    {"bin.base64", VT_ARRAY | VT_UI1, Base64, true},
    {"char", VT_UI2, OneChar, false},
    {"enumeration", VT_BSTR, AnyText, true},
    {"id", VT_BSTR, NameToken, true},
    {"idref", VT_BSTR, NameToken, true},
    {"idrefs", VT_BSTR, AnyText, true},
    {"nmtoken", VT_BSTR, NameToken, true},
    {"nmtokens", VT_BSTR, AnyText, true},
    {"entity", VT_BSTR, NameToken, true},
    {"entities", VT_BSTR, AnyText, true},
    {"notation", VT_BSTR, NameToken, true},
};

// On failure out is left untouched, so after MakeTypedValue's VariantInit it is still VT_EMPTY.
HRESULT ByteArray(const std::vector<BYTE>& bytes, VARIANT* out)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (array == nullptr)
        return E_OUTOFMEMORY;
    if (!bytes.empty())
        std::memcpy(array->pvData, bytes.data(), bytes.size());
    out->vt = VT_ARRAY | VT_UI1;
    out->parray = array;
    return S_OK;
}

// The from_chars result is ignored because InRange has already checked the range. Unsigned callers
// turn a leading '-' (only "-0" gets that far) into 0 themselves.
template <class T>
T ParseInteger(std::string_view t)
{
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    T value{};
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

// A fixed.14.4 text (checked by Fixed144) as a currency value in ten-thousandths, digit
// by digit: a double holds too few digits for fourteen places before the point and four
// after it.
LONGLONG Currency(std::string_view t)
{
    // "-12.5" builds 125 with one fraction digit, is multiplied by ten three more times to 125000,
    // and is returned as -125000. "7" has no point and becomes 70000.
    const bool negative = t[0] == '-';
    if (t[0] == '+' || t[0] == '-')
        t.remove_prefix(1);
    LONGLONG value = 0;
    int fraction = -1;  // digits read after the point; -1 before it
    for (char c : t) {
        if (c == '.') {
            fraction = 0;
            continue;
        }
        value = value * 10 + (c - '0');
        if (fraction >= 0)
            ++fraction;
    }
    // A fraction of -1 means there was no point, so four factors of ten are applied.
    for (int k = fraction < 0 ? 0 : fraction; k < 4; ++k)
        value *= 10;
    return negative ? -value : value;
}

}  // namespace

// Blanks are space, tab, carriage return and line feed.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A linear, case-sensitive match on the name; null for an unknown name.
const XdrDataType* FindDataType(std::string_view name)
{
    for (const XdrDataType& type : kTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

// Enumeration values are compared byte for byte with the trimmed text.
bool IsValidValue(const XdrDataType& type, std::string_view text, const std::vector<std::string>& values)
{
    if (type.trims)
        text = TrimBlanks(text);
    if (!type.lexical(text))
        return false;
    if (std::strcmp(type.name, "enumeration") == 0) {
        for (const std::string& value : values)
            if (value == text)
                return true;
        return false;
    }
    return true;
}

// out is initialised first, so every failure leaves it VT_EMPTY. The scalar cases set vt only at
// the end.
HRESULT MakeTypedValue(const XdrDataType& type, std::string_view text, VARIANT* out)
{
    VariantInit(out);
    if (type.trims)
        text = TrimBlanks(text);
    if (!type.lexical(text))
        return DISP_E_TYPEMISMATCH;
    // strtof and strtod need a terminated copy of the text.
    const std::string owned(text);
    switch (type.vt) {
    case VT_I1: out->cVal = static_cast<CHAR>(ParseInteger<std::int8_t>(text)); break;
    case VT_I2: out->iVal = ParseInteger<std::int16_t>(text); break;
    case VT_I4: out->lVal = ParseInteger<std::int32_t>(text); break;
    case VT_I8: out->llVal = ParseInteger<std::int64_t>(text); break;
    // Only "-0" can start with '-' here, and it gives 0.
    case VT_UI1: out->bVal = text[0] == '-' ? 0 : ParseInteger<std::uint8_t>(text); break;
    case VT_UI2:
        if (std::strcmp(type.name, "char") == 0)
            out->uiVal = Utf8ToUtf16(text)[0];
        else
            out->uiVal = text[0] == '-' ? 0 : ParseInteger<std::uint16_t>(text);
        break;
    case VT_UI4: out->ulVal = text[0] == '-' ? 0 : ParseInteger<std::uint32_t>(text); break;
    case VT_UI8: out->ullVal = text[0] == '-' ? 0 : ParseInteger<std::uint64_t>(text); break;
    case VT_R4: out->fltVal = std::strtof(owned.c_str(), nullptr); break;
    case VT_R8: out->dblVal = std::strtod(owned.c_str(), nullptr); break;
    case VT_CY: out->cyVal.int64 = Currency(text); break;
    case VT_BOOL: out->boolVal = text == "1" ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_DATE: {
        // Starts at 1899-12-30 midnight, day zero of a VARIANT date, so a time-only value keeps
        // that date.
        SYSTEMTIME st{1899, 12, 0, 30, 0, 0, 0, 0};
        const std::string_view name = type.name;
        // "time.tz" gives date false, time true and zone true; "date" alone gives time false.
        const bool date = name.starts_with("date"), time = name != "date", zone = name.ends_with(".tz");
        ParseDateTime(text, date, time, zone, &st);
        if (!SystemTimeToVariantTime(&st, &out->date))
            return DISP_E_TYPEMISMATCH;
        break;
    }
    case VT_ARRAY | VT_UI1: {
        std::vector<BYTE> bytes;
        if (std::strcmp(type.name, "bin.hex") == 0) {
            // BinHex has made the length even, so each pair of hex digits becomes one byte.
            for (std::size_t i = 0; i + 1 < text.size(); i += 2)
                bytes.push_back(static_cast<BYTE>(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
        } else {
            // '=' and blanks are skipped. Each character adds six bits, and a byte is taken once
            // eight are held. For "QQ==" the two 16s make 1040; shifted right by 4 that gives 65,
            // and the four leftover bits are dropped.
            unsigned bits = 0, buffer = 0;
            for (char c : text) {
                const int v = Base64Value(c);
                if (v < 0)
                    continue;
                buffer = (buffer << 6) | static_cast<unsigned>(v);
                bits += 6;
                if (bits >= 8) {
                    bits -= 8;
                    bytes.push_back(static_cast<BYTE>((buffer >> bits) & 0xFF));
                }
            }
        }
        return ByteArray(bytes, out);
    }
    default: {
        // The remaining types are held as text: the trimmed text, converted to a BSTR.
        BSTR value = AllocBstrFromUtf8(text);
        if (value == nullptr)
            return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        out->bstrVal = value;
        return S_OK;
    }
    }
    out->vt = type.vt;
    return S_OK;
}

}  // namespace msxml
