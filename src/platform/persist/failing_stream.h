// A stream on memory that breaks at a given byte offset, to show how callers take
// a full medium, a short write or a read fault.
#pragma once

#include "platform/persist/stream.h"

enum class StreamFault {
    kWriteError,  // a write reaching the offset stores the bytes before it and answers STG_E_MEDIUMFULL
    kShortWrite,  // a write reaching the offset stores the bytes before it and answers S_OK with fewer written
    kReadError,   // a read reaching the offset hands out the bytes before it and answers STG_E_READFAULT
};

// A stream that behaves as one on global memory until a read or write reaches byte `offset`.
// `contents` (may be NULL with size 0) is the stream's initial data; the position starts at 0.
HRESULT CreateFailingStream(ULONGLONG offset, StreamFault fault, const void* contents, ULONG size, IStream** stream);
