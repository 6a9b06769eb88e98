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
#include "platform/system/sync.h"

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

// The way back in: a body that runs under a boundary takes a null or 0 answer of a function
// that makes a handle or a timer as its own failure to make it, so that it goes on with none
// it does not have.
//
//   const ScopedHandle done(Made(CreateEvent(nullptr, TRUE, FALSE, nullptr)));
template <class Answer>
Answer Made(Answer answer)
{
    if (answer == Answer{})
        throw std::bad_alloc();
    return answer;
}

// A BOOL answer taken the same way: FALSE for want of memory is the body's own failure (a
// message it could not post), any other FALSE its caller's to read.
inline BOOL Done(BOOL answer)
{
    if (answer == FALSE && GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
        throw std::bad_alloc();
    return answer;
}

// A wait's answer, taken the same way: WAIT_FAILED for want of memory is the body's own
// failure, any other answer is its caller's to read.
//
//   if (Waited(WaitPumpingMessages(done.Get(), timeoutMs)) != WAIT_OBJECT_0) ...
inline DWORD Waited(DWORD answer)
{
    if (answer == WAIT_FAILED && GetLastError() == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
        throw std::bad_alloc();
    return answer;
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
