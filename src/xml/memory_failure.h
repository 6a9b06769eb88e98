// A failure that memory running out caused. The builders of documents, streams and texts pass
// over a part they cannot build for its own reasons (a record that cannot be copied, a text
// that does not load); a part they could not build for want of memory ends the whole build
// with this failure instead, so that no success goes out over a result that lacks a part.
// An exception the COM boundary caught as std::bad_alloc answers the same code.
#pragma once

#include <new>

#include "platform/com/hresult.h"

namespace k7140 {

inline bool IsMemoryFailure(HRESULT hr) { return hr == E_OUTOFMEMORY; }

// hr when memory ran out, else `otherwise`: for a step whose other failures are passed over.
inline HRESULT MemoryFailureOr(HRESULT hr, HRESULT otherwise) { return IsMemoryFailure(hr) ? hr : otherwise; }

// For a builder that answers its text without an HRESULT (its own appends throw already):
// a step that ran out of memory throws, to be answered at the boundary.
inline void ThrowOnMemoryFailure(HRESULT hr)
{
    if (IsMemoryFailure(hr))
        throw std::bad_alloc();
}

}  // namespace k7140
