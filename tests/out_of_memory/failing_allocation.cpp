/*
 * Replaces every global operator new and delete with versions over malloc, posix_memalign and
 * free, so that one chosen allocation throws std::bad_alloc, or gives null in the nothrow forms.
 * Each allocation first goes through FailsNow, which counts it and then asks the single thread
 * armed by FailNthOfThread before the calling thread's own thread_local countdown set by FailNth.
 * NoFailures zeroes this thread's countdown for a scope and restores it afterwards. A test arms a
 * countdown, runs the call, disarms, and reads Failed, AllocationCount or the other thread's pair.
 */
#include "out_of_memory/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Plain values only: operator new must not allocate to learn whether it fails.
thread_local std::size_t untilFailure = 0;
// Set only when the countdown reaches its end. FailNth clears it but StopFailing does not, so the
// result can still be read after disarming.
thread_local bool failed = false;
// Never reset, so callers take the difference of AllocationCount around a call.
thread_local std::size_t allocations = 0;

// The other thread armed by FailNthOfThread: its key function, its number, its count.
std::atomic<failing_allocation::ThreadKey> otherKey{nullptr};
std::atomic<unsigned long> otherThread{0};
std::atomic<std::size_t> otherUntilFailure{0};
std::atomic<std::size_t> otherAllocations{0};
std::atomic<bool> otherFailed{false};

// The other thread's share of FailsNow (a NoFailures scope does not reach it).
bool OtherThreadFailsNow()
{
    // The acquire pairs with the release at 209, so a thread that sees the key also sees the
    // thread number and count stored before it. While they are being rewritten the key is null and
    // no thread matches.
    const failing_allocation::ThreadKey key = otherKey.load(std::memory_order_acquire);
    if (key == nullptr || key() != otherThread.load(std::memory_order_relaxed))
        return false;
    otherAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t left = otherUntilFailure.load(std::memory_order_relaxed);
    // Decrements only from a non-zero value; left keeps the value seen before this allocation.
    // With n = 3, the allocations see 3, 2 and 1, and the third fails; later ones see 0 and go on.
    while (left != 0 && !otherUntilFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    if (left != 1)
        return false;
    otherFailed.store(true, std::memory_order_relaxed);
    return true;
}

// True when this allocation is the one armed to fail.
bool FailsNow()
{
    ++allocations;
    // When the other thread's armed allocation fails, this thread's own countdown is not touched
    // for it.
    if (OtherThreadFailsNow())
        return true;
    if (untilFailure == 0)
        return false;
    // FailNth(1) fails the very next allocation, because 1 becomes 0 here.
    if (--untilFailure != 0)
        return false;
    failed = true;
    return true;
}

void* Allocate(std::size_t size)
{
    if (FailsNow())
        throw std::bad_alloc();
    // Asking for at least one byte gives a distinct non-null pointer even for size 0.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (FailsNow())
        throw std::bad_alloc();
    void* memory = nullptr;
    // posix_memalign needs a multiple of sizeof(void*), so smaller alignments are raised to it.
    const std::size_t align = static_cast<std::size_t>(alignment) < sizeof(void*) ? sizeof(void*)
                                                                                 : static_cast<std::size_t>(alignment);
    if (::posix_memalign(&memory, align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace failing_allocation {

void FailNth(std::size_t n)
{
    // Restarts the count from the next allocation and forgets an earlier failure.
    untilFailure = n;
    failed = false;
}

void StopFailing()
{
    untilFailure = 0;
}

bool Failed()
{
    return failed;
}

std::size_t AllocationCount()
{
    return allocations;
}

void FailNthOfThread(ThreadKey key, unsigned long thread, std::size_t n)
{
    // Clearing the key first stops the other thread from matching a half-written setting.
    otherKey.store(nullptr, std::memory_order_release);
    otherThread.store(thread, std::memory_order_relaxed);
    otherUntilFailure.store(n, std::memory_order_relaxed);
    otherAllocations.store(0, std::memory_order_relaxed);
    otherFailed.store(false, std::memory_order_relaxed);
    otherKey.store(key, std::memory_order_release);
}

std::size_t AllocationsOfThread()
{
    return otherAllocations.load(std::memory_order_relaxed);
}

bool FailedOfThread()
{
    return otherFailed.load(std::memory_order_relaxed);
}

void StopFailingOfThread()
{
    otherKey.store(nullptr, std::memory_order_release);
    otherUntilFailure.store(0, std::memory_order_relaxed);
}

NoFailures::NoFailures() : armed_(untilFailure)
{
    untilFailure = 0;
}

NoFailures::~NoFailures()
{
    untilFailure = armed_;
}

}  // namespace failing_allocation

// Every form of the global operator new and delete, so that none of the runtime's own is
// linked beside these.
void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the same failure into null.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// malloc and posix_memalign memory are both given back with free, whatever the form of delete.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
