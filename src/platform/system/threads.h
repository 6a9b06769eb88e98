// Threads. A thread handle is signalled when the thread has ended. Threads are never killed:
// one that does not end is left running when its handle is closed.
#pragma once

#include "platform/com/wintypes.h"
#include "platform/system/sync.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD STILL_ACTIVE = 0x103;
inline constexpr DWORD CREATE_SUSPENDED = 0x4;

// creationFlags other than 0 are refused (no suspended threads).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, DWORD* threadId);
// Ids are never reused within the process; every thread has one, however it was started.
DWORD GetCurrentThreadId();
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
