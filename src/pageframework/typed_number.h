// The one reading of a number that a user typed into a row, whatever the row's control: an
// edit field of a page, an outside parameter grid, the TableView's grid. What it accepts is
// stored exactly as it reads; what it refuses never reaches the DTM.
#pragma once

#include <string_view>

#include "platform/automation/variant.h"

namespace k7140 {

// True for the VARTYPEs whose typed text this reading takes: the numeric types and VT_BOOL.
bool IsTypedNumberType(VARTYPE type);

// The typed text as a value of type, into value (cleared first). The whole text must be the
// number, blanks around it aside. The system decimal separator is read as the point; a ","
// that is not that separator is taken only between complete groups of three digits of the
// integer part ("1,000"); an exponent without mantissa ("E3") counts one; "1.#INF" and
// "-1.#INF" in any case are the infinities. A float is rounded to what the row's display
// format shows; an integer type takes only whole numbers inside its range ("2.0", "2e3").
// A boolean takes what the VARIANT conversion takes, but never an empty text.
// A refused text of a VT_R4 row gives E_FAIL, as the page's number entry always did; other
// rows give the conversion's codes: DISP_E_TYPEMISMATCH for no (whole) number,
// DISP_E_OVERFLOW for one beyond the type's range.
HRESULT ReadTypedNumber(std::string_view typed, VARTYPE type, const char* format, VARIANT* value);

}  // namespace k7140
