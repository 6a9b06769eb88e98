// printf-style formatting into BSTRs, and the diagnostic reporter of the pages.
#pragma once

#include <cstdarg>
#include <functional>

#include "platform/automation/bstr.h"

namespace k7140 {

// Formats into a new BSTR with the runtime's wide printf rules. The buffer starts
// at the format's length plus 512 characters and doubles its extra room until the
// text fits, up to 0x80000 characters. E_POINTER for a null out or format,
// E_OUTOFMEMORY, E_FAIL when the text does not fit; *out is written only on success.
HRESULT FormatBstr(BSTR* out, const OLECHAR* format, ...);
HRESULT FormatBstrV(BSTR* out, const OLECHAR* format, va_list args);

inline constexpr unsigned kFormatBstrMaxChars = 0x80000;

// The trace sink of a page framework object: takes one text, which the caller frees.
using TraceSink = std::function<HRESULT(BSTR text)>;

// Formats ANSI text into 4096 bytes (longer output is cut), converts it from the
// ANSI code page into a BSTR and hands it to the sink; the result is the sink's.
HRESULT ReportPageMessage(const TraceSink& sink, const char* format, ...);

inline constexpr unsigned kPageMessageBytes = 4096;

}  // namespace k7140
