// Streams on global memory: the stream's bytes live in one global memory block.
#pragma once

#include "platform/persist/global_memory.h"
#include "platform/persist/stream.h"

// Opens a stream on memory (NULL: a new, empty block). The stream's size starts as the
// block's size and grows as it is written; the block may be larger than the stream's
// logical size. With deleteOnRelease the block is freed when the last stream on it goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for any other stream.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory);
