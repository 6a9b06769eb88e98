// The boundary of an exported function that is no interface method: where its body runs out
// of memory, the function answers its documented failure, as Windows does, instead of letting
// std::bad_alloc reach a caller that cannot catch it.
//
//   HANDLE CreateThread(...)
//   {
//       return LastErrorBoundary<HANDLE>(nullptr, [&]() -> HANDLE { ... });
//   }
//
// A function answering a count, a handle or a BOOL answers `failed` with last error
// ERROR_NOT_ENOUGH_MEMORY; a registry function (LSTATUS) answers ERROR_NOT_ENOUGH_MEMORY. A
// function answering an HRESULT uses ComBoundary, which answers E_OUTOFMEMORY. The body itself
// leaves nothing changed on its way out, as any write that throws must.
#pragma once

#include <new>
#include <utility>

#include "platform/com/hresult.h"
#include "platform/system/handles.h"

template <class Result, class Body>
Result LastErrorBoundary(Result failed, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return failed;
    }
}

// A function that answers its status (the registry's LSTATUS).
template <class Body>
LONG StatusBoundary(Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
