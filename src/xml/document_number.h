// Numbers as the DTM's documents write them, read back to the very value.
//
// The conversion of a text to VT_R4 or VT_R8 reads ordinary numbers, but not two forms the
// writers of this DTM give some values: the C runtime's names of infinity and NaN, as the
// conversion to text writes them ("1.#INF", "-1.#INF", "1.#QNAN", "-1.#IND") and as "%f"
// pads them ("1.#INF00", "1.#QNAN0", "-1.#IND00"), with a point or a comma; and the sign of
// a zero ("-0", "-0.000000"), which the conversion drops.
//
// An empty text, which the conversion reads as 0 (or false, or a zero date), is no number
// here: a document that carries no value for a number gives none.
#pragma once

#include <optional>
#include <string_view>

#include "platform/automation/variant.h"

namespace k7140 {

// The value named by one of the runtime's texts of infinity and NaN (a NaN with the text's
// sign); nullopt for any other text.
std::optional<double> ReadNonFiniteText(std::u16string_view text);

// Converts *source to wanted as ConvertVariantType does (dest is expected to be empty); for
// a text aimed at VT_R4 or VT_R8 it also reads the forms above. An empty text (a null one too)
// that the conversion would read as 0 is refused as a text that does not convert
// (DISP_E_TYPEMISMATCH).
HRESULT ConvertDocumentNumber(VARIANT* dest, const VARIANT* source, VARTYPE wanted);

}  // namespace k7140
