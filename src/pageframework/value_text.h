// The texts of values on a page: one typed formatter for showing a value with a row's
// display format. A row's format is data from the class tables and is never handed to the
// formatter unchecked: it must hold exactly one conversion of d, i, u, x, X, e, E, f, g, G or
// s, with flags, width and precision digits, and literal text around it ("%%" is literal).
// Reading what the user typed back out of a control is typed_number.h's.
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

// Where a display format of the form above holds its one conversion: from its "%" to one past
// its conversion character; nullopt for a format FormatValueText does not take.
struct FormatConversion {
    std::size_t start = 0;
    std::size_t end = 0;
    char character = '\0';
};
std::optional<FormatConversion> FindFormatConversion(std::string_view format);

}  // namespace k7140
