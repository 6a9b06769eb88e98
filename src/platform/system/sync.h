// Events, waits, critical sections and the millisecond clock.
#pragma once

#include "platform/com/wintypes.h"
#include "platform/system/handles.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// A manual-reset event stays signalled until ResetEvent; an auto-reset event lets one wait
// through and resets itself. The name is accepted and ignored (events are not shared by name).
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// A wait for all objects fails with ERROR_INVALID_PARAMETER when a handle is given twice.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping at 2^32 (use unsigned differences).
DWORD GetTickCount();
// The current date and time in Coordinated Universal Time.
void GetSystemTime(SYSTEMTIME* time);

// A lock that the owning thread may enter again; leave it as often as it was entered. The lock
// lives inside the structure: making it allocates nothing, so that it cannot fail, as on
// Windows. A structure whose lock was made stays where it is until the lock is deleted.
struct CRITICAL_SECTION {
    alignas(16) unsigned char storage[64];
    void* impl = nullptr;  // the lock in storage, once made
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);

// Owns one critical section for the life of an object.
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }
    LPCRITICAL_SECTION Get() { return &section_; }

private:
    CRITICAL_SECTION section_;
};

// Holds a critical section from construction to the end of the scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~CriticalSectionLock() { section_.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section_;
};
