// Checked reads and writes of the persistence stream: every short read or write is a
// failure, and every length taken from a stream is held against what the stream holds.
#pragma once

#include "platform/automation/bstr.h"
#include "platform/persist/stream.h"

namespace k7140 {

// Reads exactly `size` bytes: a failing read answers its HRESULT, a short one E_FAIL.
HRESULT ReadExact(IStream* stream, void* buffer, ULONG size);
// Writes exactly `size` bytes: a failing write answers its HRESULT, a short one STG_E_MEDIUMFULL.
HRESULT WriteAll(IStream* stream, const void* buffer, ULONG size);

HRESULT ReadU16(IStream* stream, USHORT* value);
HRESULT ReadU32(IStream* stream, ULONG* value);
HRESULT WriteU16(IStream* stream, USHORT value);
HRESULT WriteU32(IStream* stream, ULONG value);

// Bytes between the stream's position and its end; E_FAIL when the stream cannot tell.
HRESULT RemainingBytes(IStream* stream, ULONGLONG* remaining);

// A counted text: a 4-byte byte length L including the terminating NUL (0 for a null text),
// then L bytes of UTF-16LE text with its NUL.
HRESULT WriteCountedText(IStream* stream, BSTR text);
// Reads a counted text into *text (NULL for L = 0). L must be even, at least 2, no more than
// the stream holds, and its last character must be the NUL; anything else is refused with E_FAIL.
HRESULT ReadCountedText(IStream* stream, BSTR* text);

}  // namespace k7140
