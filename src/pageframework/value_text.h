// The texts of values on a page: one typed formatter for showing a value with a row's
// display format, and one scanner for reading numbers and bytes back out of what the user
// typed. A row's format is data from the class tables and is never handed to the formatter
// unchecked: it must hold exactly one conversion of d, i, u, x, X, e, E, f, g, G or s, with
// flags, width and precision digits, and literal text around it ("%%" is literal).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace k7140 {

// A display text holds at most this many characters.
inline constexpr std::size_t kDisplayTextChars = 255;

// The value's text by its VARTYPE and the display format, cut to kDisplayTextChars:
// integers widened to 32 bits with or without sign (VT_BOOL as 0 or -1), reals as double,
// texts in the ANSI code page, one-dimensional byte arrays as hexadecimal pairs each
// followed by a blank, VT_EMPTY as an empty text. An integer conversion takes a real or a
// text through VT_I4, a float conversion an integer's value or a text through VT_R8, "%s"
// the value's text. nullopt when nothing is to be shown: a VARTYPE without a text form, a
// format that is not empty and not of the form above, a value that does not convert.
std::optional<std::string> FormatValueText(const char* format, const VARIANT& value);

// Replaces the first "." of a formatted VT_R4 text by the system default locale's decimal
// separator, when that separator is one character.
void LocaliseDecimalPoint(std::string* text);

// The number that all of text spells (blanks before and after allowed): a sign, digits with
// at most one ".", an exponent with digits; nullopt for anything else ("inf", "nan", "0x10",
// "1.5x") and for a number beyond the range of float. Read with one rounding, as the runtime's
// strtof reads it.
std::optional<float> ScanFloat(std::string_view text);

// As ScanFloat, in double precision.
std::optional<double> ScanDouble(std::string_view text);

// The integer one "%d"-like conversion reads from text with format (one conversion of d, i,
// u, x or X with literal text around it); nullopt unless exactly that one field is read.
std::optional<LONG> ScanInteger(const char* format, std::string_view text);

}  // namespace k7140
