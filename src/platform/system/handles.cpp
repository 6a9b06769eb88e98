#include "platform/system/handles.h"

#include <atomic>
#include <unordered_map>

#include "platform/com/hresult.h"
#include "platform/system/kernel.h"

namespace platform_kernel {
namespace {

struct HandleTable {
    std::unordered_map<DWORD, std::shared_ptr<KernelObject>> objects;
    DWORD next = 0x100;  // small numbers stay free, so a stray 0..255 never names an object
};

HandleTable& Table()
{
    static auto* table = new HandleTable;  // outlives every thread that may close a handle at exit
    return *table;
}

}  // namespace

std::mutex& Lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> obj)
{
    std::lock_guard guard(Lock());
    HandleTable& table = Table();
    // Ids step by 4, as the platform's handles do; the last ids are never handed out, so
    // INVALID_HANDLE_VALUE (all bits set) and its 32-bit form can never name an object.
    if (table.next >= 0xFFFFFF00u)
        return nullptr;
    const DWORD id = table.next;
    table.next += 4;
    table.objects.emplace(id, std::move(obj));
    return ULongToHandle(id);
}

static std::atomic<DWORD>& ClosedUses()
{
    static std::atomic<DWORD> uses{0};
    return uses;
}

std::shared_ptr<KernelObject> FindHandleLocked(HANDLE h)
{
    const auto value = reinterpret_cast<std::uintptr_t>(h);
    if (value > 0xFFFFFFFFu)
        return nullptr;
    HandleTable& table = Table();
    const auto it = table.objects.find(static_cast<DWORD>(value));
    if (it != table.objects.end())
        return it->second;
    // Ids are handed out from 0x100 in steps of 4 and never again: one of them that names
    // nothing was closed.
    if (value >= 0x100 && value < table.next && value % 4 == 0)
        ClosedUses().fetch_add(1);
    return nullptr;
}

std::shared_ptr<KernelObject> FindHandle(HANDLE h)
{
    std::lock_guard guard(Lock());
    return FindHandleLocked(h);
}

}  // namespace platform_kernel

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD ClosedHandleUses() { return platform_kernel::ClosedUses().load(); }

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }

BOOL CloseHandle(HANDLE handle)
{
    using namespace platform_kernel;
    std::shared_ptr<KernelObject> closed;  // destroyed after the lock is left (a thread object may join)
    {
        std::lock_guard guard(Lock());
        closed = FindHandleLocked(handle);
        if (closed == nullptr) {
            SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
            return FALSE;
        }
        Table().objects.erase(HandleToULong(handle));
    }
    closed.reset();
    return TRUE;
}
