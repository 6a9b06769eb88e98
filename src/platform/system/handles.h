// Handles of kernel objects (events, threads). A handle is a 32-bit id in one process-wide
// table; ids are never reused, so a handle may travel as a VT_UI4 number and a stale number
// never names a later object.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/wintypes.h"

BOOL CloseHandle(HANDLE handle);

inline ULONG HandleToULong(HANDLE handle)
{
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(handle));
}
inline ULONG HandleToUlong(HANDLE handle) { return HandleToULong(handle); }
inline HANDLE ULongToHandle(ULONG value)
{
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}
inline HANDLE UlongToHandle(ULONG value) { return ULongToHandle(value); }

// How many times, in this process, a handle was used after it had been closed (a number
// once handed out and no longer naming an object). Tests look at it to show that nothing
// signals, waits on or closes an object that is gone.
DWORD ClosedHandleUses();

// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD error);

// Owns one handle and closes it when it goes out of scope.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~ScopedHandle() { Reset(); }

    void Reset(HANDLE handle = nullptr)
    {
        if (handle_ != nullptr && handle_ != handle)
            CloseHandle(handle_);
        handle_ = handle;
    }
    [[nodiscard]] HANDLE Release()
    {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};
