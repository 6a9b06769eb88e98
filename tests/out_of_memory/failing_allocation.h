// Makes one allocation of the calling thread fail, to see what code leaves behind when memory
// runs out part way through it. The program that links failing_allocation.cpp has its global
// operator new and delete replaced; every other allocation goes on as usual.
#pragma once

#include <cstddef>

namespace failing_allocation {

// The nth allocation of this thread from now on (1: the next) throws std::bad_alloc, or gives
// null where the caller asked for no exception; 0 makes none fail.
void FailNth(std::size_t n);

// Makes no allocation fail from now on; Failed() still tells whether the armed one was reached.
void StopFailing();

// Whether the allocation armed by the last FailNth was reached, and so failed.
bool Failed();

// Makes no allocation of this thread fail for its scope (a test's own checks), and arms again
// what was armed at its end.
// Allocations of this thread since it began, failed ones included: how many a call makes.
std::size_t AllocationCount();

// Another thread's allocations (a worker's), told apart by a number that `key` answers on each
// thread (the platform's thread id); `key` must not allocate. The nth allocation of `thread`
// from now on fails; 0 makes none fail. The count and the failure of that thread are read with
// the two functions below.
using ThreadKey = unsigned long (*)();
void FailNthOfThread(ThreadKey key, unsigned long thread, std::size_t n);
// The allocations `thread` made since FailNthOfThread, and whether the armed one failed.
std::size_t AllocationsOfThread();
bool FailedOfThread();
// Forgets the other thread: none of its allocations fails or is counted any more.
void StopFailingOfThread();

class NoFailures {
public:
    NoFailures();
    ~NoFailures();
    NoFailures(const NoFailures&) = delete;
    NoFailures& operator=(const NoFailures&) = delete;

private:
    std::size_t armed_;
};

}  // namespace failing_allocation
