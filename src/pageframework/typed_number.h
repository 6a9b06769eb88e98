// Reading what a user typed as a number, all of it in this one place: the edit field of a
// page, an outside parameter grid, the TableView's grid and its cached texts, a plain row, an
// enumeration or bit line, a row with a display format. What it accepts is stored exactly as
// it reads; what it refuses never reaches the DTM. Showing a value is value_text.h's.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/automation/variant.h"

namespace k7140 {

// A typed text takes part in an entry with at most this many characters; a longer one is
// refused, not cut: what lies beyond would go unseen.
inline constexpr std::size_t kTypedTextChars = 255;

// True for the VARTYPEs whose typed text this reading takes: the numeric types and VT_BOOL.
bool IsTypedNumberType(VARTYPE type);

// The typed text as a value of type, into value (cleared first). The whole text must be the
// number, blanks around it aside. The system decimal separator is read as the point; a ","
// that is not that separator is taken only between complete groups of three digits of the
// integer part ("1,000"); an exponent without mantissa ("E3") counts one; "1.#INF" and
// "-1.#INF" in any case are the infinities. A float is rounded to what the row's display
// format shows, unless its shown text fills the display (and so may be cut): then it is kept
// as read. An integer type takes only a whole number inside its range, decided on the
// exact decimal value the digits and the exponent spell ("1.5e1" and "100e-2" are whole,
// "2.00000000000000001" and "1e-400" are not). A boolean takes what the VARIANT conversion
// takes, but never an empty text. A text longer than kTypedTextChars is refused.
// A refused text of a VT_R4 row gives E_FAIL, as the page's number entry always did; other
// rows give the conversion's codes: DISP_E_TYPEMISMATCH for no (whole) number,
// DISP_E_OVERFLOW for one beyond the type's range.
HRESULT ReadTypedNumber(std::string_view typed, VARTYPE type, const char* format, VARIANT* value);

// Whether the typed text spells a number by the rules above, whole or not, inside a type's
// range or not.
bool SpellsTypedNumber(std::string_view typed);

// The typed text as an enumeration's or bit enumeration's value of type: a whole number read
// as an integer row reads it. A type that is no integer type takes the number read as VT_I4
// and converted, as a chosen entry's number is.
HRESULT ReadTypedWholeNumber(std::string_view typed, VARTYPE type, VARIANT* value);

// The typed text of an enumeration or bit row that shows its number with a display format of
// one integer conversion: the format's literal text around the conversion must be there (a
// blank of the format stands for any blanks), and what lies between is the number: decimal
// for d, i and u, read by ReadTypedWholeNumber; hexadecimal digits, "0x" before them allowed,
// for x and X, taken as the 32 bits the format shows (of an unsigned type's value widened
// without sign, of a signed type's with its sign). A decimal number beyond type's range is
// taken as those 32 bits too when the conversion shows them so ("4294967295" of "%u" on a
// signed row is -1, "-1" of "%d" on an unsigned one its highest value). E_FAIL when no such
// number is there, DISP_E_OVERFLOW for one beyond type's range.
HRESULT ReadFormattedChoice(const char* format, std::string_view typed, VARTYPE type, VARIANT* value);

// The number that all of text spells (blanks before and after allowed): a sign, digits with
// at most one ".", an exponent with digits; nullopt for anything else ("inf", "nan", "0x10",
// "1.5x") and for a number beyond the range of float. Read with one rounding, as the runtime's
// strtof reads it.
std::optional<float> ScanFloat(std::string_view text);

// As ScanFloat, in double precision.
std::optional<double> ScanDouble(std::string_view text);

}  // namespace k7140
